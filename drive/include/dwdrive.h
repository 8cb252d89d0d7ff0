/* The drive API of Discwright: recorder discovery and selection (ctrl*), the drive commands
 * (cdr*) that dwdrive forwards to the command module of the selected recorder's model, and the
 * records those commands fill.
 *
 * Every function returns a result code from dwdrive_codes.h (0 is success). Records belong to
 * the caller; they are byte-packed and their layout is part of the interface. Addresses given
 * as 4-byte arrays are big-endian block numbers exactly as the drive sends them.
 *
 * Drive identifier: bits 31-24 host adapter, 23-16 target id, 15-8 logical unit, 7-0 0xFF. */
#pragma once

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <assert.h>
#endif

#include "dwdrive/export.h"
#include "dwdrive_codes.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* One recorder found by ctrlGetCdrID. */
typedef struct _cdrDriveEntry_t {
  uint32_t dwDriveId;    /* drive identifier, host integer */
  char strProductId[16]; /* INQUIRY bytes 16-31, space padded, not NUL-terminated */
} _cdrDriveEntry_t;

/* Unit information, filled by cdrGetUnitInfo (all 47 bytes cleared first). */
typedef struct _cdrUnitInfo_t {
  uint8_t bDeviceType;  /* INQUIRY byte 0, low five bits */
  uint16_t wBufferSize; /* drive buffer in KiB, little-endian: (free 2352-byte blocks * 147) >> 6 */
  char strVendorId[8];  /* INQUIRY bytes 8-15 */
  char strProductId[16];       /* INQUIRY bytes 16-31 */
  char strRevision[4];         /* INQUIRY bytes 32-35 */
  uint8_t bVendorSpecific[15]; /* INQUIRY bytes 36-50 */
  uint8_t bZero;               /* always 0 */
} _cdrUnitInfo_t;

/* Audio output settings (mode page 0x0E). */
typedef struct _cdrAudioPara_t {
  uint8_t bUnused[2];    /* not used by model 1 */
  uint8_t bPort0Channel; /* output port 0 channel selection, low four bits */
  uint8_t bPort0Volume;
  uint8_t bPort1Channel; /* output port 1 channel selection, low four bits */
  uint8_t bPort1Volume;
} _cdrAudioPara_t;

/* Kind and state of the inserted medium, filled by cdrGetMedium (preset to 0xFF). */
typedef struct _cdrMedium_t {
  uint8_t bDiscType;     /* 0x00 CD-DA or CD-ROM, 0x10 CD-I, 0x20 CD-ROM XA, 0xFF none */
  uint8_t bNotCdr;       /* 1: the disc is no writable CD-R */
  uint8_t bDiscSize;     /* 1 120 mm, 0 80 mm, 0xFF unknown */
  uint8_t bAppendable;   /* 1: another session can be written */
  uint8_t bMultiSession; /* 1: multi-session disc */
  uint8_t bDataKind;  /* 0 none/audio only, 1 CD-ROM, 2 CD-ROM XA, 3 CD-I, 4 CD-ROM XA with audio */
  uint8_t bAudioKind; /* 0 no audio tracks, 1 audio and data, 2 audio only */
} _cdrMedium_t;

/* One table of contents entry; cdrGetTOC writes track t at index t - 1. */
typedef struct _cdrTocEntry_t {
  uint8_t bControl;  /* control nibble (low four bits of ADR/control) */
  uint8_t bTrack;    /* track number */
  uint8_t bStart[4]; /* start block, big-endian */
} _cdrTocEntry_t;

