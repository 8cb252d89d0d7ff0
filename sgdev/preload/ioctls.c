/* ioctl on fake nodes: SG_IO and CDROM_SEND_PACKET travel as SCSI commands, the other known
 * calls hand their argument bytes to the server, and anything else fails with ENOTTY and a
 * line in the SCSI trace. */
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>

#include "../protocol/door_ioctls.h"
#include "preload.h"

/* One row of the table of plain calls: arg says whether bytes go in, come out or both, in_size is
   how many are sent and out_size how many may come back. */
struct known_ioctl {
  unsigned long request;
  int arg;
  size_t in_size, out_size;
};

/* Turns one item of the DWSG_IOCTLS list into a table row; the order of its parameters must match
   the fields of struct known_ioctl. */
#define DWSG_KNOWN(request, arg, in, out) {request, arg, in, out},
static const struct known_ioctl known[] = {DWSG_IOCTLS(DWSG_KNOWN)};

/* One SCSI command; the caller's buffer is described by segments. */
struct segment {
  unsigned char* data;
  size_t length;
};

/* Gathers the segments into one buffer, exchanges it with the server and scatters the answer back.
   It returns -1 with errno set if the exchange fails or the server reports an error. A bad SCSI
   status is not a failure here; it stays in reply for the caller to judge. */
static int scsi_command(int fd, const unsigned char* cdb, unsigned cdb_length, int direction,
                        const struct segment* segments, int count, unsigned timeout_ms, int via,
                        struct dwsg_reply* reply) {
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += segments[i].length;
  if (total > DWSG_MAX_FRAME_DATA) {
    errno = ENOMEM;
    return -1;
  }
  /* A command without data works with a NULL buffer, so that NULL counts as out of memory just
     when total is not zero. */
  unsigned char* staging = total ? malloc(total) : NULL;
  if (total && !staging) {
    errno = ENOMEM;
    return -1;
  }
  if (direction == DWSG_DIR_TO_DEVICE) {
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
      memcpy(staging + at, segments[i].data, segments[i].length);
      at += segments[i].length;
    }
  }
  struct dwsg_request request;
  memset(&request, 0, sizeof request);
  request.op = DWSG_OP_SCSI;
  memcpy(request.u.scsi.cdb, cdb, cdb_length > 16 ? 16 : cdb_length);
  request.u.scsi.cdb_length = cdb_length;
  request.u.scsi.direction = direction;
  request.u.scsi.transfer_length = (uint32_t)total;
  request.u.scsi.timeout_ms = timeout_ms;
  request.u.scsi.via = via;
  /* One direction at most carries data. For reads, total is also the limit on the reply, so a
     longer answer makes the exchange fail instead of overrunning staging. */
  const int sent = dwsg_exchange(fd, &request, staging, direction == DWSG_DIR_TO_DEVICE ? total : 0,
                                 reply, staging, direction == DWSG_DIR_FROM_DEVICE ? total : 0);
  if (sent == 0 && reply->error == 0 && direction == DWSG_DIR_FROM_DEVICE) {
    size_t at = 0;
    /* Fills the segments in order until the data runs out: 3000 bytes into two segments of 2048
       give 2048 and 952, and the rest of the second segment stays untouched. */
    for (int i = 0; i < count && at < reply->data_length; ++i) {
      size_t n = segments[i].length;
      if (n > reply->data_length - at) n = reply->data_length - at;
      memcpy(segments[i].data, staging + at, n);
      at += n;
    }
  }
  free(staging);
  if (sent != 0) return -1;
  if (reply->error) {
    errno = reply->error;
    return -1;
  }
  return 0;
}

/* Carries out SG_IO. Once the command has reached the server without a reported error the call
   returns 0, and the program learns of a SCSI failure from the status, sense and info fields of
   the header. */
