/* A small client of the door for its tests: each subcommand makes the calls a device scanner
 * or a burning program makes and prints what came back, one "key=value" a line. */
#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <errno.h>
#include <fcntl.h>
#include <glob.h>
#include <linux/cdrom.h>
#include <linux/fs.h>
#include <scsi/scsi.h>
#include <scsi/sg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

/* Runs the subcommand named in argv[1] on the path in argv[2] and prints the results as text a
   test can match. SCSI commands pass through one SG_IO helper, which keeps an ioctl that failed
   (-1 and an errno) apart from a command the device answered with a status byte. A probed call
   that fails is printed as part of the output; exit code 1 means that open_node could not open its
   path, 2 a missing argument or unknown subcommand, 3 that the old stat entry points were not
   found. The inherit subcommand starts this program again as inherited, handing over descriptor
   numbers in place of a path. */
static int sg_command(int fd, const unsigned char* cdb, int cdb_length, int direction,
                      unsigned char* data, unsigned length, unsigned char* sense, int* err) {
  sg_io_hdr_t h;
  memset(&h, 0, sizeof h);
  h.interface_id = 'S';
  h.cmd_len = (unsigned char)cdb_length;
  h.cmdp = (unsigned char*)cdb;
  h.dxfer_direction = direction;
  h.dxferp = data;
  h.dxfer_len = length;
  h.sbp = sense;
  /* Each caller must pass a sense buffer of at least 32 bytes. */
  h.mx_sb_len = 32;
  h.timeout = 10000;
  *err = 0;
  if (ioctl(fd, SG_IO, &h) != 0) {
    *err = errno;
    return -1;
  }
  /* This can be nonzero although the ioctl succeeded, for example 2 for CHECK CONDITION, so
     callers take only a negative value as an errno case. */
  return h.status;
}

static void inquiry(int fd, const char* label) {
  /* Byte 4 is the allocation length and must match the 36-byte buffer. The vendor name printed
     below lies in bytes 8 to 15. */
  unsigned char cdb[6] = {0x12, 0, 0, 0, 36, 0}, data[36] = {0}, sense[32];
  int err;
  const int status = sg_command(fd, cdb, 6, SG_DXFER_FROM_DEV, data, 36, sense, &err);
  if (status < 0)
    printf("%s=errno %s\n", label, strerror(err));
  else
    printf("%s=type %d vendor %.8s\n", label, data[0] & 0x1F, (char*)data + 8);
}

/* Exits with 1 on failure, so callers use the descriptor unchecked. Subcommands that probe whether
   an open is refused call open() directly. */
