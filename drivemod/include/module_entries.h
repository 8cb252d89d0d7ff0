/* The entry points of a drive command module (KX710032.so for model 1, DWMMC32.so for MMC
 * drives). dwdrive loads the module of the selected drive's model, calls cdrSelDrive once and
 * forwards every cdr function of the drive API to the entry of the same name with a leading
 * underscore. The arguments, records and result codes are those of dwdrive.h. */
#pragma once

#include <stdint.h>

#include "dwdrive.h"

/* Declares one set of C entry points for a drive module and keeps their names visible even when
   the rest of the library is built with hidden symbols. An entry returns its result code and hands
   data back through pointers. cdrSelDrive has to come first: in the MMC module the disc and
   CD-TEXT entries answer CDR_NO_DRIVE until a drive is selected. The error entries share one
   stored sense, which decides what a later error query reports. */
#define DWMODULE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Command frame and errors. */
DWMODULE_API uint32_t cdrSelDrive(uint8_t hostAdapter, uint8_t target, uint8_t lun);
/* Sends no command in the MMC module: it maps the sense already stored to a result code, and
   latches it for _cdrGetLastError. */
DWMODULE_API uint32_t Match_Error(void);
/* Asks the drive for fresh sense in the MMC module, stores it and finishes through Match_Error, so
   the returned code and the stored sense agree. */
DWMODULE_API uint32_t GetError(void);
/* In the MMC module either pointer may be null when the caller wants only the other value. */
DWMODULE_API uint32_t _cdrGetLastError(uint8_t* senseKey, uint8_t* asc);
/* Needs no selected drive in the MMC module. */
DWMODULE_API uint32_t _cdrGetVersion(uint32_t* version);

