/* The path calls: open, fopen, the stat families, access, readlink and realpath answer the
 * fake entries from the table, hide the machine's own drive nodes and pass the rest on. */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include "preload.h"

/* Old glibc entry points that today's headers no longer declare. */
int __xstat(int, const char*, struct stat*);
int __lxstat(int, const char*, struct stat*);
int __fxstat(int, int, struct stat*);
int __fxstatat(int, int, const char*, struct stat*, int);
int __xstat64(int, const char*, struct stat64*);
int __lxstat64(int, const char*, struct stat64*);
int __fxstat64(int, int, struct stat64*);
int __fxstatat64(int, int, const char*, struct stat64*, int);
int __open_2(const char*, int);
int __open64_2(const char*, int);
int __openat_2(int, const char*, int);
int __openat64_2(int, const char*, int);
ssize_t __readlink_chk(const char*, char*, size_t, size_t);
ssize_t __readlinkat_chk(int, const char*, char*, size_t, size_t);
char* __realpath_chk(const char*, char*, size_t);

/* Copies the entry's content into a new anonymous memory file, so each open gets its own offset
   and its own bytes; what a program writes there does not reach the table. Of the flags only
   O_CLOEXEC has an effect. The descriptor is not passed to dwsg_remember_fd here, so open and
   fopen hand it out as an ordinary kernel file. */
static int open_fake_file(const struct dwsg_entry* e, int flags) {
  const int fd = memfd_create("dwsgdev", (flags & O_CLOEXEC) ? MFD_CLOEXEC : 0);
  if (fd < 0) return -1;
  size_t done = 0;
  /* write may accept fewer bytes than asked, so each round continues at done: with a size of 10
     and a first write of 6, the second asks for 4 bytes from offset 6. An entry of size 0 skips
     the loop and gives an empty file. */
  while (done < e->size) {
    const ssize_t n = DWSG_NEXT(write)(fd, e->content + done, e->size - done);
    if (n <= 0) break;
    done += (size_t)n;
  }
  /* The writes left the offset at the end of the content; without the rewind the program's first
     read would report end of file. */
  DWSG_NEXT(lseek)(fd, 0, SEEK_SET);
  return fd;
}

/* Backs a fake directory with a descriptor of a real one, so the number is valid to the kernel,
   and ties it to the entry through dwsg_remember_fd. A directory can only be opened for reading,
   hence EISDIR for the other access modes. */
static int open_fake_dir(const struct dwsg_entry* e, int flags) {
  if ((flags & O_ACCMODE) != O_RDONLY) {
    errno = EISDIR;
    return -1;
  }
  /* Only these flags reach the real open. O_CREAT and O_TRUNC, for example, are dropped, because
     the directory behind the descriptor must not be changed by the call. */
  const int keep = flags & (O_CLOEXEC | O_DIRECTORY | O_NONBLOCK);
  /* An owned directory hides its real entries, so its real counterpart is not opened at all.
     Otherwise the machine's directory at the same path is used, letting its entries be listed
     beside the fake ones. */
  int fd = e->owned ? -1 : DWSG_NEXT(open)(e->path, O_RDONLY | keep);
  /* Reached for an owned directory and also when the machine has no such directory or refuses it;
     the empty directory then supplies a valid descriptor. */
  if (fd < 0) fd = DWSG_NEXT(open)(dwsg_empty_dir(), O_RDONLY | keep);
  /* The caller's full flags are recorded, not the reduced set in keep, since the descriptor record
     holds the flags as the program sees them. */
  if (fd >= 0) dwsg_remember_fd(fd, e, flags);
  return fd;
}

