/* dwrecsvc: the audio recording control library for applications that copy audio CDs through
 * the hard disk. It finds recorders and CD-ROM drives, selects the source and the target,
 * checks the hard disk, keeps the job's track template, hands the drive access layer over to
 * the audio mastering library (dwaudio), inspects discs and plays audio.
 *
 * Every function returns one of the RB_* result codes below (0 is success). Records are
 * byte-packed; their layout is part of the interface. Drive identifiers of recorders have the
 * form host adapter << 24 | target << 16 | LUN << 8 | 0xFF, so any value above 254 names a
 * recorder and values up to 254 are drive letter indexes (0 = A: ... 25 = Z:).
 *
 * The old interface's `unsigned long` and `long` values are uint32_t and int32_t here. */
#ifndef DWRECSVC_H
#define DWRECSVC_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <assert.h>
#endif

#include "dwrecsvc/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of dwrecsvc. */
enum {
  RB_OK = 0,               /* success */
  RB_NOT_FIXED_DISK = 227, /* the drive given is not a fixed disk */
  RB_CDROM_ERROR = 228,    /* drive not found, not a CD-ROM drive, or its table of contents
                              could not be read */
  RB_DRIVE_LAYER = 229,    /* drive access layer error (initialisation, selection, drive
                              command) or drive not ready in time */
  RB_NO_DISC = 230,        /* no disc, or the disc does not respond */
  RB_BAD_TRACK = 231,      /* track number out of range */
  RB_WRONG_STATE = 234,    /* the library is not in a state that allows the call, or no SCSI
                              manager */
  RB_DISK_SPACE = 241,     /* not enough free space on the hard disk */
  RB_NO_MEMORY = 242,      /* memory could not be allocated */
  RB_MEDIUM_STATE = 244,   /* medium in a state the library does not handle */
  RB_NOT_READY = 245,      /* drive not ready */
  RB_CLOSE_SESSION = 246,  /* session could not be closed */
  RB_AUDIO = 253,          /* audio command failed, or library not ready */
  RB_OTHER = 255           /* other failure (no template, disc not checked, speed not accepted,
                              more than 99 tracks) */
};

#pragma pack(push, 1)

/* One track of the recording template. Texts are zero-terminated within their length. */
typedef struct rbTemplateTrack {
  uint8_t bFlags; /* track flag byte */
  char strText1[32];
  char strText2[32];
  uint8_t bLength[4]; /* 0, minutes, seconds, frames (75 frames a second) */
  char strPath[128];  /* text field 3, a path */
} rbTemplateTrack;

/* The recording template: up to 99 tracks. The library reads only N and the track lengths. */
typedef struct rbTemplate {
  uint8_t bTracks; /* number of tracks N, 0 to 99 */
  char strText1[32];
  char strText2[32];
  rbTemplateTrack tracks[99];
} rbTemplate;

/* One track of the inspected disc. */
typedef struct rbTrackInfo {
  uint8_t bAudio;     /* 1 audio track, 0 data track */
  char strText1[32];  /* always empty */
  char strText2[32];  /* always empty */
  uint32_t dwStart;   /* start block, host order */
  uint8_t bLength[4]; /* 0, minutes, seconds, frames */
} rbTrackInfo;

/* Summary of the inspected disc. */
typedef struct rbCDFormat {
  uint8_t bFlags;      /* RB_FORMAT_* bits; 0xFF when read straight from a CD-ROM drive */
  uint8_t bTracks;     /* number of tracks */
  uint32_t dwValue;    /* tracks 1 and 2 and the capacity (see rbDiscChkCD), or 0 */
  uint8_t bLongest[4]; /* longest track: 0, minutes, seconds, frames */
  uint8_t bFree[4];    /* free space on the medium: 0, minutes, seconds, frames */
} rbCDFormat;

#pragma pack(pop)

static_assert(sizeof(rbTemplateTrack) == 197, "rbTemplateTrack is 197 bytes");
static_assert(offsetof(rbTemplateTrack, strText1) == 1, "rbTemplateTrack layout");
static_assert(offsetof(rbTemplateTrack, strText2) == 33, "rbTemplateTrack layout");
static_assert(offsetof(rbTemplateTrack, bLength) == 65, "rbTemplateTrack layout");
static_assert(offsetof(rbTemplateTrack, strPath) == 69, "rbTemplateTrack layout");
static_assert(sizeof(rbTemplate) == 19568, "rbTemplate is 19568 bytes");
static_assert(offsetof(rbTemplate, strText1) == 1, "rbTemplate layout");
static_assert(offsetof(rbTemplate, strText2) == 33, "rbTemplate layout");
static_assert(offsetof(rbTemplate, tracks) == 65, "rbTemplate layout");
static_assert(sizeof(rbTrackInfo) == 73, "rbTrackInfo is 73 bytes");
static_assert(offsetof(rbTrackInfo, strText1) == 1, "rbTrackInfo layout");
static_assert(offsetof(rbTrackInfo, strText2) == 33, "rbTrackInfo layout");
static_assert(offsetof(rbTrackInfo, dwStart) == 65, "rbTrackInfo layout");
static_assert(offsetof(rbTrackInfo, bLength) == 69, "rbTrackInfo layout");
static_assert(sizeof(rbCDFormat) == 14, "rbCDFormat is 14 bytes");
static_assert(offsetof(rbCDFormat, bTracks) == 1, "rbCDFormat layout");
static_assert(offsetof(rbCDFormat, dwValue) == 2, "rbCDFormat layout");
static_assert(offsetof(rbCDFormat, bLongest) == 6, "rbCDFormat layout");
static_assert(offsetof(rbCDFormat, bFree) == 10, "rbCDFormat layout");