/* Track information; the caller sets bTrack, cdrGetTrackInformation fills the rest. */
typedef struct _cdrTrackInfo_t {
  uint8_t bTrack;          /* input: track number */
  uint8_t bTrackCount;     /* number of tracks recorded on the disc */
  uint8_t bStart[4];       /* start block, big-endian (next unwritten track: next writable + 150) */
  uint32_t dwLength;       /* length in blocks, host order */
  uint8_t bCopyProhibited; /* 1 when the copy-permitted control bit is clear */
  uint8_t bTrackKind;      /* 0 audio, 1 audio with pre-emphasis, 2 data uninterrupted,
                              3 data incremental, 0xFF four-channel audio */
  uint8_t bRecordingState; /* 0 to 4 */
  uint8_t bDataMode;       /* 0 Mode 2, 1 Mode 1, 2 Mode 2 Form 1, 3 Mode 2 Form 2, 4 audio */
  uint32_t dwSecondAddress; /* host order; for the next unwritten track: remaining blocks */
  uint8_t bTrackStatus;     /* 0 to 3 */
  uint32_t dwReserved;      /* always 255 */
} _cdrTrackInfo_t;

/* One decoded program memory area entry (binary, from BCD); entries lie 12 bytes apart and
 * cdrGetPma writes at most 99 of them. */
typedef struct _cdrPmaEntry_t {
  uint8_t bAdrControl;
  uint8_t bTrack;
  uint8_t bPoint;
  uint8_t bMin;
  uint8_t bSec;
  uint8_t bFrame;
  uint8_t bZero;
  uint8_t bPMin;
  uint8_t bPSec;
  uint8_t bPFrame;
  uint8_t bUntouched[2]; /* not written */
} _cdrPmaEntry_t;

/* Sub-channel state, filled by cdrGetSubChannel (cleared first). */
typedef struct _cdrSubChannel_t {
  uint8_t bAudioStatus; /* 0, or 0x11 to 0x15 */
  uint8_t bAdr;         /* ADR of the ISRC answer */
  uint8_t bControl;     /* control of the ISRC answer */
  uint8_t bAbsolute[4]; /* absolute position as sent by the drive */
  uint8_t bRelative[4]; /* relative position as sent by the drive */
  uint8_t bCatalog[15]; /* media catalog answer bytes 12-26 */
  uint8_t bIsrc[15];    /* ISRC answer bytes 12-26 */
  uint8_t bDiscFormat;  /* page 0x24 byte 2 */
  uint8_t bZero[8];
} _cdrSubChannel_t;

/* First track of the last session, filled by cdrGetTOCLastSession. */
typedef struct _cdrLastSession_t {
  uint8_t bControl;  /* control nibble of that track */
  uint8_t bTrack;    /* its track number */
  uint8_t bStart[4]; /* its start block, big-endian */
} _cdrLastSession_t;

/* Write parameters of the next track (cdrSetWritePara) or as the drive has them
 * (cdrGetWritePara, all bytes preset to 0xFF). */
typedef struct _cdrWritePara_t {
  uint8_t bFormat;         /* get: page 0x24 byte 6, low seven bits; set: not used */
  uint8_t bTrack;          /* track number; 0 = the next track reported by the drive */
  uint8_t bType;           /* 0 Mode 2, 1 Mode 1, 2 Mode 2 Form 1, 3 Mode 2 Form 2, 4 audio */
  uint32_t dwBlockLength;  /* 2336, 2048, 2056, 2332 or 2352 for types 0 to 4, host order */
  uint8_t bCopyProhibited; /* non-zero clears the copy-permitted control bit */
  uint8_t bPreEmphasis;    /* audio only: non-zero sets the pre-emphasis bit */
  uint8_t bEngine[3];      /* filled by the engine by type, not read by model 1 */
  uint8_t bVendor[7];      /* get: page 0x22 bytes 5-11, non-printable bytes as '0' */
  uint8_t bZero;
} _cdrWritePara_t;

#pragma pack(pop)