static int open_common(int dirfd, const char* path, int flags, mode_t mode) {
  const struct dwsg_entry* e = NULL;
  const char* real;
  char buffer[PATH_MAX];
  /* The third argument asks for links to be followed, so O_NOFOLLOW is negated. With O_NOFOLLOW a
     fake link comes back as the entry itself and ends in the default case of the second switch. */
  switch (dwsg_resolve(dirfd, path, !(flags & O_NOFOLLOW), &e, &real, buffer)) {
    case DWSG_HIDDEN:
      /* Replaces the errno set by dwsg_resolve: a creating open on a hidden path is refused as a
         matter of permission, and no real file is made there. */
      if (flags & O_CREAT) errno = EACCES;
      return -1;
    case DWSG_REAL:
      /* The pointers are compared, not the text. An untouched path may still be relative to dirfd,
         while a rewritten one lies in buffer and is opened without reference to dirfd. */
      return DWSG_NEXT(openat)(real == path ? dirfd : AT_FDCWD, real, flags, mode);
  }
  if ((flags & O_DIRECTORY) && e->kind != DWSG_ENTRY_DIR) {
    errno = ENOTDIR;
    return -1;
  }
  /* The entry already exists, so an exclusive create must fail. O_CREAT without O_EXCL goes on and
     opens the entry as usual. */
  if ((flags & O_CREAT) && (flags & O_EXCL)) {
    errno = EEXIST;
    return -1;
  }
  switch (e->kind) {
    case DWSG_ENTRY_NODE:
      return dwsg_open_node(e, flags);
    case DWSG_ENTRY_FILE:
      return open_fake_file(e, flags);
    case DWSG_ENTRY_DIR:
      return open_fake_dir(e, flags);
    /* The kind left over is a link that was not followed; ELOOP is what Linux reports for
       O_NOFOLLOW on a symbolic link. */
    default:
      errno = ELOOP;
      return -1;
  }
}

/* Callers pass a mode only when a file may be created, and reading an absent variadic argument is
   undefined. glibc's __O_TMPFILE includes the O_DIRECTORY bit, so the full mask is compared;
   testing for any common bit would make a plain O_DIRECTORY open read a mode that was not passed. */
static mode_t mode_argument(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? va_arg(args, mode_t) : 0;
}

/* The mode argument of a variadic open call, read inside that call. */
#define MODE_ARGUMENT(flags)                          \
  ({                                                  \
    va_list args_;                                    \
    va_start(args_, flags);                           \
    const mode_t mode_ = mode_argument(flags, args_); \
    va_end(args_);                                    \
    mode_;                                            \
  })

DWSG_EXPORT int open(const char* path, int flags, ...) {
  return open_common(AT_FDCWD, path, flags, MODE_ARGUMENT(flags));
}
DWSG_EXPORT int open64(const char* path, int flags, ...) {
  return open_common(AT_FDCWD, path, flags, MODE_ARGUMENT(flags));
}
DWSG_EXPORT int openat(int dirfd, const char* path, int flags, ...) {
  return open_common(dirfd, path, flags, MODE_ARGUMENT(flags));
}
DWSG_EXPORT int openat64(int dirfd, const char* path, int flags, ...) {
  return open_common(dirfd, path, flags, MODE_ARGUMENT(flags));
}

/* Programs built with glibc's _FORTIFY_SOURCE use the _2 names for opens that carry no mode
   argument, so the mode is zero. Without these four functions such programs would pass by the fake
   tree. */
DWSG_EXPORT int __open_2(const char* path, int flags) {
  return open_common(AT_FDCWD, path, flags, 0);
}
DWSG_EXPORT int __open64_2(const char* path, int flags) {
  return open_common(AT_FDCWD, path, flags, 0);
}
DWSG_EXPORT int __openat_2(int dirfd, const char* path, int flags) {
  return open_common(dirfd, path, flags, 0);
}
DWSG_EXPORT int __openat64_2(int dirfd, const char* path, int flags) {
  return open_common(dirfd, path, flags, 0);
}

