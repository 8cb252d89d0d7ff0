/* The descriptor calls on fake nodes: reads of the block node's user data, offsets, status
 * flags and locks kept by the server, duplicates and closes that keep the table right. */
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "preload.h"

/* Interposes the C library's descriptor calls so that descriptors of fake drive nodes behave like
   device nodes. Each call looks its descriptor up in the preload table: an ordinary one goes on to
   the next definition through DWSG_NEXT, while reads, seeks and locks on a node become one request
   and reply with the server, whose error value ends up in errno. Status flags are answered from
   the table entry, and duplicating or closing a descriptor updates the table along with the real
   call. */
ssize_t __read_chk(int, void*, size_t, size_t);
ssize_t __pread_chk(int, void*, size_t, off_t, size_t);
ssize_t __pread64_chk(int, void*, size_t, off64_t, size_t);

/* Accepts nodes only; the table also holds entries of other kinds, whose reads, seeks and locks go
   to the real call. The out pointer is set only when 1 is returned. */
static int fake_node(int fd, struct dwsg_fd** out) {
  struct dwsg_fd* fake = dwsg_fake_fd(fd);
  if (!fake || fake->entry->kind != DWSG_ENTRY_NODE) return 0;
  *out = fake;
  return 1;
}

/* Shared by read() and pread(): an offset of -1 stands for a read() without a position of its own,
   any other value is the position to read from. */
static ssize_t read_node(int fd, struct dwsg_fd* fake, void* buffer, size_t size, off_t offset) {
  if ((fake->flags & O_ACCMODE) == O_WRONLY) {
    errno = EBADF;
    return -1;
  }
  if (!fake->entry->block) {
    /* Nothing is ever pending on the old sg read interface: a non-blocking read, which
     * programs use to drain stale answers, finds none. */
    if (fake->flags & O_NONBLOCK) {
      errno = EAGAIN;
      return -1;
    }
    dwsg_trace(fd, "read() on the generic node: the old sg read interface is not served");
    errno = EINVAL;
    return -1;
  }
  /* One reply carries a limited amount of data, so a larger request ends as a short read and the
     caller has to ask again for the rest. */
  if (size > DWSG_MAX_FRAME_DATA / 2) size = DWSG_MAX_FRAME_DATA / 2;
  struct dwsg_request request;
  struct dwsg_reply reply;
  memset(&request, 0, sizeof request);
  request.op = DWSG_OP_READ;
  request.u.read.length = size;
  request.u.read.offset = offset;
  if (dwsg_exchange(fd, &request, NULL, 0, &reply, buffer, size) != 0) return -1;
  if (reply.error) {
    errno = reply.error;
    return -1;
  }
  return (ssize_t)reply.result;
}

DWSG_EXPORT ssize_t read(int fd, void* buffer, size_t size) {
  struct dwsg_fd* fake;
  if (fake_node(fd, &fake)) return read_node(fd, fake, buffer, size, -1);
  return DWSG_NEXT(read)(fd, buffer, size);
}
DWSG_EXPORT ssize_t __read_chk(int fd, void* buffer, size_t size, size_t capacity) {
  (void)capacity;
  /* Going through read() above gives the fortified entry point the same lookup of fake nodes. */
  return read(fd, buffer, size);
}
DWSG_EXPORT ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  struct dwsg_fd* fake;
  if (!fake_node(fd, &fake)) return DWSG_NEXT(pread)(fd, buffer, size, offset);
  /* Refused here because -1 would reach read_node() as the mark of a plain read(). */
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  return read_node(fd, fake, buffer, size, offset);
}
DWSG_EXPORT ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  return pread(fd, buffer, size, offset);
}
DWSG_EXPORT ssize_t __pread_chk(int fd, void* buffer, size_t size, off_t offset, size_t capacity) {
  (void)capacity;
  return pread(fd, buffer, size, offset);
}
DWSG_EXPORT ssize_t __pread64_chk(int fd, void* buffer, size_t size, off64_t offset,
                                  size_t capacity) {
  (void)capacity;
  return pread(fd, buffer, size, offset);
}

/* Writing to a fake node would corrupt the conversation with the server. */
static ssize_t refuse_write(int fd, struct dwsg_fd* fake) {
  if ((fake->flags & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  dwsg_trace(fd, fake->entry->block ? "write() on the block node: refused with EIO"
                                    : "write() on the generic node: the old sg write "
                                      "interface is not served");
  errno = fake->entry->block ? EIO : EINVAL;
  return -1;
}

DWSG_EXPORT ssize_t write(int fd, const void* buffer, size_t size) {
  struct dwsg_fd* fake;
  if (fake_node(fd, &fake)) return refuse_write(fd, fake);
  return DWSG_NEXT(write)(fd, buffer, size);
}
DWSG_EXPORT ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  struct dwsg_fd* fake;
  if (fake_node(fd, &fake)) return refuse_write(fd, fake);
  return DWSG_NEXT(pwrite)(fd, buffer, size, offset);
}
DWSG_EXPORT ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
  return pwrite(fd, buffer, size, offset);
}

DWSG_EXPORT off_t lseek(int fd, off_t offset, int whence) {
  struct dwsg_fd* fake;
  if (!fake_node(fd, &fake)) return DWSG_NEXT(lseek)(fd, offset, whence);
  /* The generic node has no position, so it answers like a pipe. */
  if (!fake->entry->block) {
    errno = ESPIPE;
    return -1;
  }
  struct dwsg_request request;
  struct dwsg_reply reply;
  memset(&request, 0, sizeof request);
  request.op = DWSG_OP_SEEK;
  request.u.seek.offset = offset;
  request.u.seek.whence = whence;
  if (dwsg_exchange(fd, &request, NULL, 0, &reply, NULL, 0) != 0) return -1;
  if (reply.error) {
    errno = reply.error;
    return -1;
  }
  return (off_t)reply.result;
}
DWSG_EXPORT off64_t lseek64(int fd, off64_t offset, int whence) {
  return lseek(fd, offset, whence);
}