static_assert(sizeof(_cdrDriveEntry_t) == 20, "_cdrDriveEntry_t is 20 bytes");
static_assert(offsetof(_cdrDriveEntry_t, strProductId) == 4, "_cdrDriveEntry_t layout");
static_assert(sizeof(_cdrUnitInfo_t) == 47, "_cdrUnitInfo_t is 47 bytes");
static_assert(offsetof(_cdrUnitInfo_t, wBufferSize) == 1, "_cdrUnitInfo_t layout");
static_assert(offsetof(_cdrUnitInfo_t, strVendorId) == 3, "_cdrUnitInfo_t layout");
static_assert(offsetof(_cdrUnitInfo_t, strProductId) == 11, "_cdrUnitInfo_t layout");
static_assert(offsetof(_cdrUnitInfo_t, strRevision) == 27, "_cdrUnitInfo_t layout");
static_assert(offsetof(_cdrUnitInfo_t, bVendorSpecific) == 31, "_cdrUnitInfo_t layout");
static_assert(offsetof(_cdrUnitInfo_t, bZero) == 46, "_cdrUnitInfo_t layout");
static_assert(sizeof(_cdrAudioPara_t) == 6, "_cdrAudioPara_t is 6 bytes");
static_assert(offsetof(_cdrAudioPara_t, bPort0Channel) == 2, "_cdrAudioPara_t layout");
static_assert(offsetof(_cdrAudioPara_t, bPort1Volume) == 5, "_cdrAudioPara_t layout");
static_assert(sizeof(_cdrMedium_t) == 7, "_cdrMedium_t is 7 bytes");
static_assert(offsetof(_cdrMedium_t, bAudioKind) == 6, "_cdrMedium_t layout");
static_assert(sizeof(_cdrTocEntry_t) == 6, "_cdrTocEntry_t is 6 bytes");
static_assert(offsetof(_cdrTocEntry_t, bStart) == 2, "_cdrTocEntry_t layout");
static_assert(sizeof(_cdrTrackInfo_t) == 23, "_cdrTrackInfo_t is 23 bytes");
static_assert(offsetof(_cdrTrackInfo_t, bStart) == 2, "_cdrTrackInfo_t layout");
static_assert(offsetof(_cdrTrackInfo_t, dwLength) == 6, "_cdrTrackInfo_t layout");
static_assert(offsetof(_cdrTrackInfo_t, bCopyProhibited) == 10, "_cdrTrackInfo_t layout");
static_assert(offsetof(_cdrTrackInfo_t, bTrackKind) == 11, "_cdrTrackInfo_t layout");
static_assert(offsetof(_cdrTrackInfo_t, bRecordingState) == 12, "_cdrTrackInfo_t layout");
static_assert(offsetof(_cdrTrackInfo_t, bDataMode) == 13, "_cdrTrackInfo_t layout");
static_assert(offsetof(_cdrTrackInfo_t, dwSecondAddress) == 14, "_cdrTrackInfo_t layout");
static_assert(offsetof(_cdrTrackInfo_t, bTrackStatus) == 18, "_cdrTrackInfo_t layout");
static_assert(offsetof(_cdrTrackInfo_t, dwReserved) == 19, "_cdrTrackInfo_t layout");
static_assert(sizeof(_cdrPmaEntry_t) == 12, "_cdrPmaEntry_t stride is 12 bytes");
static_assert(offsetof(_cdrPmaEntry_t, bPFrame) == 9, "_cdrPmaEntry_t layout");
static_assert(sizeof(_cdrSubChannel_t) == 50, "_cdrSubChannel_t is 50 bytes");
static_assert(offsetof(_cdrSubChannel_t, bAbsolute) == 3, "_cdrSubChannel_t layout");
static_assert(offsetof(_cdrSubChannel_t, bRelative) == 7, "_cdrSubChannel_t layout");
static_assert(offsetof(_cdrSubChannel_t, bCatalog) == 11, "_cdrSubChannel_t layout");
static_assert(offsetof(_cdrSubChannel_t, bIsrc) == 26, "_cdrSubChannel_t layout");
static_assert(offsetof(_cdrSubChannel_t, bDiscFormat) == 41, "_cdrSubChannel_t layout");
static_assert(offsetof(_cdrSubChannel_t, bZero) == 42, "_cdrSubChannel_t layout");
static_assert(sizeof(_cdrLastSession_t) == 6, "_cdrLastSession_t is 6 bytes");
static_assert(offsetof(_cdrLastSession_t, bStart) == 2, "_cdrLastSession_t layout");
static_assert(sizeof(_cdrWritePara_t) == 20, "_cdrWritePara_t is 20 bytes");
static_assert(offsetof(_cdrWritePara_t, dwBlockLength) == 3, "_cdrWritePara_t layout");
static_assert(offsetof(_cdrWritePara_t, bCopyProhibited) == 7, "_cdrWritePara_t layout");
static_assert(offsetof(_cdrWritePara_t, bPreEmphasis) == 8, "_cdrWritePara_t layout");
static_assert(offsetof(_cdrWritePara_t, bEngine) == 9, "_cdrWritePara_t layout");
static_assert(offsetof(_cdrWritePara_t, bVendor) == 12, "_cdrWritePara_t layout");
static_assert(offsetof(_cdrWritePara_t, bZero) == 19, "_cdrWritePara_t layout");

