/* Fake descriptors: each is a connection to the door server, remembered by number together
 * with the socket's inode, so a number closed behind our back (close_range, a library's own
 * close) is not mistaken for ours. Descriptors inherited through exec are found again by the
 * name their socket is bound to. */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "preload.h"

/* Start of the abstract socket names. dwsg_open_node writes them and recover_inherited parses them
   after exec, so both formats have to change together. */
#define BOUND_PREFIX "dwsgdev/"

/* Indexed by descriptor number; a slot with a NULL entry is not ours. dwsg_fake_fd returns
   pointers into this array, and growing it may move it, so such a pointer should not be kept
   across a call that remembers a descriptor. */
static struct dwsg_fd* table;
static int table_size;
static pthread_mutex_t table_lock = PTHREAD_MUTEX_INITIALIZER;
/* Held for a whole request and its reply, so that threads sharing a descriptor do not mix their
   bytes in the stream. */
static pthread_mutex_t exchange_lock = PTHREAD_MUTEX_INITIALIZER;
static unsigned counter;

/* Takes both locks before fork, so the child does not inherit one held by a thread that does not
   exist there. after_fork releases them in both parent and child. */
static void before_fork(void) {
  pthread_mutex_lock(&exchange_lock);
  pthread_mutex_lock(&table_lock);
}
static void after_fork(void) {
  pthread_mutex_unlock(&table_lock);
  pthread_mutex_unlock(&exchange_lock);
}

/* Records fd as ours, together with the device and inode that identify its socket. The caller
   holds table_lock. */
static void remember_locked(int fd, const struct dwsg_entry* entry, int flags) {
  if (fd < 0) return;
  if (fd >= table_size) {
    /* Doubles until the number fits: with 64 slots, descriptor 200 leads to 128 and then 256. */
    int size = table_size ? table_size : 64;
    while (size <= fd) size *= 2;
    table = realloc(table, (size_t)size * sizeof *table);
    /* realloc leaves the new part undefined; zeroing it gives the new slots a NULL entry. */
    memset(table + table_size, 0, (size_t)(size - table_size) * sizeof *table);
    table_size = size;
  }
  struct stat st;
  if (DWSG_NEXT(fstat)(fd, &st) != 0) return;
  table[fd].entry = entry;
  table[fd].flags = flags;
  table[fd].dev = st.st_dev;
  table[fd].ino = st.st_ino;
}

void dwsg_remember_fd(int fd, const struct dwsg_entry* entry, int flags) {
  pthread_mutex_lock(&table_lock);
  remember_locked(fd, entry, flags);
  pthread_mutex_unlock(&table_lock);
}

/* After exec: sockets bound to "\0dwsgdev/PID/N/FLAGS/NODE" are fake descriptors. */
static void recover_inherited(void) {
  DIR* dir = DWSG_NEXT(opendir)("/proc/self/fd");
  if (!dir) return;
  struct dirent* d;
  while ((d = DWSG_NEXT(readdir)(dir))) {
    const int fd = atoi(d->d_name);
    /* The digit test drops "." and "..", which atoi turns into 0 and which would otherwise pass
       for descriptor 0. The descriptor of this very listing is skipped too. */
    if (d->d_name[0] < '0' || d->d_name[0] > '9' || fd == dirfd(dir)) continue;
    struct sockaddr_un address;
    socklen_t length = sizeof address;
    /* Keeps Unix sockets with an abstract name: the length must leave at least one byte after the
       leading zero, and that zero sets them apart from sockets bound to a file path. */
    if (getsockname(fd, (struct sockaddr*)&address, &length) != 0 ||
        address.sun_family != AF_UNIX || length <= sizeof(sa_family_t) + 1 ||
        address.sun_path[0] != 0)
      continue;
    char name[sizeof address.sun_path];
    /* Abstract names carry no terminator; their length comes from the address. A length of 22 less
       2 for the family and 1 for the zero leaves the 19 characters of "dwsgdev/412/3/2/sr0". */
    const size_t n = length - sizeof(sa_family_t) - 1;
    memcpy(name, address.sun_path + 1, n);
    name[n] = 0;
    if (strncmp(name, BOUND_PREFIX, strlen(BOUND_PREFIX)) != 0) continue;
    int pid = 0, flags = 0;
    unsigned number = 0;
    char node[DWSG_NODE_NAME_SIZE + 1];
    /* That name yields flags 2 and node sr0; the process id and number are read just to get past
       them. The width 16 must not exceed DWSG_NODE_NAME_SIZE, or node would overflow. */
    if (sscanf(name + strlen(BOUND_PREFIX), "%d/%u/%d/%16s", &pid, &number, &flags, node) != 4)
      continue;
    const struct dwsg_entry* entry = dwsg_node_named(node);
    if (entry) remember_locked(fd, entry, flags);
  }
  DWSG_NEXT(closedir)(dir);
}