/* Carries both lock families: flock() passes zero for command and type, record locks pass zero for
   operation. Returns the server's result, or -1 with errno set. */
static int lock_request(int fd, int op, int command, int type, int operation) {
  struct dwsg_request request;
  struct dwsg_reply reply;
  memset(&request, 0, sizeof request);
  request.op = (uint32_t)op;
  request.u.record_lock.command = command;
  request.u.record_lock.type = type;
  /* Stored after the record lock fields, so that their zeros cannot overwrite it where the members
     of u share storage. */
  if (op == DWSG_OP_FLOCK) request.u.flock.operation = operation;
  if (dwsg_exchange(fd, &request, NULL, 0, &reply, NULL, 0) != 0) return -1;
  if (reply.error) {
    errno = reply.error;
    return -1;
  }
  return (int)reply.result;
}

DWSG_EXPORT int flock(int fd, int operation) {
  struct dwsg_fd* fake;
  if (!fake_node(fd, &fake)) return DWSG_NEXT(flock)(fd, operation);
  return lock_request(fd, DWSG_OP_FLOCK, 0, 0, operation);
}

static int fcntl_common(int fd, int command, void* argument) {
  struct dwsg_fd* fake = dwsg_fake_fd(fd);
  int result;
  switch (command) {
    case F_DUPFD:
    case F_DUPFD_CLOEXEC:
      result = DWSG_NEXT(fcntl)(fd, command, (int)(intptr_t)argument);
      if (result >= 0 && fake) dwsg_copy_fd(fd, result);
      return result;
    case F_GETFL:
      /* O_CLOEXEC belongs to the descriptor, not to the status flags, so F_GETFL must not show it. */
      if (fake && fake->entry->kind == DWSG_ENTRY_NODE) return fake->flags & ~O_CLOEXEC;
      break;
    case F_SETFL:
      if (fake && fake->entry->kind == DWSG_ENTRY_NODE) {
        const int settable = O_APPEND | O_NONBLOCK | O_ASYNC | O_DIRECT | O_NOATIME;
        /* Only the settable bits change; the access mode from opening stays, as read_node() and
           refuse_write() depend on it. Setting O_NONBLOCK here also changes what a read of the
           generic node answers. */
        fake->flags = (fake->flags & ~settable) | ((int)(intptr_t)argument & settable);
        return 0;
      }
      break;
    case F_SETLK:
    case F_SETLKW:
    case F_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
    case F_OFD_GETLK:
      if (fake && fake->entry->kind == DWSG_ENTRY_NODE) {
        struct flock* lock = argument;
        result = lock_request(fd, DWSG_OP_RECORD_LOCK, command, lock->l_type, 0);
        if (result >= 0 && (command == F_GETLK || command == F_OFD_GETLK)) {
          /* The query's result is 0 for no conflict, otherwise the holder's process id: 1234 gives
             F_WRLCK with l_pid 1234 for F_GETLK, but -1 for F_OFD_GETLK, since such locks belong
             to no process. The call itself then returns 0. */
          lock->l_type = (short)(result == 0 ? F_UNLCK : F_WRLCK);
          if (result > 0) lock->l_pid = command == F_GETLK ? result : -1;
          result = 0;
        }
        return result;
      }
      break;
  }
  return DWSG_NEXT(fcntl)(fd, command, argument);
}

DWSG_EXPORT int fcntl(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  /* Taken as a pointer whatever the command; commands with an integer argument cast it back in
     fcntl_common(). */
  void* argument = va_arg(args, void*);
  va_end(args);
  return fcntl_common(fd, command, argument);
}
DWSG_EXPORT int fcntl64(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);
  va_end(args);
  return fcntl_common(fd, command, argument);
}

DWSG_EXPORT int dup(int fd) {
  const int result = DWSG_NEXT(dup)(fd);
  /* Entries of every kind are copied, not just nodes, so the duplicate is recognised as well. */
  if (result >= 0 && dwsg_fake_fd(fd)) dwsg_copy_fd(fd, result);
  return result;
}

DWSG_EXPORT int dup2(int fd, int target) {
  const int fake = dwsg_fake_fd(fd) != NULL;
  /* The real call silently closes the target, so its old entry has to go first. With fd equal to
     target nothing is closed and the entry must stay. */
  if (fd != target) dwsg_forget_fd(target);
  const int result = DWSG_NEXT(dup2)(fd, target);
  if (result >= 0 && fake && fd != target) dwsg_copy_fd(fd, result);
  return result;
}

DWSG_EXPORT int dup3(int fd, int target, int flags) {
  const int fake = dwsg_fake_fd(fd) != NULL;
  if (fd != target) dwsg_forget_fd(target);
  const int result = DWSG_NEXT(dup3)(fd, target, flags);
  /* No test for equal numbers is needed here: dup3() fails with EINVAL for them, so nothing is
     copied. */
  if (result >= 0 && fake) dwsg_copy_fd(fd, result);
  return result;
}

DWSG_EXPORT int close(int fd) {
  /* Forgotten before the real close: once the number is free, another thread may be given it, and
     a later removal would hit that new descriptor's entry. */
  dwsg_forget_fd(fd);
  return DWSG_NEXT(close)(fd);
}