/* Handle of the loaded command module, as given out by ctrlSelDrive. */
typedef void* CDR_MODULE;

/* ---- Adapters, discovery and selection ---- */

/* Checks the SCSI manager and marks the layer initialised (241 when already initialised). */
DWDRIVE_API uint32_t ctrlInit(void);
/* Host adapter inquiry: 16-byte manager and adapter texts, not NUL-terminated. */
DWDRIVE_API uint32_t ctrlHostInq(uint32_t hostAdapter, char* managerId, char* adapterId);
/* Scans every adapter, targets 0-6, LUN 0 for recorders: model-1 drives, and MMC drives that
 * report a CD writing feature. The list must hold 56 entries. */
DWDRIVE_API uint32_t ctrlGetCdrID(uint8_t* count, _cdrDriveEntry_t* list);
/* INQUIRY of one device: model (CDR_MODEL_*) and the 16-byte product identification. */
DWDRIVE_API uint32_t GetProductID(uint8_t hostAdapter, uint8_t target, uint8_t lun, uint8_t* model,
                                  char* productId);
/* Selects a recorder by identifier and loads its command module (fresh state every time).
 * module may be NULL. */
DWDRIVE_API uint32_t ctrlSelDrive(uint32_t driveId, CDR_MODULE* module);
/* Releases the command module and marks the layer uninitialised. */
DWDRIVE_API uint32_t ctrlClose(void);
/* The name front ends show for a drive: its vendor and product texts and its device,
 * "VENDOR PRODUCT (/dev/sr0)", or "(H:T:L)" for an emulated drive; NUL-terminated, cut to size.
 * model gets CDR_MODEL_*. Returns 0, or 244 when there is no such device. */
DWDRIVE_API uint32_t ctrlGetDriveName(uint32_t driveId, uint8_t* model, char* name, uint32_t size);
/* The drive of a device name: /dev/sr0 (or a link to it such as /dev/cdrom), /dev/sg3, or
 * "H:T:L". CD-ROM readers are found too, and may then be selected. Returns 0 or 244. */
DWDRIVE_API uint32_t ctrlFindDrive(const char* device, uint32_t* driveId);
/* One vendor command (0x44) to adapter 0, target 1; 4 bytes into buffer. */
DWDRIVE_API uint32_t ReadPort(uint8_t* buffer);

/* ---- Drive commands, forwarded to the selected recorder's command module ---- */

