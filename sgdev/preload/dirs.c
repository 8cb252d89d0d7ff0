/* Directory listings of the fake tree: a fake directory lists the real one (where it exists,
 * without the entries it hides) followed by its fake children. glob walks through these calls
 * by way of GLOB_ALTDIRFUNC. */
#include <errno.h>
#include <fcntl.h>
#include <glob.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "preload.h"

/* Size of the child array in each listing. dwsg_children counts matches past the end of the array
   without storing them, so open_fake cuts the count back to this value: of 600 fake children, the
   first 512 in table order are listed. */
#define MAX_CHILDREN 512

/* One open listing. Its address is what the program holds as a DIR*, so each exported call here
   first asks ours() whether the pointer is one of these before the C library may see it. It lives
   from open_fake to closedir. */
struct fake_dir {
  struct fake_dir* next_open;
  const struct dwsg_entry* entry;
  DIR* real;
  int fd; /* our own descriptor when there is no real directory */
  const struct dwsg_entry* children[MAX_CHILDREN];
  size_t child_count;
  long position; /* entries returned: real ones first, then the fake children */
  int real_done;
  /* How many of "." and ".." have been handed out. Used just when there is no real directory,
     because a real one supplies its own pair. */
  int dots;
  size_t child_index;
  /* The entry built by fill(). The next fake entry of the same listing overwrites it, so a caller
     that keeps entries has to copy them, as scan_fake does. */
  struct dirent64 current;
};

/* Listings not yet closed, linked through next_open and changed under dirs_lock. */
static struct fake_dir* open_dirs;
static pthread_mutex_t dirs_lock = PTHREAD_MUTEX_INITIALIZER;

/* Recognises a listing by comparing addresses and does not look inside the pointer it was given,
   so a DIR* of the C library gives NULL and the caller passes it on to the real function. */
static struct fake_dir* ours(void* dir) {
  pthread_mutex_lock(&dirs_lock);
  struct fake_dir* d = open_dirs;
  while (d && (void*)d != dir) d = d->next_open;
  pthread_mutex_unlock(&dirs_lock);
  return d;
}

/* Builds a listing for a directory entry. fd is -1 when the directory was opened by path;
   otherwise the listing takes over that descriptor. Any other kind of entry fails with ENOTDIR
   before anything is allocated. */
static DIR* open_fake(const struct dwsg_entry* e, int fd) {
  if (e->kind != DWSG_ENTRY_DIR) {
    errno = ENOTDIR;
    return NULL;
  }
  struct fake_dir* d = calloc(1, sizeof *d);
  d->entry = e;
  d->fd = fd;
  /* An owned directory shows nothing of the real one, so the real one is not opened and the
     listing consists of the dots and the fake children. */
  if (!e->owned) {
    if (fd >= 0) {
      d->real = DWSG_NEXT(fdopendir)(fd);
      /* The real DIR now owns the descriptor and closes it itself; keeping the number here would
         make closedir close it twice. */
      if (d->real) d->fd = -1;
    } else {
      d->real = DWSG_NEXT(opendir)(e->path);
    }
  }
  /* dirfd has to return a usable descriptor even if nothing real stands behind the listing, so the
     empty directory lends one. */
  if (!d->real && d->fd < 0) d->fd = DWSG_NEXT(open)(dwsg_empty_dir(), O_RDONLY | O_CLOEXEC);
  d->child_count = dwsg_children(e, d->children, MAX_CHILDREN);
  if (d->child_count > MAX_CHILDREN) d->child_count = MAX_CHILDREN;
  pthread_mutex_lock(&dirs_lock);
  d->next_open = open_dirs;
  open_dirs = d;
  pthread_mutex_unlock(&dirs_lock);
  return (DIR*)d;
}

DWSG_EXPORT DIR* opendir(const char* path) {
  const struct dwsg_entry* e = NULL;
  const char* real;
  char buffer[PATH_MAX];
  switch (dwsg_resolve(AT_FDCWD, path, 1, &e, &real, buffer)) {
    /* dwsg_resolve has already set errno to ENOENT, ENOTDIR or ELOOP. */
    case DWSG_HIDDEN:
      return NULL;
    case DWSG_REAL:
      return DWSG_NEXT(opendir)(real);
  }
  return open_fake(e, -1);
}