/* A stream over a fake node reads through the interposed calls. */
static ssize_t cookie_read(void* cookie, char* buffer, size_t size) {
  /* The cookie is the descriptor number itself carried in a pointer, so there is no memory behind
     it for cookie_close to free. */
  return read((int)(intptr_t)cookie, buffer, size);
}
/* Converts lseek's convention to the one fopencookie expects: the new position goes into *offset
   and the return value is 0. At position 4096, an offset of 2048 with SEEK_CUR stores 6144. On
   failure *offset keeps its old value. */
static int cookie_seek(void* cookie, off64_t* offset, int whence) {
  const off_t result = lseek((int)(intptr_t)cookie, *offset, whence);
  if (result < 0) return -1;
  *offset = result;
  return 0;
}
static int cookie_close(void* cookie) { return close((int)(intptr_t)cookie); }

/* Translates an fopen mode to open flags. The plus sign is tested first, so "r+" gives O_RDWR and
   not O_RDONLY; "w" gives O_WRONLY with O_CREAT and O_TRUNC, and "a+e" gives O_RDWR with O_CREAT,
   O_APPEND and O_CLOEXEC. */
static int stream_flags(const char* mode) {
  int flags = strchr(mode, '+') ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
  if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
  if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
  if (strchr(mode, 'e')) flags |= O_CLOEXEC;
  if (strchr(mode, 'x')) flags |= O_EXCL;
  return flags;
}

/* Resolves the path once to pick between the real and the fake route, then lets open_common
   resolve it again so that a fake entry passes the same checks as in open. The next parameter lets
   fopen and fopen64 share this code and still reach their own C library versions. */
static FILE* fopen_common(const char* path, const char* mode,
                          FILE* (*next)(const char*, const char*)) {
  const struct dwsg_entry* e = NULL;
  const char* real;
  char buffer[PATH_MAX];
  switch (dwsg_resolve(AT_FDCWD, path, 1, &e, &real, buffer)) {
    case DWSG_HIDDEN:
      return NULL;
    case DWSG_REAL:
      return next(real, mode);
  }
  /* The entry exists already, so there is nothing to create, and truncation is not passed on to a
     node or directory. Mode "w" therefore arrives as plain O_WRONLY. */
  const int fd = open_common(AT_FDCWD, path, stream_flags(mode) & ~(O_CREAT | O_TRUNC), 0);
  if (fd < 0) return NULL;
  /* A normal glibc stream uses the library's internal read and seek, which do not pass through the
     interposed functions. A node needs those functions, so its stream is built from cookie hooks
     instead. */
  if (e->kind == DWSG_ENTRY_NODE) {
    cookie_io_functions_t io = {cookie_read, NULL, cookie_seek, cookie_close};
    FILE* stream = fopencookie((void*)(intptr_t)fd, mode, io);
    /* Programs seek and read the stream's descriptor directly (fileno); the cookie's own calls
     * never look at it. */
    if (stream) stream->_fileno = fd;
    return stream;
  }
  FILE* stream = fdopen(fd, mode);
  /* fdopen takes over the descriptor only when it succeeds, so on failure it has to be closed
     here. */
  if (!stream) DWSG_NEXT(close)(fd);
  return stream;
}

DWSG_EXPORT FILE* fopen(const char* path, const char* mode) {
  return fopen_common(path, mode, DWSG_NEXT(fopen));
}
DWSG_EXPORT FILE* fopen64(const char* path, const char* mode) {
  return fopen_common(path, mode, DWSG_NEXT(fopen64));
}

