// The one list of the drive API functions that dwdrive forwards to the command module, each
// with its parameters and the arguments passed on: the forwarding is built from it, and
// dwdrive/module_check.h checks a command module's declarations against it. Include it with
// DW_DRIVE_FUNCTION(name, parameters, arguments) defined. (cdrVerify is forwarded by hand: the
// module takes its count as 16 bits.)
// clang-format off

DW_DRIVE_FUNCTION(cdrTestUnitReady, (void), ())
DW_DRIVE_FUNCTION(cdrRezeroUnit, (void), ())
DW_DRIVE_FUNCTION(cdrResetMedium, (void), ())
DW_DRIVE_FUNCTION(cdrStartUnit, (uint32_t immediate), (immediate))
DW_DRIVE_FUNCTION(cdrStopUnit, (uint32_t immediate), (immediate))
DW_DRIVE_FUNCTION(cdrLoadDisc, (uint32_t immediate), (immediate))
DW_DRIVE_FUNCTION(cdrUnloadDisc, (uint32_t immediate), (immediate))
DW_DRIVE_FUNCTION(cdrLockUnit, (void), ())
DW_DRIVE_FUNCTION(cdrUnlockUnit, (void), ())
DW_DRIVE_FUNCTION(cdrReserveUnit, (void), ())
DW_DRIVE_FUNCTION(cdrReleaseUnit, (void), ())
DW_DRIVE_FUNCTION(cdrRecover, (uint32_t value), (value))
DW_DRIVE_FUNCTION(cdrChkEmptyBuf, (uint16_t * freeBlocks), (freeBlocks))
DW_DRIVE_FUNCTION(cdrGetUnitInfo, (_cdrUnitInfo_t * info), (info))
DW_DRIVE_FUNCTION(cdrGetRecoverPara, (uint8_t * retryCount, uint8_t* flags), (retryCount, flags))
DW_DRIVE_FUNCTION(cdrSetRecoverPara, (uint32_t retryCount, uint32_t flags), (retryCount, flags))
DW_DRIVE_FUNCTION(cdrGetAudioPara, (_cdrAudioPara_t * para), (para))
DW_DRIVE_FUNCTION(cdrSetAudioPara, (const _cdrAudioPara_t* para), (para))
DW_DRIVE_FUNCTION(cdrGetSpeed, (uint8_t * speed, uint8_t* maximum), (speed, maximum))
DW_DRIVE_FUNCTION(cdrSetWrSp, (uint32_t speed), (speed))
DW_DRIVE_FUNCTION(cdrSetRdSp, (uint32_t speed), (speed))
DW_DRIVE_FUNCTION(cdrSetTestMode, (uint32_t on), (on))
DW_DRIVE_FUNCTION(cdrFormatTrk, (uint32_t a, uint32_t b, uint32_t c, uint32_t d), (a, b, c, d))
DW_DRIVE_FUNCTION(cdrReadOPC, (uint32_t a, uint32_t b, uint32_t c, uint8_t* out), (a, b, c, out))
DW_DRIVE_FUNCTION(cdrSetOPC, (uint32_t a, uint32_t b, uint32_t c), (a, b, c))
DW_DRIVE_FUNCTION(cdrSetSubHeader, (uint32_t a, uint32_t b, uint32_t c, const uint8_t* header),
           (a, b, c, header))
DW_DRIVE_FUNCTION(cdrGetSubHeader, (uint32_t a, uint32_t b, uint32_t c, uint8_t* header),
           (a, b, c, header))
DW_DRIVE_FUNCTION(cdrSetCatalog, (uint32_t a, const uint8_t* catalog), (a, catalog))
DW_DRIVE_FUNCTION(cdrGetCatalog, (uint8_t * catalog), (catalog))

DW_DRIVE_FUNCTION(cdrGetLastError, (uint8_t * senseKey, uint8_t* asc), (senseKey, asc))
DW_DRIVE_FUNCTION(cdrGetVersion, (uint32_t * version), (version))

DW_DRIVE_FUNCTION(cdrGetMedium, (_cdrMedium_t * medium), (medium))
DW_DRIVE_FUNCTION(cdrGetCapacity, (uint32_t * capacity, uint32_t* second), (capacity, second))
DW_DRIVE_FUNCTION(cdrGetTOC, (uint8_t * firstTrack, uint8_t* lastTrack, _cdrTocEntry_t* entries),
           (firstTrack, lastTrack, entries))
DW_DRIVE_FUNCTION(cdrGetTOCSession,
           (uint32_t session, uint8_t* lastSession, uint8_t* sessionCount, uint8_t* firstTrack,
            uint8_t* start),
           (session, lastSession, sessionCount, firstTrack, start))
