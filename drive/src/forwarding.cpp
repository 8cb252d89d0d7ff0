// The drive API: every cdr function looks up the entry of its own name with a leading
// underscore in the loaded command module at every call (nothing is cached) and passes its
// arguments on unchanged. Without a module, or without that entry, it returns 244.
#include "dwdrive.h"
#include "layer_state.h"

using dwdrive::ModuleEntry;

// The module entry has the same signature as the drive API function.
#define DW_FORWARD(name, params, args)                                      \
  uint32_t name params {                                                    \
    auto entry = reinterpret_cast<decltype(&name)>(ModuleEntry("_" #name)); \
    return entry ? entry args : uint32_t{CDR_NO_DRIVE};                     \
  }

extern "C" {

DW_FORWARD(cdrTestUnitReady, (void), ())
DW_FORWARD(cdrRezeroUnit, (void), ())
DW_FORWARD(cdrResetMedium, (void), ())
DW_FORWARD(cdrStartUnit, (uint32_t immediate), (immediate))
DW_FORWARD(cdrStopUnit, (uint32_t immediate), (immediate))
DW_FORWARD(cdrLoadDisc, (uint32_t immediate), (immediate))
DW_FORWARD(cdrUnloadDisc, (uint32_t immediate), (immediate))
DW_FORWARD(cdrLockUnit, (void), ())
DW_FORWARD(cdrUnlockUnit, (void), ())
DW_FORWARD(cdrReserveUnit, (void), ())
DW_FORWARD(cdrReleaseUnit, (void), ())
DW_FORWARD(cdrRecover, (uint32_t value), (value))
DW_FORWARD(cdrChkEmptyBuf, (uint16_t * freeBlocks), (freeBlocks))
DW_FORWARD(cdrGetUnitInfo, (_cdrUnitInfo_t * info), (info))
DW_FORWARD(cdrGetRecoverPara, (uint8_t * retryCount, uint8_t* flags), (retryCount, flags))
DW_FORWARD(cdrSetRecoverPara, (uint32_t retryCount, uint32_t flags), (retryCount, flags))
DW_FORWARD(cdrGetAudioPara, (_cdrAudioPara_t * para), (para))
DW_FORWARD(cdrSetAudioPara, (const _cdrAudioPara_t* para), (para))
DW_FORWARD(cdrGetSpeed, (uint8_t * speed, uint8_t* maximum), (speed, maximum))
DW_FORWARD(cdrSetWrSp, (uint32_t speed), (speed))
DW_FORWARD(cdrSetRdSp, (uint32_t speed), (speed))
DW_FORWARD(cdrSetTestMode, (uint32_t on), (on))
DW_FORWARD(cdrFormatTrk, (uint32_t a, uint32_t b, uint32_t c, uint32_t d), (a, b, c, d))
DW_FORWARD(cdrReadOPC, (uint32_t a, uint32_t b, uint32_t c, uint8_t* out), (a, b, c, out))
DW_FORWARD(cdrSetOPC, (uint32_t a, uint32_t b, uint32_t c), (a, b, c))
DW_FORWARD(cdrSetSubHeader, (uint32_t a, uint32_t b, uint32_t c, const uint8_t* header),
           (a, b, c, header))
DW_FORWARD(cdrGetSubHeader, (uint32_t a, uint32_t b, uint32_t c, uint8_t* header),
           (a, b, c, header))
DW_FORWARD(cdrSetCatalog, (uint32_t a, const uint8_t* catalog), (a, catalog))
DW_FORWARD(cdrGetCatalog, (uint8_t * catalog), (catalog))

DW_FORWARD(cdrGetLastError, (uint8_t * senseKey, uint8_t* asc), (senseKey, asc))
DW_FORWARD(cdrGetVersion, (uint32_t * version), (version))

DW_FORWARD(cdrGetMedium, (_cdrMedium_t * medium), (medium))
DW_FORWARD(cdrGetCapacity, (uint32_t * capacity, uint32_t* second), (capacity, second))
DW_FORWARD(cdrGetTOC, (uint8_t * firstTrack, uint8_t* lastTrack, _cdrTocEntry_t* entries),
           (firstTrack, lastTrack, entries))
DW_FORWARD(cdrGetTOCSession,
           (uint32_t session, uint8_t* lastSession, uint8_t* sessionCount, uint8_t* firstTrack,
            uint8_t* start),
           (session, lastSession, sessionCount, firstTrack, start))
DW_FORWARD(cdrGetTOCLastSession,
           (uint8_t * firstSession, uint8_t* lastSession, _cdrLastSession_t* last),
           (firstSession, lastSession, last))
DW_FORWARD(cdrGetTrackInformation, (_cdrTrackInfo_t * info), (info))
DW_FORWARD(cdrGetFirstWritableAddr, (uint32_t track, uint32_t a, uint32_t b, uint8_t* address),
           (track, a, b, address))
DW_FORWARD(cdrGetPma, (uint32_t track, uint8_t* first, uint8_t* second, _cdrPmaEntry_t* entries),
           (track, first, second, entries))
DW_FORWARD(cdrGetSubChannel, (uint32_t track, _cdrSubChannel_t* sub), (track, sub))

DW_FORWARD(cdrSetReadPara, (uint32_t speed, uint32_t type, uint32_t blockSize),
           (speed, type, blockSize))
DW_FORWARD(cdrGetReadPara, (uint8_t * speed, uint8_t* type, uint32_t* blockSize),
           (speed, type, blockSize))
DW_FORWARD(cdrRead, (uint32_t ignored, uint32_t lba, uint32_t count, void* buffer),
           (ignored, lba, count, buffer))
DW_FORWARD(cdrReadCDDA, (uint32_t lba, uint32_t count, void* buffer), (lba, count, buffer))
DW_FORWARD(cdrReadCDDAMsf, (const uint8_t* startMsf, const uint8_t* endMsf, void* buffer),
           (startMsf, endMsf, buffer))
DW_FORWARD(cdrSeek, (uint32_t lba), (lba))
DW_FORWARD(cdrReadBuffer, (uint32_t offset, uint32_t length, void* buffer),
           (offset, length, buffer))
DW_FORWARD(cdrPlay, (uint32_t lba, uint32_t length), (lba, length))
DW_FORWARD(cdrPlayMsf, (const uint8_t* startMsf, const uint8_t* endMsf), (startMsf, endMsf))
DW_FORWARD(cdrPlayRelativeTrack, (uint32_t track, uint32_t relativeLba, uint32_t length),
           (track, relativeLba, length))
DW_FORWARD(cdrPause, (void), ())
DW_FORWARD(cdrResume, (void), ())

DW_FORWARD(cdrSetWritePara, (const _cdrWritePara_t* para), (para))
DW_FORWARD(cdrGetWritePara, (_cdrWritePara_t * para), (para))
DW_FORWARD(cdrWrite, (uint32_t ignored, uint32_t count, uint32_t address, const void* buffer),
           (ignored, count, address, buffer))
DW_FORWARD(cdrWriteTrack, (uint32_t a, uint32_t b, uint32_t c, uint32_t count, const void* buffer),
           (a, b, c, count, buffer))
DW_FORWARD(cdrSyncCache, (void), ())
DW_FORWARD(cdrFinishTrk, (void), ())
DW_FORWARD(cdrCloseSession, (uint32_t leaveOpen, uint32_t ignored), (leaveOpen, ignored))
DW_FORWARD(cdrReserveTrack, (uint32_t length, uint8_t* track), (length, track))
DW_FORWARD(cdrWriteDAO, (uint32_t discFormat, uint32_t length, const void* cueSheet),
           (discFormat, length, cueSheet))
DW_FORWARD(cdrSetDAOPara, (uint32_t blockSize, uint32_t idle), (blockSize, idle))
DW_FORWARD(cdrWriteBuffer, (uint32_t offset, uint32_t length, const void* buffer),
           (offset, length, buffer))
DW_FORWARD(cdrBlank, (uint32_t mode), (mode))

// The module takes the block count of a verify as a 16-bit value.
uint32_t cdrVerify(uint32_t lba, uint32_t count) {
  using VerifyEntry = uint32_t (*)(uint32_t, uint16_t);
  auto entry = reinterpret_cast<VerifyEntry>(ModuleEntry("_cdrVerify"));
  return entry ? entry(lba, static_cast<uint16_t>(count)) : uint32_t{CDR_NO_DRIVE};
}

}  // extern "C"

#undef DW_FORWARD