/* ---- stat ---- */
static int stat_common(int dirfd, const char* path, struct stat* st, int flags) {
  /* With AT_EMPTY_PATH an empty path means dirfd itself, so the descriptor table is asked and not
     the path resolver. Only node descriptors are answered from their entry; for others the C
     library describes the descriptor. */
  if ((flags & AT_EMPTY_PATH) && path && !*path) {
    struct dwsg_fd* fake = dwsg_fake_fd(dirfd);
    if (fake && fake->entry->kind == DWSG_ENTRY_NODE) {
      dwsg_entry_stat(fake->entry, st);
      return 0;
    }
    return DWSG_NEXT(fstatat)(dirfd, path, st, flags);
  }
  const struct dwsg_entry* e = NULL;
  const char* real;
  char buffer[PATH_MAX];
  /* AT_SYMLINK_NOFOLLOW is negated into the follow argument, so lstat on a fake link describes the
     link and stat describes its target. */
  switch (dwsg_resolve(dirfd, path, !(flags & AT_SYMLINK_NOFOLLOW), &e, &real, buffer)) {
    case DWSG_HIDDEN:
      return -1;
    case DWSG_REAL:
      return DWSG_NEXT(fstatat)(real == path ? dirfd : AT_FDCWD, real, st, flags);
  }
  dwsg_entry_stat(e, st);
  return 0;
}

static int fstat_common(int fd, struct stat* st) {
  struct dwsg_fd* fake = dwsg_fake_fd(fd);
  if (fake && fake->entry->kind == DWSG_ENTRY_NODE) {
    dwsg_entry_stat(fake->entry, st);
    return 0;
  }
  return DWSG_NEXT(fstat)(fd, st);
}

DWSG_EXPORT int stat(const char* path, struct stat* st) {
  return stat_common(AT_FDCWD, path, st, 0);
}
/* The cast needs struct stat and struct stat64 to have the same layout, as they do in glibc on
   64-bit Linux. The other functions here that take a stat64 depend on the same thing. */