/* Unit control and mode parameters. */
DWMODULE_API uint32_t _cdrTestUnitReady(void);
DWMODULE_API uint32_t _cdrRezeroUnit(void);
DWMODULE_API uint32_t _cdrResetMedium(void);
DWMODULE_API uint32_t _cdrStartUnit(uint32_t immediate);
DWMODULE_API uint32_t _cdrStopUnit(uint32_t immediate);
DWMODULE_API uint32_t _cdrLoadDisc(uint32_t immediate);
DWMODULE_API uint32_t _cdrUnloadDisc(uint32_t immediate);
DWMODULE_API uint32_t _cdrLockUnit(void);
DWMODULE_API uint32_t _cdrUnlockUnit(void);
DWMODULE_API uint32_t _cdrReserveUnit(void);
DWMODULE_API uint32_t _cdrReleaseUnit(void);
DWMODULE_API uint32_t _cdrRecover(uint32_t value);
/* The count is 16 bits wide, so no more than 65535 free blocks can be reported. */
DWMODULE_API uint32_t _cdrChkEmptyBuf(uint16_t* freeBlocks);
DWMODULE_API uint32_t _cdrGetUnitInfo(_cdrUnitInfo_t* info);
DWMODULE_API uint32_t _cdrGetRecoverPara(uint8_t* retryCount, uint8_t* flags);
DWMODULE_API uint32_t _cdrSetRecoverPara(uint32_t retryCount, uint32_t flags);
DWMODULE_API uint32_t _cdrGetAudioPara(_cdrAudioPara_t* para);
DWMODULE_API uint32_t _cdrSetAudioPara(const _cdrAudioPara_t* para);
DWMODULE_API uint32_t _cdrGetSpeed(uint8_t* speed, uint8_t* maximum);
DWMODULE_API uint32_t _cdrSetWrSp(uint32_t speed);
DWMODULE_API uint32_t _cdrSetRdSp(uint32_t speed);
DWMODULE_API uint32_t _cdrSetTestMode(uint32_t on);
DWMODULE_API uint32_t _cdrFormatTrk(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
DWMODULE_API uint32_t _cdrReadOPC(uint32_t a, uint32_t b, uint32_t c, uint8_t* out);
DWMODULE_API uint32_t _cdrSetOPC(uint32_t a, uint32_t b, uint32_t c);
DWMODULE_API uint32_t _cdrSetSubHeader(uint32_t a, uint32_t b, uint32_t c, const uint8_t* header);
DWMODULE_API uint32_t _cdrGetSubHeader(uint32_t a, uint32_t b, uint32_t c, uint8_t* header);
DWMODULE_API uint32_t _cdrSetCatalog(uint32_t a, const uint8_t* catalog);
DWMODULE_API uint32_t _cdrGetCatalog(uint8_t* catalog);

/* Disc and track information. */
DWMODULE_API uint32_t _cdrGetMedium(_cdrMedium_t* medium);
/* The MMC module gives two kinds of answer. For an appendable disc, capacity is the disc's size
   and second is 255; otherwise they are the last block's address and the block length from READ
   CAPACITY. */
DWMODULE_API uint32_t _cdrGetCapacity(uint32_t* capacity, uint32_t* second);
/* The MMC module stores track t at entries[t - 1] and accepts last tracks up to 99, so an array of
   99 entries is enough for any disc. */
DWMODULE_API uint32_t _cdrGetTOC(uint8_t* firstTrack, uint8_t* lastTrack, _cdrTocEntry_t* entries);
/* In the MMC module sessionCount is one more than lastSession while the disc can still be appended
   to. If no track belongs to the session, firstTrack becomes 0xFF and start is left alone, yet the
   result is CDR_OK, so test firstTrack before using start. */
DWMODULE_API uint32_t _cdrGetTOCSession(uint32_t session, uint8_t* lastSession,
                                        uint8_t* sessionCount, uint8_t* firstTrack, uint8_t* start);
/* The MMC module checks that the track number is 1 to 99 before it writes any output, so on
   failure the caller's values are unchanged. */
DWMODULE_API uint32_t _cdrGetTOCLastSession(uint8_t* firstSession, uint8_t* lastSession,
                                            _cdrLastSession_t* last);
DWMODULE_API uint32_t _cdrGetTrackInformation(_cdrTrackInfo_t* info);
DWMODULE_API uint32_t _cdrGetFirstWritableAddr(uint32_t track, uint32_t a, uint32_t b,
                                               uint8_t* address);
DWMODULE_API uint32_t _cdrGetPma(uint32_t track, uint8_t* first, uint8_t* second,
                                 _cdrPmaEntry_t* entries);
DWMODULE_API uint32_t _cdrGetSubChannel(uint32_t track, _cdrSubChannel_t* sub);

/* Reading and audio play. */
DWMODULE_API uint32_t _cdrSetReadPara(uint32_t speed, uint32_t type, uint32_t blockSize);
DWMODULE_API uint32_t _cdrGetReadPara(uint8_t* speed, uint8_t* type, uint32_t* blockSize);
DWMODULE_API uint32_t _cdrRead(uint32_t ignored, uint32_t lba, uint32_t count, void* buffer);
DWMODULE_API uint32_t _cdrReadCDDA(uint32_t lba, uint32_t count, void* buffer);
DWMODULE_API uint32_t _cdrReadCDDAMsf(const uint8_t* startMsf, const uint8_t* endMsf, void* buffer);
DWMODULE_API uint32_t _cdrSeek(uint32_t lba);
/* The count is 16 bits here but 32 bits in _cdrRead, so a longer range has to be split by the
   caller. */
DWMODULE_API uint32_t _cdrVerify(uint32_t lba, uint16_t count);
DWMODULE_API uint32_t _cdrReadBuffer(uint32_t offset, uint32_t length, void* buffer);
DWMODULE_API uint32_t _cdrPlay(uint32_t lba, uint32_t length);
DWMODULE_API uint32_t _cdrPlayMsf(const uint8_t* startMsf, const uint8_t* endMsf);
DWMODULE_API uint32_t _cdrPlayRelativeTrack(uint32_t track, uint32_t relativeLba, uint32_t length);
DWMODULE_API uint32_t _cdrPause(void);
DWMODULE_API uint32_t _cdrResume(void);

/* Writing. */
DWMODULE_API uint32_t _cdrSetWritePara(const _cdrWritePara_t* para);
DWMODULE_API uint32_t _cdrGetWritePara(_cdrWritePara_t* para);
/* The count comes before the address, the reverse of _cdrRead. Both are uint32_t, so the compiler
   does not notice swapped arguments. */
DWMODULE_API uint32_t _cdrWrite(uint32_t ignored, uint32_t count, uint32_t address,
                                const void* buffer);
DWMODULE_API uint32_t _cdrWriteTrack(uint32_t a, uint32_t b, uint32_t c, uint32_t count,
                                     const void* buffer);
DWMODULE_API uint32_t _cdrSyncCache(void);
DWMODULE_API uint32_t _cdrFinishTrk(void);
DWMODULE_API uint32_t _cdrCloseSession(uint32_t leaveOpen, uint32_t ignored);
DWMODULE_API uint32_t _cdrReserveTrack(uint32_t length, uint8_t* track);
DWMODULE_API uint32_t _cdrWriteDAO(uint32_t discFormat, uint32_t length, const void* cueSheet);
DWMODULE_API uint32_t _cdrSetDAOPara(uint32_t blockSize, uint32_t idle);
DWMODULE_API uint32_t _cdrWriteBuffer(uint32_t offset, uint32_t length, const void* buffer);

/* Blanking a rewritable disc (CDR_BLANK_*); model 1 answers CDR_NOT_SUPPORTED. */
DWMODULE_API uint32_t _cdrBlank(uint32_t mode);
/* CD-TEXT of the next disc-at-once lead-in, and the disc's (READ TOC format 5); model 1 answers
 * CDR_NOT_SUPPORTED. */
DWMODULE_API uint32_t _cdrSetCdText(const uint8_t* packs, uint32_t length);
/* In the MMC module length receives the bytes the disc has, which can exceed size; the copy stops
   at size. A null packs only asks for the length, and a disc without CD-TEXT gives length 0 with
   CDR_OK. */
DWMODULE_API uint32_t _cdrReadCdText(uint8_t* packs, uint32_t size, uint32_t* length);

#ifdef __cplusplus
}
#endif
