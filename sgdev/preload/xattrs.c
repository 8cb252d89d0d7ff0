/* Extended attributes: the fake entries have none (listings such as ls -l ask for them). */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/xattr.h>

#include "preload.h"

/* Gives back only the kind of result. The path in real may point into the local buffer, which ends
   with this call, so it must not be handed out. */
static int resolve_path(const char* path, int follow) {
  const struct dwsg_entry* e = NULL;
  const char* real;
  char buffer[PATH_MAX];
  return dwsg_resolve(AT_FDCWD, path, follow, &e, &real, buffer);
}

/* Builds the reply for a path that is not real. A hidden path keeps the errno that dwsg_resolve
   set. For a fake entry a listing returns 0, an empty list, and a request for one attribute fails
   with ENODATA, the Linux code for an attribute that is not there. */
static ssize_t none(int resolution, int listing) {
  if (resolution == DWSG_HIDDEN) return -1;
  if (listing) return 0;
  errno = ENODATA;
  return -1;
}

DWSG_EXPORT ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
  const int r = resolve_path(path, 1);
  if (r == DWSG_REAL) return DWSG_NEXT(getxattr)(path, name, value, size);
  return none(r, 0);
}
DWSG_EXPORT ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) {
  const int r = resolve_path(path, 0);
  if (r == DWSG_REAL) return DWSG_NEXT(lgetxattr)(path, name, value, size);
  return none(r, 0);
}
DWSG_EXPORT ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
  /* Unlike fstat, this does not look at the entry's kind, so remembered directory descriptors also
     report no attributes. */
  if (dwsg_fake_fd(fd)) return none(DWSG_FAKE, 0);
  return DWSG_NEXT(fgetxattr)(fd, name, value, size);
}
DWSG_EXPORT ssize_t listxattr(const char* path, char* list, size_t size) {
  const int r = resolve_path(path, 1);
  if (r == DWSG_REAL) return DWSG_NEXT(listxattr)(path, list, size);
  return none(r, 1);
}
DWSG_EXPORT ssize_t llistxattr(const char* path, char* list, size_t size) {
  const int r = resolve_path(path, 0);
  if (r == DWSG_REAL) return DWSG_NEXT(llistxattr)(path, list, size);
  return none(r, 1);
}
DWSG_EXPORT ssize_t flistxattr(int fd, char* list, size_t size) {
  if (dwsg_fake_fd(fd)) return none(DWSG_FAKE, 1);
  return DWSG_NEXT(flistxattr)(fd, list, size);
}
