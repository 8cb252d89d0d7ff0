/* The ioctls the door answers besides SG_IO, CDROM_SEND_PACKET and CDROMREADAUDIO, with how
 * their argument travels: X(request, enum dwsg_arg, bytes read, bytes written). Any other
 * request on a fake descriptor fails with ENOTTY and leaves a line in the SCSI trace. */
#ifndef DWSGDEV_DOOR_IOCTLS_H
#define DWSGDEV_DOOR_IOCTLS_H

#include <linux/cdrom.h>
#include <linux/fs.h>
#include <scsi/scsi_ioctl.h>
#include <scsi/sg.h>

#include "door_protocol.h"

/* Numbers the C library's headers leave out (the kernel's own values). */
#ifndef SG_GET_ACCESS_COUNT
#define SG_GET_ACCESS_COUNT 0x2289
#endif
#ifndef SCSI_IOCTL_GET_IDLUN
/* The guard lets a definition from the included headers win and avoids a redefinition. Linux
   answers this request with a structure of two ints, the first packing the device's address and
   the second holding a host identifier, which is why its row in the table writes 2 * sizeof(int),
   8 bytes with a four-byte int. The name has to be defined wherever DWSG_IOCTLS is expanded, since
   the preprocessor looks it up there and not where the table is written. */
#define SCSI_IOCTL_GET_IDLUN 0x5382
#endif
#ifndef SCSI_IOCTL_GET_BUS_NUMBER
/* Guarded in the same way as the request above. The answer is a single int, the number of the SCSI
   host, so the row writes sizeof(int). A changed number here would make programs' real requests
   miss this row, because they are matched by value and not by name. */
#define SCSI_IOCTL_GET_BUS_NUMBER 0x5386
#endif

/* The includer defines X and expands the list, so one row can feed several uses that stay in step.
   Nothing separates the rows; X must bring its own comma, semicolon or case label. Sizes are seen
   from the program's memory: BLKGETSIZE64 reads 0 bytes and writes 8. They may differ within a
   row: CDROMREADRAW reads a 6-byte cdrom_msf and writes a 2352-byte frame over the same address.
   VALUE rows carry the argument itself, not a pointer, so both sizes are 0. Every row but the last
   needs its backslash, or the list ends early. */
