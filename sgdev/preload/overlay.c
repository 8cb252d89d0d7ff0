/* The fake tree: /dev nodes and the /sys and /proc entries of the emulated drives, read from
 * the server's table, and path resolution through it. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include "preload.h"

/* RTLD_NEXT searches the libraries after this one, so DWSG_NEXT reaches the C library's function
   and not the wrapper of the same name exported here. */
void* dwsg_next(const char* name) { return dlsym(RTLD_NEXT, name); }

/* Filled once by load_table and not changed afterwards, which is why it is read without a lock and
   why pointers to entries can be handed out. Adding entries later would break both, as realloc may
   move the array. */
static struct dwsg_entry* entries;
static size_t entry_count;
/* Also serves as the switch: while it is empty, dwsg_active reports that nothing is emulated. */
static char socket_path[PATH_MAX];
static char empty_dir[PATH_MAX];
static dev_t dev_of_dev, dev_of_sys, dev_of_proc;
static time_t load_time;
static pthread_once_t load_once = PTHREAD_ONCE_INIT;

static char* unescape(const char* text) {
  /* Every escape shrinks to one character, so the result is never longer than the input. */
  char* out = malloc(strlen(text) + 1);
  char* o = out;
  for (const char* p = text; *p; ++p) {
    /* Spaces separate fields and newlines separate lines, so both appear escaped inside a field:
       a\sb becomes "a b". A backslash before any other character is kept as it is. */
    if (*p == '\\' && p[1] == 'n') {
      *o++ = '\n';
      ++p;
    } else if (*p == '\\' && p[1] == 's') {
      *o++ = ' ';
      ++p;
    } else if (*p == '\\' && p[1] == '\\') {
      *o++ = '\\';
      ++p;
    } else {
      *o++ = *p;
    }
  }
  *o = 0;
  return out;
}

/* Splits line in place at single spaces; returns the field count. */
static int split(char* line, char** fields, int max) {
  int count = 0;
  /* Two spaces in a row give an empty field, a space at the end of the line gives none, and text
     after the last allowed field is dropped. */
  while (*line && count < max) {
    fields[count++] = line;
    char* space = strchr(line, ' ');
    if (!space) break;
    *space = 0;
    line = space + 1;
  }
  return count;
}

/* Appends a copy of the structure; the strings it points to then belong to the table. */
static void add_entry(struct dwsg_entry entry) {
  static size_t capacity;
  if (entry_count == capacity) {
    capacity = capacity ? capacity * 2 : 64;
    entries = realloc(entries, capacity * sizeof *entries);
  }
  /* Derived from the index, so each entry has its own inode number: the third one gets 0x7d560002. */
  entry.ino = 0x7d560000ul + entry_count;
  entries[entry_count++] = entry;
}

/* Turns one table line into an entry. The first field names the kind and the second is the path;
   an unknown kind, or a link or node with too few fields, is dropped. */
static void parse_line(char* line) {
  char* f[64];
  const int n = split(line, f, 64);
  if (n < 2) return;
  struct dwsg_entry e;
  memset(&e, 0, sizeof e);
  if (strcmp(f[0], "socket") == 0) {
    snprintf(socket_path, sizeof socket_path, "%s", f[1]);
    return;
  }
  e.path = unescape(f[1]);
  if (strcmp(f[0], "dir") == 0) {
    e.kind = DWSG_ENTRY_DIR;
    e.owned = n > 2 && strcmp(f[2], "owned") == 0;
    /* The third field is either "owned" or some other word, so the names to hide start at the
       fourth. */
    if (n > 3) {
      e.hide = calloc((size_t)(n - 3), sizeof *e.hide);
      for (int i = 3; i < n; ++i) e.hide[e.hide_count++] = unescape(f[i]);
    }
  } else if (strcmp(f[0], "file") == 0) {
    e.kind = DWSG_ENTRY_FILE;
    /* A file with empty content has no third field, because split yields none for a trailing
       space. */
    e.content = unescape(n > 2 ? f[2] : "");
    e.size = strlen(e.content);
  } else if (strcmp(f[0], "link") == 0 && n > 2) {
    e.kind = DWSG_ENTRY_LINK;
    e.content = unescape(f[2]);
    e.size = strlen(e.content);
  } else if (strcmp(f[0], "node") == 0 && n > 5) {
    e.kind = DWSG_ENTRY_NODE;
    e.name = unescape(f[2]);
    e.block = strcmp(f[3], "block") == 0;
    e.major = (unsigned)strtoul(f[4], NULL, 10);
    e.minor = (unsigned)strtoul(f[5], NULL, 10);
  } else {
    free(e.path);
    return;
  }
  add_entry(e);
}