static int sg_io(int fd, sg_io_hdr_t* h) {
  if (h->interface_id != 'S') {
    errno = ENOSYS;
    return -1;
  }
  if (h->cmd_len < 6 || h->cmd_len > 16 || !h->cmdp) {
    errno = EINVAL;
    return -1;
  }
  int direction = DWSG_DIR_NONE;
  if (h->dxfer_direction == SG_DXFER_TO_DEV) direction = DWSG_DIR_TO_DEVICE;
  /* A transfer marked as both ways is handled as a read, so the caller's buffer content is not
     sent. */
  if (h->dxfer_direction == SG_DXFER_FROM_DEV || h->dxfer_direction == SG_DXFER_TO_FROM_DEV)
    direction = DWSG_DIR_FROM_DEVICE;
  struct segment one = {h->dxferp, h->dxfer_len};
  struct segment* segments = &one;
  int count = direction != DWSG_DIR_NONE && h->dxfer_len ? 1 : 0;
  if (count && h->iovec_count > 0) {
    /* With iovec_count set, dxferp points to a list of buffers instead of data. The pieces are
       trimmed so that together they do not exceed dxfer_len: 5000 bytes over two buffers of 4096
       become 4096 and 904. */
    const sg_iovec_t* vectors = h->dxferp;
    segments = calloc(h->iovec_count, sizeof *segments);
    size_t left = h->dxfer_len;
    for (count = 0; count < h->iovec_count && left; ++count) {
      segments[count].data = vectors[count].iov_base;
      segments[count].length = vectors[count].iov_len < left ? vectors[count].iov_len : left;
      left -= segments[count].length;
    }
  }
  struct dwsg_reply reply;
  const int result = scsi_command(fd, h->cmdp, h->cmd_len, direction, segments, count, h->timeout,
                                  DWSG_VIA_SG_IO, &reply);
  if (segments != &one) free(segments);
  if (result != 0) return -1;
  h->status = reply.target_status;
  /* The old form of the status drops its lowest bit: 0x02 becomes 0x01. */
  h->masked_status = (unsigned char)((reply.target_status >> 1) & 0x7F);
  h->msg_status = 0;
  h->host_status = reply.host_status;
  h->driver_status = reply.driver_status;
  h->sb_len_wr = 0;
  if (h->sbp && h->mx_sb_len && reply.sense_length) {
    /* The sense data is cut to the space the caller offers, and sb_len_wr tells how much was
       written. */
    h->sb_len_wr =
        (unsigned char)(reply.sense_length < h->mx_sb_len ? reply.sense_length : h->mx_sb_len);
    memcpy(h->sbp, reply.sense, h->sb_len_wr);
  }
  /* What was asked for but not moved: 4096 requested and 1024 transferred leaves 3072. */
  h->resid = direction == DWSG_DIR_NONE ? 0 : (int)(h->dxfer_len - reply.transferred);
  h->duration = reply.duration_ms;
  h->info = (reply.target_status || reply.host_status || reply.driver_status) ? SG_INFO_CHECK
                                                                              : SG_INFO_OK;
  return 0;
}

/* The kernel takes the CDB length from the operation code's group. */
static unsigned group_length(unsigned char opcode) {
  static const unsigned char lengths[8] = {6, 10, 10, 12, 16, 12, 10, 10};
  /* The top three bits of the operation code select the group: 0x28 is group 1 with 10 bytes, 0xA8
     is group 5 with 12. */
  return lengths[opcode >> 5];
}

static int send_packet(int fd, struct cdrom_generic_command* c) {
  int direction;
  switch (c->data_direction) {
    case CGC_DATA_WRITE:
      direction = DWSG_DIR_TO_DEVICE;
      break;
    case CGC_DATA_READ:
      direction = DWSG_DIR_FROM_DEVICE;
      break;
    case CGC_DATA_NONE:
      direction = DWSG_DIR_NONE;
      break;
    default:
      errno = EINVAL;
      return -1;
  }
  unsigned length = group_length(c->cmd[0]);
  /* Group 4 gives 16 bytes, but the command array of this call holds CDROM_PACKET_SIZE, which is
     12. */
  if (length > CDROM_PACKET_SIZE) length = CDROM_PACKET_SIZE;
  struct segment one = {c->buffer, c->buflen};
  struct dwsg_reply reply;
  const int count = direction != DWSG_DIR_NONE && c->buflen ? 1 : 0;
  if (scsi_command(fd, c->cmd, length, direction, &one, count, (unsigned)c->timeout,
                   DWSG_VIA_SEND_PACKET, &reply) != 0)
    return -1;
  /* Copied before the status is judged, so that a caller who gets EIO can still read the reason.
     Unlike sg_io, this call does fail on a bad status. */
  if (c->sense && reply.sense_length) {
    const size_t n = reply.sense_length < sizeof *c->sense ? reply.sense_length : sizeof *c->sense;
    memcpy(c->sense, reply.sense, n);
  }
  if (reply.target_status || reply.host_status) {
    c->stat = -EIO;
    errno = EIO;
    return -1;
  }
  c->stat = 0;
  return 0;
}

