/* Shared parts of the preload library: the next definition of an interposed function, the fake
 * tree read from the server's table, and the fake descriptors. Written in C so that nothing of
 * a C++ runtime enters the programs it is loaded into. */
#ifndef DWSGDEV_PRELOAD_H
#define DWSGDEV_PRELOAD_H

#include <dirent.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "../protocol/door_protocol.h"

#define DWSG_EXPORT __attribute__((visibility("default")))

/* The next definition of name (the C library's), looked up once. */
void* dwsg_next(const char* name);
#define DWSG_NEXT(fn)                                            \
  ({                                                             \
    static __typeof__(&fn) next_##fn;                            \
    if (!next_##fn) next_##fn = (__typeof__(&fn))dwsg_next(#fn); \
    next_##fn;                                                   \
  })

/* ---- the fake tree ---- */
enum dwsg_entry_kind { DWSG_ENTRY_DIR, DWSG_ENTRY_FILE, DWSG_ENTRY_LINK, DWSG_ENTRY_NODE };

struct dwsg_entry {
  char* path;
  int kind;
  int owned;   /* dir: real entries below are hidden */
  char** hide; /* dir: real names hidden when they are one of these prefixes and digits */
  int hide_count;
  char* content; /* file contents; link target */
  size_t size;
  char* name; /* node: the name sent at open ("sr0", "sg0") */
  int block;  /* node: block (1) or character (0) */
  unsigned major, minor;
  unsigned long ino;
};

/* Loads the table once; false when this process runs outside a door. */
int dwsg_active(void);
const char* dwsg_socket_path(void);
const char* dwsg_empty_dir(void);

enum dwsg_resolution { DWSG_REAL, DWSG_FAKE, DWSG_HIDDEN };

/* Resolves path (relative to dirfd when not absolute) through the fake tree. DWSG_FAKE sets
 * *entry; DWSG_REAL sets *real_path to the path to hand to the C library (path itself, or a
 * rewritten one in the caller's buffer of PATH_MAX bytes); DWSG_HIDDEN sets errno. */
int dwsg_resolve(int dirfd, const char* path, int follow, const struct dwsg_entry** entry,
                 const char** real_path, char* buffer);
void dwsg_entry_stat(const struct dwsg_entry* entry, struct stat* st);
const struct dwsg_entry* dwsg_node_named(const char* name);
/* Fake children of a directory entry, in table order; returns how many. */
size_t dwsg_children(const struct dwsg_entry* dir, const struct dwsg_entry** out, size_t max);
const char* dwsg_base_name(const struct dwsg_entry* entry);
/* Whether a real entry called name in dir is hidden (owned dir, hide prefix, fake namesake). */
int dwsg_hides(const struct dwsg_entry* dir, const char* name);

/* ---- fake descriptors ---- */
struct dwsg_fd {
  const struct dwsg_entry* entry; /* node, or directory for a directory descriptor */
  int flags;                      /* open flags as the program sees them */
  dev_t dev;
  ino_t ino;
};

/* The fake descriptor fd, or NULL (a closed or reused number is forgotten). */
struct dwsg_fd* dwsg_fake_fd(int fd);
void dwsg_remember_fd(int fd, const struct dwsg_entry* entry, int flags);
void dwsg_forget_fd(int fd);
void dwsg_copy_fd(int from, int to);
int dwsg_open_node(const struct dwsg_entry* node, int flags);
/* One request and its reply on a fake descriptor; -1 with errno when the server is gone. */
int dwsg_exchange(int fd, struct dwsg_request* request, const void* out, size_t out_length,
                  struct dwsg_reply* reply, void* in, size_t in_capacity);
/* A line for the SCSI trace. */
void dwsg_trace(int fd, const char* text);

#endif