DWSG_EXPORT DIR* fdopendir(int fd) {
  struct dwsg_fd* fake = dwsg_fake_fd(fd);
  if (fake && fake->entry->kind == DWSG_ENTRY_DIR) {
    /* Taken out first because fake points into the descriptor table and dwsg_forget_fd clears its
       entry field. */
    const struct dwsg_entry* e = fake->entry;
    /* The descriptor stays with the listing and is closed with it. */
    dwsg_forget_fd(fd);
    return open_fake(e, fd);
  }
  if (fake) {
    errno = ENOTDIR;
    return NULL;
  }
  return DWSG_NEXT(fdopendir)(fd);
}

/* Builds a fake entry in d->current and advances the position. The first entry of a listing
   without a real directory gets d_off 1, the same number telldir returns after it. */
static struct dirent64* fill(struct fake_dir* d, const char* name, unsigned long ino,
                             unsigned char type) {
  memset(&d->current, 0, sizeof d->current);
  snprintf(d->current.d_name, sizeof d->current.d_name, "%s", name);
  d->current.d_ino = ino;
  d->current.d_type = type;
  d->current.d_reclen = sizeof d->current;
  d->current.d_off = ++d->position;
  return &d->current;
}

/* Hands out the listing in three stages: what is left of the real directory, the two dots if there
   is no real directory, then the fake children. Each call returns one entry, and NULL marks the
   end. */
static struct dirent64* next_entry(struct fake_dir* d) {
  if (d->real && !d->real_done) {
    struct dirent64* r;
    /* Hidden names are skipped without being counted, so position counts what the caller has seen.
       dwsg_hides also reports names that have a fake entry, which keeps a name present in both
       trees from being listed twice. */
    while ((r = DWSG_NEXT(readdir64)(d->real))) {
      if (strcmp(r->d_name, ".") != 0 && strcmp(r->d_name, "..") != 0 &&
          dwsg_hides(d->entry, r->d_name))
        continue;
      ++d->position;
      return r;
    }
    /* Remembered so that later calls go straight to the children instead of reading the exhausted
       real directory again. */
    d->real_done = 1;
  }
  if (!d->real && d->dots < 2) {
    const int dot = d->dots++;
    return fill(d, dot == 0 ? "." : "..", d->entry->ino, DT_DIR);
  }
  if (d->child_index >= d->child_count) return NULL;
  const struct dwsg_entry* c = d->children[d->child_index++];
  const unsigned char type = c->kind == DWSG_ENTRY_DIR    ? DT_DIR
                             : c->kind == DWSG_ENTRY_LINK ? DT_LNK
                             : c->kind == DWSG_ENTRY_FILE ? DT_REG
                             : c->block                   ? DT_BLK
                                                          : DT_CHR;
  return fill(d, dwsg_base_name(c), c->ino, type);
}

/* Starts over from the first entry. The children found at opening are kept, while the real
   directory is read anew. */
static void rewind_fake(struct fake_dir* d) {
  if (d->real) DWSG_NEXT(rewinddir)(d->real);
  d->real_done = 0;
  d->dots = 0;
  d->child_index = 0;
  d->position = 0;
}

/* The cast relies on struct dirent and struct dirent64 having the same layout, as they do in glibc
   on 64-bit Linux. */
DWSG_EXPORT struct dirent* readdir(DIR* dir) {
  struct fake_dir* d = ours(dir);
  if (!d) return DWSG_NEXT(readdir)(dir);
  return (struct dirent*)next_entry(d);
}

DWSG_EXPORT struct dirent64* readdir64(DIR* dir) {
  struct fake_dir* d = ours(dir);
  if (!d) return DWSG_NEXT(readdir64)(dir);
  return next_entry(d);
}

DWSG_EXPORT int closedir(DIR* dir) {
  struct fake_dir* d = ours(dir);
  if (!d) return DWSG_NEXT(closedir)(dir);
  /* The listing leaves the chain before it is freed, so that ours() in another thread does not
     walk through released memory. The loop needs no end test because ours() has just found d in
     the chain. */
  pthread_mutex_lock(&dirs_lock);
  struct fake_dir** link = &open_dirs;
  while (*link != d) link = &(*link)->next_open;
  *link = d->next_open;
  pthread_mutex_unlock(&dirs_lock);
  if (d->real) DWSG_NEXT(closedir)(d->real);
  /* Still set just when the listing has no real directory; otherwise closing the real DIR has
     closed the descriptor. */
  if (d->fd >= 0) DWSG_NEXT(close)(d->fd);
  free(d);
  return 0;
}

DWSG_EXPORT int dirfd(DIR* dir) {
  struct fake_dir* d = ours(dir);
  if (!d) return DWSG_NEXT(dirfd)(dir);
  return d->real ? DWSG_NEXT(dirfd)(d->real) : d->fd;
}