static dev_t dev_of(const char* path) {
  struct stat st;
  return DWSG_NEXT(stat)(path, &st) == 0 ? st.st_dev : 0;
}

/* Reads the whole table once. If the directory variable is unset or the table cannot be opened,
   socket_path stays empty and the calls go to the real system. */
static void load_table(void) {
  const char* dir = getenv(DWSG_ENV_DIR);
  if (!dir || !*dir) return;
  char path[PATH_MAX];
  snprintf(path, sizeof path, "%s/%s", dir, DWSG_TABLE_FILE);
  snprintf(empty_dir, sizeof empty_dir, "%s/%s", dir, DWSG_EMPTY_DIR);
  const int fd = DWSG_NEXT(open)(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  size_t size = 0, capacity = 65536;
  char* text = malloc(capacity);
  for (;;) {
    /* Keeps one byte free for the terminating zero that the line splitting below depends on. */
    if (size + 1 >= capacity) text = realloc(text, capacity *= 2);
    const ssize_t got = DWSG_NEXT(read)(fd, text + size, capacity - size - 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += (size_t)got;
  }
  DWSG_NEXT(close)(fd);
  text[size] = 0;
  for (char* line = text; line && *line;) {
    char* end = strchr(line, '\n');
    if (end) *end = 0;
    parse_line(line);
    line = end ? end + 1 : NULL;
  }
  /* Entries hold unescaped copies, so nothing points into the text any more. */
  free(text);
  dev_of_dev = dev_of("/dev");
  dev_of_sys = dev_of("/sys");
  dev_of_proc = dev_of("/proc");
  load_time = time(NULL);
}

/* Loads the table on first use, once even with several threads. The lookups below do not load it
   themselves, so this has to run before them. */
int dwsg_active(void) {
  pthread_once(&load_once, load_table);
  return socket_path[0] != 0;
}

const char* dwsg_socket_path(void) { return socket_path; }
const char* dwsg_empty_dir(void) { return empty_dir; }

/* Compares whole strings, so the path must be absolute and without doubled or trailing slashes,
   the form dwsg_resolve builds. The first match wins. */
static const struct dwsg_entry* find(const char* path) {
  for (size_t i = 0; i < entry_count; ++i)
    if (strcmp(entries[i].path, path) == 0) return &entries[i];
  return NULL;
}

/* Accepts a node just under /dev with its own name, so the same device listed at another path is
   passed over. */
const struct dwsg_entry* dwsg_node_named(const char* name) {
  for (size_t i = 0; i < entry_count; ++i)
    if (entries[i].kind == DWSG_ENTRY_NODE && strcmp(entries[i].name, name) == 0 &&
        strncmp(entries[i].path, "/dev/", 5) == 0 && strcmp(entries[i].path + 5, name) == 0)
      return &entries[i];
  return NULL;
}

const char* dwsg_base_name(const struct dwsg_entry* entry) { return strrchr(entry->path, '/') + 1; }

/* Collects direct children in table order and returns how many there are, which may be more than
   max. For "/dev", "/dev/sr0" counts, but "/dev/snd/seq" lies too deep and "/devices" has no slash
   at the right place. */
size_t dwsg_children(const struct dwsg_entry* dir, const struct dwsg_entry** out, size_t max) {
  const size_t length = strlen(dir->path);
  size_t count = 0;
  for (size_t i = 0; i < entry_count; ++i) {
    const char* p = entries[i].path;
    if (strncmp(p, dir->path, length) == 0 && p[length] == '/' && !strchr(p + length + 1, '/')) {
      if (count < max) out[count] = &entries[i];
      ++count;
    }
  }
  return count;
}

static int all_digits(const char* text) {
  /* No digits at all counts as no, so hiding "sr" covers sr0 and sr12 but not a plain "sr". */
  if (!*text) return 0;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return 0;
  return 1;
}

/* Whether a real name must not show up in a fake directory: the directory is owned, the name
   matches a hide prefix, or a fake entry takes its place. */
int dwsg_hides(const struct dwsg_entry* dir, const char* name) {
  if (dir->owned) return 1;
  for (int i = 0; i < dir->hide_count; ++i) {
    /* A prefix hides names that continue with digits alone. One ending in a colon hides whatever
       follows: "3:" covers "3:0:0:0". */
    const size_t length = strlen(dir->hide[i]);
    if (strncmp(name, dir->hide[i], length) == 0 &&
        (all_digits(name + length) || dir->hide[i][length - 1] == ':'))
      return 1;
  }
  char path[PATH_MAX];
  snprintf(path, sizeof path, "%s/%s", dir->path, name);
  return find(path) != NULL;
}

/* Whether an absolute path can touch the fake tree at all: its first component is dev, sys or
 * proc, or it climbs with "..". */
static int may_be_fake(const char* path) {
  while (*path == '/') ++path;
  /* The length is compared as well, so "/device/x" is not taken for "/dev". */
  const char* end = strchrnul(path, '/');
  const size_t length = (size_t)(end - path);
  if ((length == 3 && (strncmp(path, "dev", 3) == 0 || strncmp(path, "sys", 3) == 0)) ||
      (length == 4 && strncmp(path, "proc", 4) == 0))
    return 1;
  return strstr(path, "..") != NULL;
}

/* Decides who answers for a path. DWSG_FAKE sets *entry, DWSG_REAL leaves in *real_path the path
   to use, and DWSG_HIDDEN means failure with errno set. buffer must hold PATH_MAX bytes and
   outlive *real_path, which may point into it. follow says whether a link in last place is
   replaced by its target. */
int dwsg_resolve(int dirfd, const char* path, int follow, const struct dwsg_entry** entry,
                 const char** real_path, char* buffer) {
  *real_path = path;
  if (!path || !dwsg_active()) return DWSG_REAL;
  char work[PATH_MAX];
  if (path[0] == '/') {
    if (!may_be_fake(path)) return DWSG_REAL;
    snprintf(work, sizeof work, "%s", path);
  } else {
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
      if (!getcwd(base, sizeof base)) return DWSG_REAL;
    } else {
      /* A fake descriptor is a socket without a path of its own, so a relative path starts from
         its entry; for others the kernel's link gives the directory. */
      const struct dwsg_fd* fake = dwsg_fake_fd(dirfd);
      if (fake) {
        snprintf(base, sizeof base, "%s", fake->entry->path);
      } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        const ssize_t n = DWSG_NEXT(readlink)(link, base, sizeof base - 1);
        if (n <= 0) return DWSG_REAL;
        /* readlink does not terminate what it writes. */
        base[n] = 0;
      }
    }
    if (snprintf(work, sizeof work, "%s/%s", base, path) >= (int)sizeof work) return DWSG_REAL;
    if (!may_be_fake(work)) return DWSG_REAL;
  }
  /* Walk component by component; fake links are replaced by their targets. */
  char out[PATH_MAX] = "";
  size_t out_length = 0;
  int links = 0;
  char* rest = work;
  for (;;) {
    while (*rest == '/') ++rest;
    if (!*rest) break;
    char* end = strchrnul(rest, '/');
    const size_t length = (size_t)(end - rest);
    const int last = *end == 0; /* a trailing slash follows the link */
    if (length == 1 && rest[0] == '.') {
      rest = end;
      continue;
    }
    /* Drops the last component and its slash, so "/dev/snd" becomes "/dev"; at the root nothing is
       left to drop. */
    if (length == 2 && rest[0] == '.' && rest[1] == '.') {
      while (out_length > 0 && out[out_length - 1] != '/') --out_length;
      if (out_length > 0) --out_length;
      out[out_length] = 0;
      rest = end;
      continue;
    }
    /* Looked up before the new component is appended, because it decides below whether a missing
       name is hidden. */
    const struct dwsg_entry* parent = out_length ? find(out) : NULL;
    if (out_length + 1 + length >= sizeof out) return DWSG_REAL;
    out[out_length++] = '/';
    memcpy(out + out_length, rest, length);
    out_length += length;
    out[out_length] = 0;
    const struct dwsg_entry* e = find(out);
    /* The walk ends at the first component not in the table, so a fake path can be reached only if
       all its parent directories are entries too. Under a fake directory a hidden name gives
       ENOENT, and under any other entry a further component gives ENOTDIR. */
    if (!e) {
      if (parent && parent->kind == DWSG_ENTRY_DIR) {
        char name[NAME_MAX + 1];
        snprintf(name, sizeof name, "%.*s", (int)length, rest);
        if (dwsg_hides(parent, name)) {
          errno = ENOENT;
          return DWSG_HIDDEN;
        }
      } else if (parent) {
        errno = ENOTDIR;
        return DWSG_HIDDEN;
      }
      /* The rest is the real file system's. */
      if (snprintf(buffer, PATH_MAX, "%s%s", out, end) >= PATH_MAX) return DWSG_REAL;
      *real_path = buffer;
      return DWSG_REAL;
    }
    if (e->kind == DWSG_ENTRY_LINK && (follow || !last)) {
      /* Links that point at each other would keep the walk going forever. */
      if (++links > 40) {
        errno = ELOOP;
        return DWSG_HIDDEN;
      }
      /* Built apart from work because end still points into work. */
      char next[PATH_MAX];
      while (out_length > 0 && out[out_length - 1] != '/') --out_length;
      /* Leaves the directory of the link with its slash: for "/dev/cdrom" with target "sr0" the
         new path is "/dev//sr0", and the walk skips the doubled slash. It starts again from the
         root, as the target may lead through further links. */
      out[out_length] = 0;
      if (e->content[0] == '/')
        snprintf(next, sizeof next, "%s%s", e->content, end);
      else
        snprintf(next, sizeof next, "%s/%s%s", out, e->content, end);
      snprintf(work, sizeof work, "%s", next);
      out_length = 0;
      out[0] = 0;
      rest = work;
      continue;
    }
    rest = end;
  }
  /* Every component was found, so out names an entry unless it is empty, which stands for the root
     directory. */
  const struct dwsg_entry* e = out_length ? find(out) : NULL;
  if (e) {
    *entry = e;
    return DWSG_FAKE;
  }
  snprintf(buffer, PATH_MAX, "%s", out_length ? out : "/");
  *real_path = buffer;
  return DWSG_REAL;
}