/* Format flag bits of rbCDFormat. */
enum {
  RB_FORMAT_NOT_APPENDABLE = 0x80, /* no further session can be written; read through the TOC */
  RB_FORMAT_WRITABLE = 0x40,       /* appendable, or the drive answers an OPC read */
  RB_FORMAT_MIXED = 0x08,          /* audio and data tracks */
  RB_FORMAT_AUDIO_ONLY = 0x04,     /* audio tracks only */
  RB_FORMAT_LONG_DISC = 0x01       /* capacity above 300000 blocks */
};

/* rbDiscChkCD arguments below 2. */
enum { RB_DISC_TARGET = 0, RB_DISC_SOURCE = 1 };

/* ---- Initialisation, drives and system checks ---- */
DWRECSVC_API int rbInitialize(void);
DWRECSVC_API int rbClose(void);
DWRECSVC_API int rbConGetSysSetting(uint32_t* source, int32_t* target, uint8_t* speed);
/* letters: 26 bytes; the letters ('A'..'Z') of the fixed disks in order. */
DWRECSVC_API int rbConGetAllHD(uint8_t* count, char* letters);
/* letters: 26 entries; drive letter indexes of CD-ROM drives that are not listed recorders. */
DWRECSVC_API int rbConGetAllCD(uint8_t* count, int32_t* letters);
/* ids: 26 entries (at most 26 recorders are reported). */
DWRECSVC_API int rbConGetAllCDR(uint8_t* count, int32_t* ids);
DWRECSVC_API int rbConSelSrcDrv(uint32_t drive);
DWRECSVC_API int rbConSelTarDrv(int32_t recorder);
DWRECSVC_API int rbConSelCDRSpeed(int speed);
DWRECSVC_API int rbConGetHDSpLeft(uint8_t letter, uint32_t* kilobytes);
/* product: at least 17 bytes. */
DWRECSVC_API int rbConGetCDRID(int32_t recorder, char* product);
DWRECSVC_API int rbTestSysSpeed(uint8_t letter, uint8_t* factor, uint32_t* rate);
DWRECSVC_API int rbGetDrvID(int letter, int32_t* address);
/* addresses: 26 entries. */
DWRECSVC_API int rbGetAllDrvID(int32_t* addresses);
DWRECSVC_API int rbGetVersion(int32_t* version);
DWRECSVC_API int rbGetPlatformId(int32_t* platform);
DWRECSVC_API int rbGenerateID(int32_t* id);

/* ---- Recording template, hand-over and drive control ---- */
DWRECSVC_API int rbReInitialize(void);
DWRECSVC_API int rbReSetTarTemplate(const rbTemplate* tmpl);
DWRECSVC_API int rbReGetTarTemplate(rbTemplate* tmpl);
/* need: 4 bytes 0, minutes, seconds, frames. */
DWRECSVC_API int rbReChkTimeNeed(uint8_t* need);
DWRECSVC_API int rbReChkHDSpNeed(uint32_t* kilobytes);
DWRECSVC_API int rbReClose(void);
DWRECSVC_API int rbReCloseSession(void);
DWRECSVC_API int rbBeforeRe(void);
DWRECSVC_API int rbAfterRe(void);
/* speed: 1 byte out. The int argument is kept for the interface and not used. */
DWRECSVC_API int rbGetWriteSpeed(uint8_t* speed, int unused);
DWRECSVC_API int rbSetWriteSpeed(int speed);
DWRECSVC_API int rbTestCDRReady(void);
/* action: 0 load, 1 eject. */
DWRECSVC_API int rbSetMediumLoadState(int32_t drive, uint16_t action);
/* action: 0 lock, 1 unlock. */
DWRECSVC_API int rbSetMediumLockState(int32_t recorder, uint16_t action);

/* ---- Disc inspection and audio play ---- */
DWRECSVC_API int rbDiscChkCD(uint32_t which);
DWRECSVC_API int rbDiscGetCDFormat(rbCDFormat* format);
DWRECSVC_API int rbDiscGetTrk(uint8_t track, rbTrackInfo* info);
DWRECSVC_API int rbDiscGetFirstTrk(uint8_t* track, rbTrackInfo* info);
DWRECSVC_API int rbDiscGetNextTrk(uint8_t* track, rbTrackInfo* info);
DWRECSVC_API int rbAudioPlay(uint8_t track);
DWRECSVC_API int rbAudioStop(void);
DWRECSVC_API int rbAudioPause(void);
DWRECSVC_API int rbAudioResume(void);

#ifdef __cplusplus
}
#endif

#endif /* DWRECSVC_H */