/* Separate from known_call because the result goes to the buffer named inside the structure and
   its size depends on nframes: 10 frames of 2352 bytes make 23520. */
static int read_audio(int fd, struct cdrom_read_audio* ra) {
  /* Checked before nframes is used in the size calculations, so a negative or huge count does not
     reach them. */
  if (ra->nframes < 1 || ra->nframes > CD_FRAMES) {
    errno = EINVAL;
    return -1;
  }
  struct dwsg_request request;
  struct dwsg_reply reply;
  memset(&request, 0, sizeof request);
  request.op = DWSG_OP_IOCTL;
  request.u.ioctl.request = CDROMREADAUDIO;
  request.u.ioctl.out_length = (uint32_t)ra->nframes * CD_FRAMESIZE_RAW;
  if (dwsg_exchange(fd, &request, ra, sizeof *ra, &reply, ra->buf,
                    (size_t)ra->nframes * CD_FRAMESIZE_RAW) != 0)
    return -1;
  if (reply.error) {
    errno = reply.error;
    return -1;
  }
  return (int)reply.result;
}

/* Serves the calls in the table, whose argument sizes are fixed. */
static int known_call(int fd, const struct known_ioctl* k, void* argument) {
  struct dwsg_request request;
  struct dwsg_reply reply;
  memset(&request, 0, sizeof request);
  request.op = DWSG_OP_IOCTL;
  request.u.ioctl.request = k->request;
  /* Some calls pass a plain number in place of a pointer, so the argument is also sent as a value. */
  request.u.ioctl.value = (int64_t)(intptr_t)argument;
  const int reads = k->arg == DWSG_ARG_IN || k->arg == DWSG_ARG_INOUT;
  const int writes = k->arg == DWSG_ARG_OUT || k->arg == DWSG_ARG_INOUT;
  if ((reads || writes) && !argument) {
    errno = EFAULT;
    return -1;
  }
  /* The answer lands here first, so the caller's structure stays unchanged if the call fails. No
     row of the table may have an out_size above these 4096 bytes. */
  unsigned char out[4096];
  request.u.ioctl.out_length = writes ? (uint32_t)k->out_size : 0;
  if (dwsg_exchange(fd, &request, reads ? argument : NULL, reads ? k->in_size : 0, &reply, out,
                    writes ? k->out_size : 0) != 0)
    return -1;
  if (reply.error) {
    errno = reply.error;
    return -1;
  }
  if (writes) memcpy(argument, out, reply.data_length);
  return (int)reply.result;
}

DWSG_EXPORT int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  struct dwsg_fd* fake = dwsg_fake_fd(fd);
  /* Fake directories and files are passed on too; the emulated calls exist for nodes. */
  if (!fake || fake->entry->kind != DWSG_ENTRY_NODE) return DWSG_NEXT(ioctl)(fd, request, argument);
  /* SG_IO is accepted on character and block nodes alike, while the two CD-ROM calls below need a
     block node and otherwise fall through to the table. */
  if (request == SG_IO) return sg_io(fd, argument);
  if (request == CDROM_SEND_PACKET && fake->entry->block) return send_packet(fd, argument);
  if (request == CDROMREADAUDIO && fake->entry->block) return read_audio(fd, argument);
  for (size_t i = 0; i < sizeof known / sizeof *known; ++i)
    if (known[i].request == request) return known_call(fd, &known[i], argument);
  char line[96];
  snprintf(line, sizeof line, "ioctl 0x%lX: not known, ENOTTY", request);
  dwsg_trace(fd, line);
  errno = ENOTTY;
  return -1;
}