static pthread_once_t init_once = PTHREAD_ONCE_INIT;
static void init(void) {
  pthread_atfork(before_fork, after_fork, after_fork);
  if (!dwsg_active()) return;
  /* recover_inherited stores through remember_locked, which expects the lock to be held. */
  pthread_mutex_lock(&table_lock);
  recover_inherited();
  pthread_mutex_unlock(&table_lock);
}

/* Returns the record of a fake descriptor, or NULL for any other. The first test runs without the
   lock and spares ordinary descriptors both the lock and an fstat; it is repeated under the lock
   because the table may have changed in between. */
struct dwsg_fd* dwsg_fake_fd(int fd) {
  pthread_once(&init_once, init);
  if (fd < 0 || fd >= table_size || !table[fd].entry) return NULL;
  struct stat st;
  pthread_mutex_lock(&table_lock);
  struct dwsg_fd* fake = fd < table_size && table[fd].entry ? &table[fd] : NULL;
  /* A different device or inode means the number was closed and reused without our knowledge, so
     the slot is cleared and the descriptor counts as real. */
  if (fake &&
      (DWSG_NEXT(fstat)(fd, &st) != 0 || st.st_dev != fake->dev || st.st_ino != fake->ino)) {
    fake->entry = NULL;
    fake = NULL;
  }
  pthread_mutex_unlock(&table_lock);
  return fake;
}

void dwsg_forget_fd(int fd) {
  pthread_mutex_lock(&table_lock);
  if (fd >= 0 && fd < table_size) table[fd].entry = NULL;
  pthread_mutex_unlock(&table_lock);
}

/* Gives a duplicate the same entry and flags. They are passed by value, so remember_locked may
   move the table while storing them. If from is not ours, the slot of to is left alone. */
void dwsg_copy_fd(int from, int to) {
  pthread_mutex_lock(&table_lock);
  if (from >= 0 && from < table_size && table[from].entry)
    remember_locked(to, table[from].entry, table[from].flags);
  pthread_mutex_unlock(&table_lock);
}