DWSG_EXPORT int stat64(const char* path, struct stat64* st) {
  return stat_common(AT_FDCWD, path, (struct stat*)st, 0);
}
DWSG_EXPORT int lstat(const char* path, struct stat* st) {
  return stat_common(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}
DWSG_EXPORT int lstat64(const char* path, struct stat64* st) {
  return stat_common(AT_FDCWD, path, (struct stat*)st, AT_SYMLINK_NOFOLLOW);
}
DWSG_EXPORT int fstat(int fd, struct stat* st) { return fstat_common(fd, st); }
DWSG_EXPORT int fstat64(int fd, struct stat64* st) { return fstat_common(fd, (struct stat*)st); }
DWSG_EXPORT int fstatat(int dirfd, const char* path, struct stat* st, int flags) {
  return stat_common(dirfd, path, st, flags);
}
DWSG_EXPORT int fstatat64(int dirfd, const char* path, struct stat64* st, int flags) {
  return stat_common(dirfd, path, (struct stat*)st, flags);
}
/* Older glibc headers turned stat into a call to __xstat with a structure version, so programs
   built against them enter here. The version is ignored and the current struct layout is filled
   in; the other __x names work alike. */
DWSG_EXPORT int __xstat(int version, const char* path, struct stat* st) {
  (void)version;
  return stat_common(AT_FDCWD, path, st, 0);
}
DWSG_EXPORT int __xstat64(int version, const char* path, struct stat64* st) {
  (void)version;
  return stat_common(AT_FDCWD, path, (struct stat*)st, 0);
}
DWSG_EXPORT int __lxstat(int version, const char* path, struct stat* st) {
  (void)version;
  return stat_common(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}
DWSG_EXPORT int __lxstat64(int version, const char* path, struct stat64* st) {
  (void)version;
  return stat_common(AT_FDCWD, path, (struct stat*)st, AT_SYMLINK_NOFOLLOW);
}
DWSG_EXPORT int __fxstat(int version, int fd, struct stat* st) {
  (void)version;
  return fstat_common(fd, st);
}
DWSG_EXPORT int __fxstat64(int version, int fd, struct stat64* st) {
  (void)version;
  return fstat_common(fd, (struct stat*)st);
}
DWSG_EXPORT int __fxstatat(int version, int dirfd, const char* path, struct stat* st, int flags) {
  (void)version;
  return stat_common(dirfd, path, st, flags);
}
DWSG_EXPORT int __fxstatat64(int version, int dirfd, const char* path, struct stat64* st,
                             int flags) {
  (void)version;
  return stat_common(dirfd, path, (struct stat*)st, flags);
}

static void timestamp(struct statx_timestamp* out, time_t seconds) {
  out->tv_sec = seconds;
  out->tv_nsec = 0;
}

/* First finds out whether the target is fake, then has stat_common fill a struct stat and
   translates it field by field, so stat and statx agree on a fake entry. */
DWSG_EXPORT int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* out) {
  int fake = 0;
  if ((flags & AT_EMPTY_PATH) && !*path) {
    struct dwsg_fd* f = dwsg_fake_fd(dirfd);
    fake = f && f->entry->kind == DWSG_ENTRY_NODE;
  } else {
    const struct dwsg_entry* e = NULL;
    const char* real;
    char buffer[PATH_MAX];
    switch (dwsg_resolve(dirfd, path, !(flags & AT_SYMLINK_NOFOLLOW), &e, &real, buffer)) {
      case DWSG_HIDDEN:
        return -1;
      case DWSG_REAL:
        return DWSG_NEXT(statx)(real == path ? dirfd : AT_FDCWD, real, flags, mask, out);
      default:
        fake = 1;
    }
  }
  /* Only the empty path branch can arrive here with fake at 0, because a real path has already
     returned from the switch. */
  if (!fake) return DWSG_NEXT(statx)(dirfd, path, flags, mask, out);
  struct stat st;
  if (stat_common(dirfd, path, &st, flags) != 0) return -1;
  /* Clearing first leaves fields with no counterpart in struct stat, such as the birth time, at
     zero rather than at whatever the caller's memory held. */
  memset(out, 0, sizeof *out);
  /* The caller's mask is not consulted for a fake entry: statx may return more than was asked for,
     and stx_mask tells which fields count. Birth time is outside this set. */
  out->stx_mask = STATX_BASIC_STATS;
  out->stx_blksize = (unsigned)st.st_blksize;
  out->stx_nlink = (unsigned)st.st_nlink;
  out->stx_uid = st.st_uid;
  out->stx_gid = st.st_gid;
  out->stx_mode = (unsigned short)st.st_mode;
  out->stx_ino = st.st_ino;
  out->stx_size = (unsigned long long)st.st_size;
  timestamp(&out->stx_atime, st.st_atime);
  timestamp(&out->stx_mtime, st.st_mtime);
  timestamp(&out->stx_ctime, st.st_ctime);
  /* statx carries device numbers as separate halves, so a packed st_rdev of 11:0 is split into 11
     and 0. */
  out->stx_rdev_major = major(st.st_rdev);
  out->stx_rdev_minor = minor(st.st_rdev);
  out->stx_dev_major = major(st.st_dev);
  out->stx_dev_minor = minor(st.st_dev);
  return 0;
}

/* ---- access ---- */
static int access_common(int dirfd, const char* path, int mode, int flags) {
  const struct dwsg_entry* e = NULL;
  const char* real;
  char buffer[PATH_MAX];
  switch (dwsg_resolve(dirfd, path, !(flags & AT_SYMLINK_NOFOLLOW), &e, &real, buffer)) {
    case DWSG_HIDDEN:
      return -1;
    case DWSG_REAL:
      return DWSG_NEXT(faccessat)(real == path ? dirfd : AT_FDCWD, real, mode, flags);
  }
  /* Fake entries grant reading and writing to everyone, and execution, meaning search, only on
     directories. For a node, F_OK and R_OK | W_OK return 0, while R_OK | X_OK fails with EACCES. */
  if ((mode & X_OK) && e->kind != DWSG_ENTRY_DIR) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

DWSG_EXPORT int access(const char* path, int mode) {
  return access_common(AT_FDCWD, path, mode, 0);
}
DWSG_EXPORT int faccessat(int dirfd, const char* path, int mode, int flags) {
  return access_common(dirfd, path, mode, flags);
}
/* AT_EACCESS makes the C library check real paths against the effective user and group; the answer
   for fake entries does not depend on it. */
DWSG_EXPORT int euidaccess(const char* path, int mode) {
  return access_common(AT_FDCWD, path, mode, AT_EACCESS);
}
DWSG_EXPORT int eaccess(const char* path, int mode) {
  return access_common(AT_FDCWD, path, mode, AT_EACCESS);
}

/* ---- readlink, realpath ---- */
static ssize_t copy_link(const char* text, char* buffer, size_t size) {
  /* Follows readlink's contract: the result is cut to the buffer without an error and gets no
     terminating zero. A target of "/dev/sr0" with a size of 4 stores "/dev" and returns 4. */
  const size_t length = strlen(text);
  const size_t n = length < size ? length : size;
  memcpy(buffer, text, n);
  return (ssize_t)n;
}

static ssize_t readlink_common(int dirfd, const char* path, char* out, size_t size) {
  int fd = -1;
  char tail;
  /* The trailing %c makes the match exact: "/proc/self/fd/7" converts one item, while
     "/proc/self/fd/7/x" converts two and is treated as an ordinary path. */
  if (sscanf(path, "/proc/self/fd/%d%c", &fd, &tail) == 1) {
    struct dwsg_fd* fake = dwsg_fake_fd(fd);
    /* The kernel's link would name whatever backs the descriptor, so the entry's own path is given
       instead. */
    if (fake) return copy_link(fake->entry->path, out, size);
  }
  const struct dwsg_entry* e = NULL;
  const char* real;
  char buffer[PATH_MAX];
  /* Follow is 0 because readlink has to see the link itself; following it would yield the target
     and then EINVAL. */
  switch (dwsg_resolve(dirfd, path, 0, &e, &real, buffer)) {
    case DWSG_HIDDEN:
      return -1;
    case DWSG_REAL:
      return DWSG_NEXT(readlinkat)(real == path ? dirfd : AT_FDCWD, real, out, size);
  }
  if (e->kind != DWSG_ENTRY_LINK) {
    errno = EINVAL;
    return -1;
  }
  return copy_link(e->content, out, size);
}

DWSG_EXPORT ssize_t readlink(const char* path, char* out, size_t size) {
  return readlink_common(AT_FDCWD, path, out, size);
}
DWSG_EXPORT ssize_t readlinkat(int dirfd, const char* path, char* out, size_t size) {
  return readlink_common(dirfd, path, out, size);
}
/* Fortified programs call this name in place of readlink; forwarding it keeps them on the same
   fake tree. */
DWSG_EXPORT ssize_t __readlink_chk(const char* path, char* out, size_t size, size_t capacity) {
  (void)capacity;
  return readlink_common(AT_FDCWD, path, out, size);
}
DWSG_EXPORT ssize_t __readlinkat_chk(int dirfd, const char* path, char* out, size_t size,
                                     size_t capacity) {
  (void)capacity;
  return readlink_common(dirfd, path, out, size);
}

DWSG_EXPORT char* realpath(const char* path, char* resolved) {
  const struct dwsg_entry* e = NULL;
  const char* real;
  char buffer[PATH_MAX];
  switch (dwsg_resolve(AT_FDCWD, path, 1, &e, &real, buffer)) {
    case DWSG_HIDDEN:
      return NULL;
    case DWSG_REAL:
      return DWSG_NEXT(realpath)(real, resolved);
  }
  /* As with the C library's realpath, a null buffer means the result is allocated and the caller
     frees it. A supplied buffer must hold PATH_MAX bytes. */
  if (!resolved) return strdup(e->path);
  snprintf(resolved, PATH_MAX, "%s", e->path);
  return resolved;
}
DWSG_EXPORT char* __realpath_chk(const char* path, char* resolved, size_t capacity) {
  (void)capacity;
  return realpath(path, resolved);
}
DWSG_EXPORT char* canonicalize_file_name(const char* path) { return realpath(path, NULL); }