void dwsg_entry_stat(const struct dwsg_entry* entry, struct stat* st) {
  memset(st, 0, sizeof *st);
  /* A directory that merges with a real one shows the real one's data; the made-up values below
     are for entries without such a counterpart. */
  if (entry->kind == DWSG_ENTRY_DIR && !entry->owned && DWSG_NEXT(stat)(entry->path, st) == 0)
    return;
  const char* p = entry->path;
  /* Fake entries report the device of the real /dev, /sys or /proc, so they appear to lie on the
     same file system as their neighbours. */
  st->st_dev = strncmp(p, "/dev", 4) == 0   ? dev_of_dev
               : strncmp(p, "/sys", 4) == 0 ? dev_of_sys
                                            : dev_of_proc;
  st->st_ino = entry->ino;
  st->st_nlink = 1;
  /* Nodes get mode 0660 below, so naming the calling user as owner makes the mode bits grant it
     reading and writing. */
  st->st_uid = getuid();
  st->st_gid = getgid();
  st->st_blksize = 4096;
  st->st_atime = st->st_mtime = st->st_ctime = load_time;
  switch (entry->kind) {
    case DWSG_ENTRY_DIR:
      st->st_mode = S_IFDIR | 0755;
      st->st_nlink = 2;
      break;
    case DWSG_ENTRY_FILE:
      st->st_mode = S_IFREG | 0444;
      st->st_size = (off_t)entry->size;
      break;
    case DWSG_ENTRY_LINK:
      st->st_mode = S_IFLNK | 0777;
      /* The length of the target, which is what lstat reports for a real link. */
      st->st_size = (off_t)entry->size;
      break;
    case DWSG_ENTRY_NODE:
      st->st_mode = (entry->block ? S_IFBLK : S_IFCHR) | 0660;
      st->st_rdev = makedev(entry->major, entry->minor);
      break;
  }
}