static int send_all(int fd, const void* data, size_t length) {
  const char* p = data;
  while (length > 0) {
    /* A stream socket may accept part of the data, hence the loop. MSG_NOSIGNAL turns a vanished
       server into an error instead of a SIGPIPE that could end the program. */
    const ssize_t sent = send(fd, p, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return -1;
    p += sent;
    length -= (size_t)sent;
  }
  return 0;
}

static int receive_all(int fd, void* data, size_t length) {
  char* p = data;
  while (length > 0) {
    const ssize_t got = recv(fd, p, length, 0);
    if (got < 0 && errno == EINTR) continue;
    /* Zero means the server closed the connection in the middle of a message, which counts as a
       failure. */
    if (got <= 0) return -1;
    p += got;
    length -= (size_t)got;
  }
  return 0;
}

/* Sends a request with its data and waits for the reply with its data. The caller fills in op and
   the matching union member. A return of 0 means just that the exchange was completed;
   reply->error is still the caller's to check. */
int dwsg_exchange(int fd, struct dwsg_request* request, const void* out, size_t out_length,
                  struct dwsg_reply* reply, void* in, size_t in_capacity) {
  request->magic = DWSG_MAGIC;
  request->pid = getpid();
  request->data_length = (uint32_t)out_length;
  pthread_mutex_lock(&exchange_lock);
  /* Each step runs only if the one before succeeded. The announced reply length is compared with
     in_capacity before any byte goes into the caller's buffer. */
  int ok = send_all(fd, request, sizeof *request) == 0 &&
           (out_length == 0 || send_all(fd, out, out_length) == 0) &&
           receive_all(fd, reply, sizeof *reply) == 0 && reply->magic == DWSG_MAGIC &&
           reply->data_length <= in_capacity &&
           (reply->data_length == 0 || receive_all(fd, in, reply->data_length) == 0);
  pthread_mutex_unlock(&exchange_lock);
  if (!ok) {
    errno = EIO;
    return -1;
  }
  return 0;
}

/* Sends a line of trace text. Failure is ignored and errno is restored, so tracing does not
   disturb the call being traced. */
void dwsg_trace(int fd, const char* text) {
  struct dwsg_request request;
  struct dwsg_reply reply;
  memset(&request, 0, sizeof request);
  request.op = DWSG_OP_TRACE;
  const int saved = errno;
  dwsg_exchange(fd, &request, text, strlen(text), &reply, NULL, 0);
  errno = saved;
}

int dwsg_open_node(const struct dwsg_entry* node, int flags) {
  pthread_once(&init_once, init);
  /* Without O_CLOEXEC the socket survives exec, and recover_inherited then finds it by its bound
     name. */
  const int fd = socket(AF_UNIX, SOCK_STREAM | ((flags & O_CLOEXEC) ? SOCK_CLOEXEC : 0), 0);
  if (fd < 0) return -1;
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  for (int attempt = 0;; ++attempt) {
    unsigned number = __atomic_fetch_add(&counter, 1, __ATOMIC_RELAXED);
    /* The first byte of the path stays zero from memset, which puts the name in the abstract
       namespace. The length given to bind ends at the last character, because trailing zeros would
       become part of such a name. */
    const int n =
        snprintf(address.sun_path + 1, sizeof address.sun_path - 1, BOUND_PREFIX "%d/%u/%d/%s",
                 getpid(), number, flags & ~O_CLOEXEC, node->name);
    if (bind(fd, (struct sockaddr*)&address, (socklen_t)(sizeof(sa_family_t) + 1 + n)) == 0) break;
    /* A name already taken is retried with the next number, up to a limit; any other failure ends
       the attempt at once. */
    if (errno != EADDRINUSE || attempt > 100) {
      DWSG_NEXT(close)(fd);
      errno = EIO;
      return -1;
    }
  }
  struct sockaddr_un server;
  memset(&server, 0, sizeof server);
  server.sun_family = AF_UNIX;
  snprintf(server.sun_path, sizeof server.sun_path, "%s", dwsg_socket_path());
  while (connect(fd, (struct sockaddr*)&server, sizeof server) != 0) {
    if (errno == EINTR) continue;
    DWSG_NEXT(close)(fd);
    errno = EIO;
    return -1;
  }
  struct dwsg_request request;
  struct dwsg_reply reply;
  memset(&request, 0, sizeof request);
  memset(&reply, 0, sizeof reply);
  request.op = DWSG_OP_OPEN;
  snprintf(request.u.open.node, sizeof request.u.open.node, "%s", node->name);
  request.u.open.flags = flags;
  if (dwsg_exchange(fd, &request, NULL, 0, &reply, NULL, 0) != 0 || reply.error != 0) {
    /* A failure before any reply leaves the zeroed error field, which becomes EIO. The value is
       saved first because close may change errno. */
    const int error = reply.error ? reply.error : EIO;
    DWSG_NEXT(close)(fd);
    errno = error;
    return -1;
  }
  dwsg_remember_fd(fd, node, flags & ~O_CLOEXEC);
  return fd;
}