static int open_node(const char* path, int flags) {
  const int fd = open(path, flags);
  if (fd < 0) {
    printf("open=%s\n", strerror(errno));
    exit(1);
  }
  return fd;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* what = argv[1];
  const char* path = argv[2];
  if (strcmp(what, "stat") == 0) {
    struct stat st;
    if (stat(path, &st) != 0) {
      printf("stat=%s\n", strerror(errno));
      return 0;
    }
    printf("kind=%s major=%u minor=%u\n",
           S_ISBLK(st.st_mode)   ? "block"
           : S_ISCHR(st.st_mode) ? "char"
                                 : "other",
           major(st.st_rdev), minor(st.st_rdev));
    const int fd = open_node(path, O_RDONLY | O_NONBLOCK);
    struct stat fst;
    fstat(fd, &fst);
    /* A program that compares the path with its open descriptor must see one and the same device
       and mode. */
    printf("fstat_same=%d\n", fst.st_rdev == st.st_rdev && fst.st_mode == st.st_mode);
    return 0;
  }
  if (strcmp(what, "xstat") == 0) {
    /* Programs built against older C libraries call __xstat and __lxstat. */
    int (*xstat)(int, const char*, struct stat*);
    int (*lxstat)(int, const char*, struct stat*);
    *(void**)&xstat = dlsym(RTLD_DEFAULT, "__xstat");
    *(void**)&lxstat = dlsym(RTLD_DEFAULT, "__lxstat");
    struct stat st;
    /* The symbols are looked up at run time because a C library need not offer them; exit code 3
       tells this apart from a failing call. */
    if (!xstat || !lxstat) return 3;
    int result = xstat(1, path, &st);
    printf("xstat=%d block=%d\n", result, S_ISBLK(st.st_mode));
    /* The link name is fixed here, whatever path was given; lxstat does not follow it, so link=1
       means the name itself shows as a symbolic link. */
    result = lxstat(1, "/dev/scd0", &st);
    printf("lxstat=%d link=%d\n", result, S_ISLNK(st.st_mode));
    return 0;
  }
  if (strcmp(what, "ids") == 0) {
    const int fd = open_node(path, O_RDWR | O_NONBLOCK);
    inquiry(fd, "inquiry");
    int version = 0, bus = -1, idlun[2] = {0, 0};
    /* A refused ioctl prints as a negative errno, which cannot be mistaken for a version. */
    printf("version=%d\n", ioctl(fd, SG_GET_VERSION_NUM, &version) == 0 ? version : -errno);
    struct sg_scsi_id id;
    memset(&id, 0, sizeof id);
    if (ioctl(fd, SG_GET_SCSI_ID, &id) == 0)
      printf("scsi_id=host %d type %d\n", id.host_no, id.scsi_type);
    else
      printf("scsi_id=%s\n", strerror(errno));
    ioctl(fd, SCSI_IOCTL_GET_BUS_NUMBER, &bus);
    ioctl(fd, SCSI_IOCTL_GET_IDLUN, idlun);
    /* The host number is in the top byte of the first word. The mask drops the sign bits that the
       shift brings in for hosts of 128 and above. */
    printf("bus=%d idlun_host=%d\n", bus, (idlun[0] >> 24) & 0xFF);
    return 0;
  }
  if (strcmp(what, "limits") == 0) {
    const int fd = open_node(path, O_RDWR | O_NONBLOCK);
    int sectors_or_bytes = 0, reserved = 0;
    unsigned short sectors = 0;
    struct stat st;
    fstat(fd, &st);
    /* A block node fills an unsigned short with a count of 512-byte sectors, an sg character node
       a whole int with bytes, so each needs a variable of its own width. A 120 KiB limit reads as
       240 on the first and 122880 on the second. */
    if (S_ISBLK(st.st_mode)) {
      ioctl(fd, BLKSECTGET, &sectors);
      sectors_or_bytes = sectors;
    } else {
      ioctl(fd, BLKSECTGET, &sectors_or_bytes);
    }
    ioctl(fd, SG_GET_RESERVED_SIZE, &reserved);
    printf("sectget=%d reserved=%d\n", sectors_or_bytes, reserved);
    const unsigned length = (unsigned)strtoul(argv[3], NULL, 0);
    unsigned char* data = calloc(1, length);
    /* READ(10) from block 16. The block count sits in byte 8 alone, so the length should be a
       multiple of 2048 and stay below 256 blocks; 122880 bytes give 60. */
    unsigned char cdb[10] = {0x28, 0, 0, 0, 0, 16, 0, 0, (unsigned char)(length / 2048), 0};
    unsigned char sense[32];
    int err;
    const int status = sg_command(fd, cdb, 10, SG_DXFER_FROM_DEV, data, length, sense, &err);
    printf("read=%s\n", status < 0 ? strerror(err) : "done");
    return 0;
  }
  if (strcmp(what, "sense") == 0) {
    const int fd = open_node(path, O_RDWR | O_NONBLOCK);
    unsigned char cdb[6] = {0x03 /* unsupported length */, 0, 0, 0, 0, 0}, sense[32] = {0};
    unsigned char bad[10] = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int err;
    (void)cdb;
    const int status = sg_command(fd, bad, 10, SG_DXFER_NONE, NULL, 0, sense, &err);
    /* The first sense byte tells the format: 70 is fixed sense, 72 descriptor sense. */
    printf("status=%d sense0=%02X\n", status, sense[0]);
    return 0;
  }
  if (strcmp(what, "unknown") == 0) {
    const int fd = open_node(path, O_RDONLY | O_NONBLOCK);
    const int result = ioctl(fd, 0x5AFE, 0);
    printf("unknown=%d %s\n", result, strerror(errno));
    return 0;
  }
  if (strcmp(what, "inherit") == 0) {
    /* dup, fork, exec with and without close-on-exec, select */
    const int fd = open_node(path, O_RDWR | O_NONBLOCK);
    const int cloexec = open_node(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int copy = dup(fd);
    inquiry(copy, "dup");
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(fd, &writable);
    /* A zero timeout makes select() poll instead of wait. */
    struct timeval now = {0, 0};
    printf("select=%d\n", select(fd + 1, NULL, &writable, NULL, &now));
    /* Text still in the buffer would be copied into the child by fork() and printed twice. */
    fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      inquiry(fd, "forked");
      /* exec throws away unwritten stdio buffers, so the forked line must go out first. */
      fflush(stdout);
      char fd_text[16], cloexec_text[16];
      snprintf(fd_text, sizeof fd_text, "%d", fd);
      snprintf(cloexec_text, sizeof cloexec_text, "%d", cloexec);
      /* Descriptors survive exec only as numbers, so they travel as text arguments. execl does not
         search PATH, so argv[0] has to be a usable path. */
      execl(argv[0], argv[0], "inherited", fd_text, cloexec_text, (char*)NULL);
      _exit(99);
    }
    int status;
    /* Waiting keeps the child's lines ahead of the parent's last one. */
    waitpid(child, &status, 0);
    /* Closing the duplicate must leave the original descriptor working, which the next inquiry
       shows. */
    close(copy);
    inquiry(fd, "after_close_of_dup");
    return 0;
  }
  if (strcmp(what, "inherited") == 0) {
    inquiry(atoi(path), "execed");
    /* Prints 1 when the descriptor opened with O_CLOEXEC no longer exists in the new program. */
    printf("cloexec_gone=%d\n", fcntl(atoi(argv[3]), F_GETFD) < 0 && errno == EBADF);
    return 0;
  }
  if (strcmp(what, "list") == 0) {
    DIR* dir = opendir(path);
    if (!dir) {
      printf("list=%s\n", strerror(errno));
      return 0;
    }
    struct dirent* d;
    while ((d = readdir(dir)))
      if (d->d_name[0] != '.') printf("entry=%s\n", d->d_name);
    closedir(dir);
    return 0;
  }
  if (strcmp(what, "scan") == 0) {
    struct dirent** names = NULL;
    /* Sorted by name, unlike the readdir loop of list. On failure n is -1 and nothing is printed. */
    const int n = scandir(path, &names, NULL, alphasort);
    for (int i = 0; i < n; ++i)
      if (names[i]->d_name[0] != '.') printf("entry=%s\n", names[i]->d_name);
    return 0;
  }
  if (strcmp(what, "glob") == 0) {
    glob_t g;
    memset(&g, 0, sizeof g);
    const int result = glob(path, 0, NULL, &g);
    /* The path is a pattern here; without a match the result is nonzero and no line is printed. */
    for (size_t i = 0; result == 0 && i < g.gl_pathc; ++i) printf("match=%s\n", g.gl_pathv[i]);
    globfree(&g);
    return 0;
  }
  if (strcmp(what, "paths") == 0) {
    char resolved[PATH_MAX], link[PATH_MAX];
    printf("realpath=%s\n", realpath(path, resolved) ? resolved : strerror(errno));
    const ssize_t n = readlink(path, link, sizeof link - 1);
    /* readlink() does not end the text with a zero, which is why one byte of the buffer was held
       back. */
    if (n >= 0) link[n] = 0;
    printf("readlink=%s\n", n >= 0 ? link : strerror(errno));
    printf("access=%d\n", access(path, R_OK | W_OK));
    return 0;
  }
  if (strcmp(what, "cat") == 0) {
    FILE* f = fopen(path, "r");
    if (!f) {
      printf("cat=%s\n", strerror(errno));
      return 0;
    }
    char line[512];
    while (fgets(line, sizeof line, f)) fputs(line, stdout);
    fclose(f);
    return 0;
  }
  if (strcmp(what, "lock") == 0) {
    const int a = open_node(path, O_RDWR | O_NONBLOCK);
    /* A second open rather than a dup: flock locks belong to the open file description, so these
       two can conflict within one process. LOCK_NB turns that into an error instead of a hang. */
    const int b = open_node(path, O_RDWR | O_NONBLOCK);
    printf("first=%d\n", flock(a, LOCK_EX | LOCK_NB));
    const int second = flock(b, LOCK_EX | LOCK_NB);
    printf("second=%d %s\n", second, second ? strerror(errno) : "");
    const int excl = open(path, O_RDWR | O_NONBLOCK | O_EXCL);
    printf("exclusive=%s\n", excl < 0 ? strerror(errno) : "opened");
    return 0;
  }
  if (strcmp(what, "tray") == 0) {
    const int fd = open_node(path, O_RDONLY | O_NONBLOCK);
    /* The order of the steps matters: each status line shows the tray as the step before left it. */
    printf("status=%d\n", ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT));
    printf("eject=%d\n", ioctl(fd, CDROMEJECT, 0));
    printf("status=%d\n", ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT));
    /* Opening for data (without O_NONBLOCK) needs a disc, and a CD is not opened for writing. */
    printf("open_for_data=%s\n", open(path, O_RDONLY) < 0 ? strerror(errno) : "opened");
    printf("close=%d\n", ioctl(fd, CDROMCLOSETRAY, 0));
    printf("status=%d\n", ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT));
    printf("open_for_data=%s\n", open(path, O_RDONLY) < 0 ? strerror(errno) : "opened");
    printf("open_for_writing=%s\n", open(path, O_RDWR) < 0 ? strerror(errno) : "opened");
    return 0;
  }
  return 2;
}