#define DWSG_IOCTLS(X)                                                                        \
  X(SG_GET_VERSION_NUM, DWSG_ARG_OUT, 0, sizeof(int))                                         \
  X(SG_GET_SCSI_ID, DWSG_ARG_OUT, 0, sizeof(struct sg_scsi_id))                               \
  X(SG_GET_RESERVED_SIZE, DWSG_ARG_OUT, 0, sizeof(int))                                       \
  X(SG_SET_RESERVED_SIZE, DWSG_ARG_IN, sizeof(int), 0)                                        \
  X(SG_GET_TIMEOUT, DWSG_ARG_NONE, 0, 0)                                                      \
  X(SG_SET_TIMEOUT, DWSG_ARG_IN, sizeof(int), 0)                                              \
  X(SG_GET_PACK_ID, DWSG_ARG_OUT, 0, sizeof(int))                                             \
  X(SG_SET_COMMAND_Q, DWSG_ARG_IN, sizeof(int), 0)                                            \
  X(SG_GET_COMMAND_Q, DWSG_ARG_OUT, 0, sizeof(int))                                           \
  X(SG_EMULATED_HOST, DWSG_ARG_OUT, 0, sizeof(int))                                           \
  X(SG_GET_LOW_DMA, DWSG_ARG_OUT, 0, sizeof(int))                                             \
  X(SG_GET_NUM_WAITING, DWSG_ARG_OUT, 0, sizeof(int))                                         \
  X(SG_GET_SG_TABLESIZE, DWSG_ARG_OUT, 0, sizeof(int))                                        \
  X(SG_SET_FORCE_PACK_ID, DWSG_ARG_IN, sizeof(int), 0)                                        \
  X(SG_SET_KEEP_ORPHAN, DWSG_ARG_IN, sizeof(int), 0)                                          \
  X(SG_GET_KEEP_ORPHAN, DWSG_ARG_OUT, 0, sizeof(int))                                         \
  X(SG_GET_ACCESS_COUNT, DWSG_ARG_OUT, 0, sizeof(int))                                        \
  X(SG_SCSI_RESET, DWSG_ARG_IN, sizeof(int), 0)                                               \
  X(SG_SET_DEBUG, DWSG_ARG_IN, sizeof(int), 0)                                                \
  X(SG_NEXT_CMD_LEN, DWSG_ARG_IN, sizeof(int), 0)                                             \
  X(SG_GET_REQUEST_TABLE, DWSG_ARG_OUT, 0, SG_MAX_QUEUE * sizeof(sg_req_info_t))              \
  X(SCSI_IOCTL_GET_IDLUN, DWSG_ARG_OUT, 0, 2 * sizeof(int))                                   \
  X(SCSI_IOCTL_GET_BUS_NUMBER, DWSG_ARG_OUT, 0, sizeof(int))                                  \
  X(BLKSECTGET, DWSG_ARG_OUT, 0, sizeof(int))                                                 \
  X(BLKGETSIZE64, DWSG_ARG_OUT, 0, sizeof(uint64_t))                                          \
  X(BLKGETSIZE, DWSG_ARG_OUT, 0, sizeof(unsigned long))                                       \
  X(BLKSSZGET, DWSG_ARG_OUT, 0, sizeof(int))                                                  \
  X(BLKBSZGET, DWSG_ARG_OUT, 0, sizeof(int))                                                  \
  X(BLKPBSZGET, DWSG_ARG_OUT, 0, sizeof(unsigned int))                                        \
  X(BLKROGET, DWSG_ARG_OUT, 0, sizeof(int))                                                   \
  X(BLKRAGET, DWSG_ARG_OUT, 0, sizeof(long))                                                  \
  X(BLKFLSBUF, DWSG_ARG_NONE, 0, 0)                                                           \
  X(CDROM_GET_CAPABILITY, DWSG_ARG_NONE, 0, 0)                                                \
  X(CDROM_DRIVE_STATUS, DWSG_ARG_VALUE, 0, 0)                                                 \
  X(CDROM_DISC_STATUS, DWSG_ARG_NONE, 0, 0)                                                   \
  X(CDROM_MEDIA_CHANGED, DWSG_ARG_VALUE, 0, 0)                                                \
  X(CDROM_CHANGER_NSLOTS, DWSG_ARG_NONE, 0, 0)                                                \
  X(CDROM_LOCKDOOR, DWSG_ARG_VALUE, 0, 0)                                                     \
  X(CDROM_SELECT_SPEED, DWSG_ARG_VALUE, 0, 0)                                                 \
  X(CDROM_SET_OPTIONS, DWSG_ARG_VALUE, 0, 0)                                                  \
  X(CDROM_CLEAR_OPTIONS, DWSG_ARG_VALUE, 0, 0)                                                \
  X(CDROM_DEBUG, DWSG_ARG_VALUE, 0, 0)                                                        \
  X(CDROMEJECT, DWSG_ARG_NONE, 0, 0)                                                          \
  X(CDROMCLOSETRAY, DWSG_ARG_NONE, 0, 0)                                                      \
  X(CDROMEJECT_SW, DWSG_ARG_VALUE, 0, 0)                                                      \
  X(CDROMRESET, DWSG_ARG_NONE, 0, 0)                                                          \
  X(CDROMSTART, DWSG_ARG_NONE, 0, 0)                                                          \
  X(CDROMSTOP, DWSG_ARG_NONE, 0, 0)                                                           \
  X(CDROMPAUSE, DWSG_ARG_NONE, 0, 0)                                                          \
  X(CDROMRESUME, DWSG_ARG_NONE, 0, 0)                                                         \
  X(CDROMPLAYMSF, DWSG_ARG_IN, sizeof(struct cdrom_msf), 0)                                   \
  X(CDROMPLAYTRKIND, DWSG_ARG_IN, sizeof(struct cdrom_ti), 0)                                 \
  X(CDROMPLAYBLK, DWSG_ARG_IN, sizeof(struct cdrom_blk), 0)                                   \
  X(CDROMREADTOCHDR, DWSG_ARG_OUT, 0, sizeof(struct cdrom_tochdr))                            \
  X(CDROMREADTOCENTRY, DWSG_ARG_INOUT, sizeof(struct cdrom_tocentry),                         \
    sizeof(struct cdrom_tocentry))                                                            \
  X(CDROMSUBCHNL, DWSG_ARG_INOUT, sizeof(struct cdrom_subchnl), sizeof(struct cdrom_subchnl)) \
  X(CDROMMULTISESSION, DWSG_ARG_INOUT, sizeof(struct cdrom_multisession),                     \
    sizeof(struct cdrom_multisession))                                                        \
  X(DVD_READ_STRUCT, DWSG_ARG_INOUT, sizeof(dvd_struct), sizeof(dvd_struct))                  \
  X(CDROM_GET_MCN, DWSG_ARG_OUT, 0, sizeof(struct cdrom_mcn))                                 \
  X(CDROMREADRAW, DWSG_ARG_INOUT, sizeof(struct cdrom_msf), CD_FRAMESIZE_RAW)                 \
  X(CDROMREADMODE1, DWSG_ARG_INOUT, sizeof(struct cdrom_msf), CD_FRAMESIZE)                   \
  X(CDROMREADMODE2, DWSG_ARG_INOUT, sizeof(struct cdrom_msf), CD_FRAMESIZE_RAW0)

#endif
