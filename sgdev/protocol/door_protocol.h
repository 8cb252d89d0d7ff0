/* The wire between the preload library (a C client inside the run program) and the door server
 * of `dwcli virtual run`. Every fake descriptor is one connection to the server's socket; on it
 * the client sends a request header (plus data) and reads one reply header (plus data). Both
 * sides run on the same machine, so the structs travel in host layout. */
#ifndef DWSGDEV_DOOR_PROTOCOL_H
#define DWSGDEV_DOOR_PROTOCOL_H

#include <stdint.h>

/* The environment variable that names the server's private folder; it holds "socket" and
 * "table" (the fake nodes and the /dev, /sys and /proc entries, see table lines below). */
#define DWSG_ENV_DIR "DWSGDEV_DIR"
#define DWSG_SOCKET_FILE "socket"
#define DWSG_TABLE_FILE "table"
#define DWSG_EMPTY_DIR "empty"

#define DWSG_MAGIC 0x44575347u /* "DWSG" */
/* Larger data in one frame is a protocol fault: the server drops the connection. */
#define DWSG_MAX_FRAME_DATA (64u << 20)
#define DWSG_NODE_NAME_SIZE 16
#define DWSG_SENSE_SIZE 252

enum dwsg_op {
  DWSG_OP_OPEN = 1, /* first frame of a connection: the node and the open flags */
  DWSG_OP_SCSI,     /* SG_IO or CDROM_SEND_PACKET */
  DWSG_OP_READ,     /* read() on a block node: user data */
  DWSG_OP_SEEK,
  DWSG_OP_IOCTL, /* every other known ioctl; the argument bytes follow */
  DWSG_OP_FLOCK,
  DWSG_OP_RECORD_LOCK, /* fcntl F_SETLK / F_SETLKW / F_GETLK */
  DWSG_OP_TRACE        /* a line for the SCSI trace (unknown ioctl, refused call) */
};

enum dwsg_direction { DWSG_DIR_NONE = 0, DWSG_DIR_FROM_DEVICE = 1, DWSG_DIR_TO_DEVICE = 2 };
enum dwsg_via { DWSG_VIA_SG_IO = 0, DWSG_VIA_SEND_PACKET = 1 };

struct dwsg_request {
  uint32_t magic;
  uint32_t op;
  int32_t pid;
  uint32_t data_length; /* bytes that follow the header */
  union {
    struct {
      char node[DWSG_NODE_NAME_SIZE];
      int32_t flags; /* open(2) flags */
    } open;
    struct {
      uint8_t cdb[16];
      uint32_t cdb_length;
      int32_t direction;        /* enum dwsg_direction */
      uint32_t transfer_length; /* bytes the caller's buffer holds */
      uint32_t timeout_ms;
      int32_t via; /* enum dwsg_via */
    } scsi;
    struct {
      uint64_t length;
      int64_t offset; /* -1: at the descriptor's offset, which then advances */
    } read;
    struct {
      int64_t offset;
      int32_t whence;
    } seek;
    struct {
      uint64_t request;
      int64_t value;       /* the argument itself for calls that take a number */
      uint32_t out_length; /* bytes the caller's argument can take back */
    } ioctl;
    struct {
      int32_t operation;
    } flock;
    struct {
      int32_t command; /* F_SETLK, F_SETLKW, F_GETLK */
      int32_t type;    /* F_RDLCK, F_WRLCK, F_UNLCK */
    } record_lock;
  } u;
};

struct dwsg_reply {
  uint32_t magic;
  int32_t error;        /* errno of the failed call; 0 when it succeeded */
  int64_t result;       /* return value (ioctl), bytes (read), offset (seek) */
  uint32_t data_length; /* bytes that follow: data in, ioctl argument out, bytes read */
  uint8_t target_status;
  uint8_t host_status;
  uint8_t driver_status;
  uint8_t reserved;
  uint32_t transferred;
  uint32_t sense_length;
  uint32_t duration_ms;
  uint8_t sense[DWSG_SENSE_SIZE];
};

/* How the client hands an ioctl's argument to the server. */
enum dwsg_arg {
  DWSG_ARG_NONE,  /* no argument */
  DWSG_ARG_VALUE, /* the argument is a number */
  DWSG_ARG_IN,    /* pointer to in_size bytes the call reads */
  DWSG_ARG_OUT,   /* pointer to out_size bytes the call writes */
  DWSG_ARG_INOUT  /* both */
};

/* Table lines (one entry a line, fields separated by one space, contents escaped with \n and
 * \\):
 *   socket PATH
 *   node PATH NAME block|char MAJOR MINOR   (a device node; NAME is sent at open)
 *   dir PATH owned|merged [HIDE-PREFIX ...] (owned: real entries below are hidden)
 *   file PATH CONTENT
 *   link PATH TARGET
 * A merged directory hides real entries named HIDE-PREFIX followed by digits only, and real
 * entries that share a name with a fake one. */

#endif