/* Unit control and mode parameters. */
DWDRIVE_API uint32_t cdrTestUnitReady(void);
DWDRIVE_API uint32_t cdrRezeroUnit(void);
DWDRIVE_API uint32_t cdrResetMedium(void);
DWDRIVE_API uint32_t cdrStartUnit(uint32_t immediate);
DWDRIVE_API uint32_t cdrStopUnit(uint32_t immediate);
DWDRIVE_API uint32_t cdrLoadDisc(uint32_t immediate);
DWDRIVE_API uint32_t cdrUnloadDisc(uint32_t immediate);
DWDRIVE_API uint32_t cdrLockUnit(void);
DWDRIVE_API uint32_t cdrUnlockUnit(void);
DWDRIVE_API uint32_t cdrReserveUnit(void);
DWDRIVE_API uint32_t cdrReleaseUnit(void);
DWDRIVE_API uint32_t cdrRecover(uint32_t value);
DWDRIVE_API uint32_t cdrChkEmptyBuf(uint16_t* freeBlocks);
DWDRIVE_API uint32_t cdrGetUnitInfo(_cdrUnitInfo_t* info);
DWDRIVE_API uint32_t cdrGetRecoverPara(uint8_t* retryCount, uint8_t* flags);
DWDRIVE_API uint32_t cdrSetRecoverPara(uint32_t retryCount, uint32_t flags);
DWDRIVE_API uint32_t cdrGetAudioPara(_cdrAudioPara_t* para);
DWDRIVE_API uint32_t cdrSetAudioPara(const _cdrAudioPara_t* para);
DWDRIVE_API uint32_t cdrGetSpeed(uint8_t* speed, uint8_t* maximum);
DWDRIVE_API uint32_t cdrSetWrSp(uint32_t speed);
DWDRIVE_API uint32_t cdrSetRdSp(uint32_t speed);
DWDRIVE_API uint32_t cdrSetTestMode(uint32_t on);
/* Not supported by model 1 (255); arguments are ignored. */
DWDRIVE_API uint32_t cdrFormatTrk(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
DWDRIVE_API uint32_t cdrReadOPC(uint32_t a, uint32_t b, uint32_t c, uint8_t* out);
DWDRIVE_API uint32_t cdrSetOPC(uint32_t a, uint32_t b, uint32_t c);
DWDRIVE_API uint32_t cdrSetSubHeader(uint32_t a, uint32_t b, uint32_t c, const uint8_t* header);
DWDRIVE_API uint32_t cdrGetSubHeader(uint32_t a, uint32_t b, uint32_t c, uint8_t* header);
DWDRIVE_API uint32_t cdrSetCatalog(uint32_t a, const uint8_t* catalog);
DWDRIVE_API uint32_t cdrGetCatalog(uint8_t* catalog);

/* Command frame and errors. */
DWDRIVE_API uint32_t cdrGetLastError(uint8_t* senseKey, uint8_t* asc);
DWDRIVE_API uint32_t cdrGetVersion(uint32_t* version);

/* Disc and track information. */
DWDRIVE_API uint32_t cdrGetMedium(_cdrMedium_t* medium);
DWDRIVE_API uint32_t cdrGetCapacity(uint32_t* capacity, uint32_t* second);
/* entries must hold one entry per track up to the last track number (99 at most). */
DWDRIVE_API uint32_t cdrGetTOC(uint8_t* firstTrack, uint8_t* lastTrack, _cdrTocEntry_t* entries);
DWDRIVE_API uint32_t cdrGetTOCSession(uint32_t session, uint8_t* lastSession, uint8_t* sessionCount,
                                      uint8_t* firstTrack, uint8_t* start);
DWDRIVE_API uint32_t cdrGetTOCLastSession(uint8_t* firstSession, uint8_t* lastSession,
                                          _cdrLastSession_t* last);
DWDRIVE_API uint32_t cdrGetTrackInformation(_cdrTrackInfo_t* info);
/* second and third arguments are not used by model 1; address is 4 bytes big-endian. */
DWDRIVE_API uint32_t cdrGetFirstWritableAddr(uint32_t track, uint32_t a, uint32_t b,
                                             uint8_t* address);
/* first and second get 0xFF 0xFF 0xFF; entries must hold 99 entries. */
DWDRIVE_API uint32_t cdrGetPma(uint32_t track, uint8_t* first, uint8_t* second,
                               _cdrPmaEntry_t* entries);
DWDRIVE_API uint32_t cdrGetSubChannel(uint32_t track, _cdrSubChannel_t* sub);

/* Reading and audio play. MSF arguments are 3 bytes: minutes, seconds, frames. */
DWDRIVE_API uint32_t cdrSetReadPara(uint32_t speed, uint32_t type, uint32_t blockSize);
DWDRIVE_API uint32_t cdrGetReadPara(uint8_t* speed, uint8_t* type, uint32_t* blockSize);
DWDRIVE_API uint32_t cdrRead(uint32_t ignored, uint32_t lba, uint32_t count, void* buffer);
DWDRIVE_API uint32_t cdrReadCDDA(uint32_t lba, uint32_t count, void* buffer);
DWDRIVE_API uint32_t cdrReadCDDAMsf(const uint8_t* startMsf, const uint8_t* endMsf, void* buffer);
DWDRIVE_API uint32_t cdrSeek(uint32_t lba);
/* count is passed on to the module as a 16-bit value. */
DWDRIVE_API uint32_t cdrVerify(uint32_t lba, uint32_t count);
DWDRIVE_API uint32_t cdrReadBuffer(uint32_t offset, uint32_t length, void* buffer);
DWDRIVE_API uint32_t cdrPlay(uint32_t lba, uint32_t length);
DWDRIVE_API uint32_t cdrPlayMsf(const uint8_t* startMsf, const uint8_t* endMsf);
DWDRIVE_API uint32_t cdrPlayRelativeTrack(uint32_t track, uint32_t relativeLba, uint32_t length);
DWDRIVE_API uint32_t cdrPause(void);
DWDRIVE_API uint32_t cdrResume(void);

/* Writing. */
DWDRIVE_API uint32_t cdrSetWritePara(const _cdrWritePara_t* para);
DWDRIVE_API uint32_t cdrGetWritePara(_cdrWritePara_t* para);
/* Asynchronous: buffer must stay untouched until the next write, sync or write-parameter call.
 * A failure of this write is reported by that next call. */
DWDRIVE_API uint32_t cdrWrite(uint32_t ignored, uint32_t count, uint32_t address,
                              const void* buffer);
DWDRIVE_API uint32_t cdrWriteTrack(uint32_t a, uint32_t b, uint32_t c, uint32_t count,
                                   const void* buffer);
DWDRIVE_API uint32_t cdrSyncCache(void);
DWDRIVE_API uint32_t cdrFinishTrk(void);
DWDRIVE_API uint32_t cdrCloseSession(uint32_t leaveOpen, uint32_t ignored);
DWDRIVE_API uint32_t cdrReserveTrack(uint32_t length, uint8_t* track);
DWDRIVE_API uint32_t cdrWriteDAO(uint32_t discFormat, uint32_t length, const void* cueSheet);
DWDRIVE_API uint32_t cdrSetDAOPara(uint32_t blockSize, uint32_t idle);
DWDRIVE_API uint32_t cdrWriteBuffer(uint32_t offset, uint32_t length, const void* buffer);
/* Blanks a rewritable disc (mode CDR_BLANK_*); waits until the drive is done. Model 1 answers
 * CDR_NOT_SUPPORTED; a write-once disc gives CDR_ILLEGAL_TRACK_MODE. */
DWDRIVE_API uint32_t cdrBlank(uint32_t mode);
/* CD-TEXT for the lead-in of the next cdrWriteDAO: length bytes of 18-byte packs (with their
 * CRC), which the module writes, repeated, through the whole lead-in; length 0 clears them.
 * Also tells the engine what the recorder can write: model 1 answers CDR_NOT_SUPPORTED (it
 * writes no CD-TEXT, pre-gaps other than its own, index points, ISRC or catalogue number). */
DWDRIVE_API uint32_t cdrSetCdText(const uint8_t* packs, uint32_t length);
/* The CD-TEXT packs of the disc's lead-in (READ TOC format 5), without the 4-byte header: at
 * most size bytes, *length gets how many there are (0: the disc has none). Model 1 answers
 * CDR_NOT_SUPPORTED. */
DWDRIVE_API uint32_t cdrReadCdText(uint8_t* packs, uint32_t size, uint32_t* length);

#ifdef __cplusplus
}
#endif