DWSG_EXPORT void rewinddir(DIR* dir) {
  struct fake_dir* d = ours(dir);
  if (!d) {
    DWSG_NEXT(rewinddir)(dir);
    return;
  }
  rewind_fake(d);
}

DWSG_EXPORT long telldir(DIR* dir) {
  struct fake_dir* d = ours(dir);
  if (!d) return DWSG_NEXT(telldir)(dir);
  return d->position;
}

/* A position is a count of entries, so seeking means rewinding and reading forward: position 5
   reads and drops five entries. A position past the end stops at the end. */
DWSG_EXPORT void seekdir(DIR* dir, long position) {
  struct fake_dir* d = ours(dir);
  if (!d) {
    DWSG_NEXT(seekdir)(dir, position);
    return;
  }
  rewind_fake(d);
  while (d->position < position && next_entry(d)) {
  }
}

static void* glob_opendir(const char* path) { return opendir(path); }
static void* glob_readdir(void* dir) { return readdir(dir); }
static void glob_closedir(void* dir) { closedir(dir); }
static int glob_stat(const char* path, void* st) { return stat(path, st); }
static int glob_lstat(const char* path, void* st) { return lstat(path, st); }

/* Makes glob use the callbacks above, which call the exported functions of this library and so see
   the fake tree. Nothing changes when no drives are emulated or when the caller brought its own
   directory functions. */
static void route_glob(glob_t* g, int* flags) {
  if (!dwsg_active() || (*flags & GLOB_ALTDIRFUNC)) return;
  *flags |= GLOB_ALTDIRFUNC;
  g->gl_opendir = glob_opendir;
  g->gl_readdir = (struct dirent * (*)(void*)) glob_readdir;
  g->gl_closedir = glob_closedir;
  g->gl_stat = (int (*)(const char*, struct stat*))glob_stat;
  g->gl_lstat = (int (*)(const char*, struct stat*))glob_lstat;
}

DWSG_EXPORT int glob(const char* pattern, int flags, int (*error)(const char*, int), glob_t* g) {
  route_glob(g, &flags);
  return DWSG_NEXT(glob)(pattern, flags, error, g);
}

DWSG_EXPORT int glob64(const char* pattern, int flags, int (*error)(const char*, int),
                       glob64_t* g) {
  route_glob((glob_t*)g, &flags);
  return DWSG_NEXT(glob64)(pattern, flags, error, g);
}

/* scandir opens the folder inside the C library, so fake folders are listed here. */
static int scan_fake(const char* path, struct dirent*** list, int (*filter)(const struct dirent*),
                     int (*compare)(const struct dirent**, const struct dirent**)) {
  DIR* dir = opendir(path);
  if (!dir) return -1;
  size_t count = 0, capacity = 16;
  struct dirent** entries = malloc(capacity * sizeof *entries);
  struct dirent* d;
  while ((d = readdir(dir))) {
    /* The filter sees the listing's own entry, so rejected entries cost no allocation. */
    if (filter && !filter(d)) continue;
    if (count == capacity) entries = realloc(entries, (capacity *= 2) * sizeof *entries);
    /* readdir reuses its buffer, so each entry is copied. Entries and array are separate
       allocations because a scandir caller frees each entry and then the array. */
    entries[count] = malloc(sizeof *d);
    memcpy(entries[count++], d, sizeof *d);
  }
  closedir(dir);
  if (compare) qsort(entries, count, sizeof *entries, (int (*)(const void*, const void*))compare);
  *list = entries;
  return (int)count;
}

DWSG_EXPORT int scandir(const char* path, struct dirent*** list,
                        int (*filter)(const struct dirent*),
                        int (*compare)(const struct dirent**, const struct dirent**)) {
  const struct dwsg_entry* e = NULL;
  const char* real;
  char buffer[PATH_MAX];
  switch (dwsg_resolve(AT_FDCWD, path, 1, &e, &real, buffer)) {
    case DWSG_HIDDEN:
      return -1;
    case DWSG_REAL:
      return DWSG_NEXT(scandir)(real, list, filter, compare);
  }
  /* Gets the path as the caller gave it, since opendir resolves it again. A fake entry that is not
     a directory fails there with ENOTDIR. */
  return scan_fake(path, list, filter, compare);
}

DWSG_EXPORT int scandir64(const char* path, struct dirent64*** list,
                          int (*filter)(const struct dirent64*),
                          int (*compare)(const struct dirent64**, const struct dirent64**)) {
  return scandir(path, (struct dirent***)list, (int (*)(const struct dirent*))filter,
                 (int (*)(const struct dirent**, const struct dirent**))compare);
}