DW_DRIVE_FUNCTION(cdrGetTOCLastSession,
           (uint8_t * firstSession, uint8_t* lastSession, _cdrLastSession_t* last),
           (firstSession, lastSession, last))
DW_DRIVE_FUNCTION(cdrGetTrackInformation, (_cdrTrackInfo_t * info), (info))
DW_DRIVE_FUNCTION(cdrGetFirstWritableAddr, (uint32_t track, uint32_t a, uint32_t b, uint8_t* address),
           (track, a, b, address))
DW_DRIVE_FUNCTION(cdrGetPma, (uint32_t track, uint8_t* first, uint8_t* second, _cdrPmaEntry_t* entries),
           (track, first, second, entries))
DW_DRIVE_FUNCTION(cdrGetSubChannel, (uint32_t track, _cdrSubChannel_t* sub), (track, sub))

DW_DRIVE_FUNCTION(cdrSetReadPara, (uint32_t speed, uint32_t type, uint32_t blockSize),
           (speed, type, blockSize))
DW_DRIVE_FUNCTION(cdrGetReadPara, (uint8_t * speed, uint8_t* type, uint32_t* blockSize),
           (speed, type, blockSize))
DW_DRIVE_FUNCTION(cdrRead, (uint32_t ignored, uint32_t lba, uint32_t count, void* buffer),
           (ignored, lba, count, buffer))
DW_DRIVE_FUNCTION(cdrReadCDDA, (uint32_t lba, uint32_t count, void* buffer), (lba, count, buffer))
DW_DRIVE_FUNCTION(cdrReadCDDAMsf, (const uint8_t* startMsf, const uint8_t* endMsf, void* buffer),
           (startMsf, endMsf, buffer))
DW_DRIVE_FUNCTION(cdrSeek, (uint32_t lba), (lba))
DW_DRIVE_FUNCTION(cdrReadBuffer, (uint32_t offset, uint32_t length, void* buffer),
           (offset, length, buffer))
DW_DRIVE_FUNCTION(cdrPlay, (uint32_t lba, uint32_t length), (lba, length))
DW_DRIVE_FUNCTION(cdrPlayMsf, (const uint8_t* startMsf, const uint8_t* endMsf), (startMsf, endMsf))
DW_DRIVE_FUNCTION(cdrPlayRelativeTrack, (uint32_t track, uint32_t relativeLba, uint32_t length),
           (track, relativeLba, length))
DW_DRIVE_FUNCTION(cdrPause, (void), ())
DW_DRIVE_FUNCTION(cdrResume, (void), ())

DW_DRIVE_FUNCTION(cdrSetWritePara, (const _cdrWritePara_t* para), (para))
DW_DRIVE_FUNCTION(cdrGetWritePara, (_cdrWritePara_t * para), (para))
DW_DRIVE_FUNCTION(cdrWrite, (uint32_t ignored, uint32_t count, uint32_t address, const void* buffer),
           (ignored, count, address, buffer))
DW_DRIVE_FUNCTION(cdrWriteTrack, (uint32_t a, uint32_t b, uint32_t c, uint32_t count, const void* buffer),
           (a, b, c, count, buffer))
DW_DRIVE_FUNCTION(cdrSyncCache, (void), ())
DW_DRIVE_FUNCTION(cdrFinishTrk, (void), ())
DW_DRIVE_FUNCTION(cdrCloseSession, (uint32_t leaveOpen, uint32_t ignored), (leaveOpen, ignored))
DW_DRIVE_FUNCTION(cdrReserveTrack, (uint32_t length, uint8_t* track), (length, track))
DW_DRIVE_FUNCTION(cdrWriteDAO, (uint32_t discFormat, uint32_t length, const void* cueSheet),
           (discFormat, length, cueSheet))
DW_DRIVE_FUNCTION(cdrSetDAOPara, (uint32_t blockSize, uint32_t idle), (blockSize, idle))
DW_DRIVE_FUNCTION(cdrWriteBuffer, (uint32_t offset, uint32_t length, const void* buffer),
           (offset, length, buffer))
DW_DRIVE_FUNCTION(cdrBlank, (uint32_t mode), (mode))
DW_DRIVE_FUNCTION(cdrSetCdText, (const uint8_t* packs, uint32_t length), (packs, length))
DW_DRIVE_FUNCTION(cdrReadCdText, (uint8_t* packs, uint32_t size, uint32_t* length),
           (packs, size, length))
// clang-format on
