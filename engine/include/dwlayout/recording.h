#pragma once
#include "dwlayout/export.h"

// Drive readiness helpers (recording/readiness.cpp)
#include <cstdint>

// Waits until the recorder is ready: up to 16 attempts one second apart. 0 ready, 102 no
// medium (at once), 100 not ready after all attempts.
DWLAYOUT_API int vcdrTestUnitReady(void);
// Waits until the seconds value of the local time has changed n times.
DWLAYOUT_API void _DelaySec(unsigned char n);
// The last drive error as sense key << 8 | additional sense code.
DWLAYOUT_API uint32_t GetCDRError(void);

// Recording: track-at-once and disc-at-once (recording/burn_common.cpp, track_at_once.cpp,
// disc_at_once.cpp)
class CDC;
class CEdit;
class CProgressCtrl;

// Test modes (argument testMode of zezBurnIt).
enum : unsigned char {
  ZEZ_TEST_OFF = 0,    // a real recording
  ZEZ_TEST_FULL = 1,   // the whole recording with the recorder's test-write switch on
  ZEZ_TEST_QUICK = 2,  // at most 100 batches per track, measuring whether the computer keeps up
};

// Write options of the Write CD-R dialog (argument writeOption of zezBurnIt).
enum : int {
  ZEZ_WRITE_QUICK_TEST = 0,
  ZEZ_WRITE_FULL_TEST = 1,
  ZEZ_WRITE_ONLY = 2,
  ZEZ_WRITE_AFTER_FULL_TEST = 3,   // test pass (test mode 1), then a writing pass (test mode 0)
  ZEZ_WRITE_AFTER_QUICK_TEST = 4,  // test pass (test mode 2), then a writing pass (test mode 0)
};

// Records the layout on the medium in the selected recorder, track-at-once or (discAtOnce
// non-zero) disc-at-once. dc is kept, never drawn on, and may be null. errorDetails (may be
// null) gets GetCDRError() of a failing track or close, else 0. endBlock is the volume space
// size of a tree track's image (first writable address + total blocks + 150). writeSpeed (1 or
// 2) only feeds the time estimate. tempImageWritten 1: a tree track's image lies in the
// temporary image file (zezGetTempImagePath). copyPermitted 1 marks the tracks copy permitted.
// The session's dwCloseMode decides the close: 0 leave open, 1 close the session, 2 close the
// disc. Every control may be null. Returns 0 or a ZEZ_REC_* / drive result (results.h).
DWLAYOUT_API int zezBurnIt(CDC* dc, std::uint32_t* errorDetails, std::uint32_t endBlock,
                           int writeSpeed, unsigned char testMode, unsigned char discAtOnce,
                           int tempImageWritten, int writeOption, int copyPermitted,
                           CProgressCtrl* progress, CEdit* status, CEdit* sourceBox,
                           CEdit* modeBox);

// The blocks track `track` of the layout gives the recorder, made as the recording makes them
// (a tree track's image laid out at startAddr, where it was recorded; a file track's blocks in
// its mode's block size), for comparing a recorded disc with its layout. take gets them in
// order, whole blocks at a time (count blocks at data); a non-zero result of take stops the
// stream and is returned. A tree's sources are read as the recording reads them; a file track's
// source is opened without questions. Returns 0, 1 (no such track), 20 (the source cannot be
// opened), 28 (a tree file changed size), 110 (a read failed), or take's result.
#include <functional>
using ZezBlockSink = std::function<int(const std::uint8_t* data, std::uint32_t count)>;
DWLAYOUT_API int zezStreamTrack(int track, std::uint32_t startAddr, const ZezBlockSink& take);

// The temporary image file of a tree track: the working directory setting ("Options",
// "WorkingDirectory"; the current directory when it is unset or no usable directory) joined
// with "_TEMP$$$.ISO". Copies it NUL-terminated into buffer; returns its length, or 0 when it
// does not fit.
DWLAYOUT_API int zezGetTempImagePath(char* buffer, int size);

// Track copy and the background message pump (recording/track_copy*.cpp,
// recording/background_pump.cpp)
#include "dwhost/window_c.h"
class CProgressCtrl;
class CDC;

// Background mode: one process-wide flag, 0 at load. zezEnableBkground sets it and returns the
// previous value; zezInBkground returns it.
DWLAYOUT_API int zezEnableBkground(int on);
DWLAYOUT_API int zezInBkground(void);
// Serves the front end between the steps of a long operation: 201 when background mode is off;
// 299 when the application is quitting (the flag is cleared and the quit posted again); else
// every waiting message is delivered and the result is 0.
DWLAYOUT_API int zezBkgroundRefresh(void);

// Asks whether to retry a failed read of the CD; Yes seeks to block and returns 1, No returns 0.
DWLAYOUT_API int zezRetryRead(std::uint32_t block);

// Copies a data track to a file. owner: window captured while the wait cursor shows (may be
// null); dc: not used; errorDetails (may be null): GetCDRError() when a read failed, else 0;
// start and blocks: the track's blocks; blockSize: output block size (2048, 2056, 2332, 2336,
// or 2352 for the raw form); mode: track mode 0 Mode 2, 1 Mode 1, 2 Mode 2 Form 1, 3 Mode 2
// Form 2; imageFlag 1: image file in the track's format, 0: raw 2352-byte track file.
// Returns 0, 9, 10, 16, 108, 110, 201, 299, or the C library's error number of a failed write
// (ENOSPC/EIO when a write came up short without one). The output is deleted on any failure.
DWLAYOUT_API int vcdrCopy(HWND owner, CDC* dc, std::uint32_t* errorDetails, std::uint32_t start,
                          std::uint32_t blocks, std::uint32_t blockSize, unsigned char mode,
                          char const* path, int imageFlag, CProgressCtrl* progress);
// Copies an audio track to a WAV file (wavFlag 1) or a raw file of 2352-byte blocks. The WAV
// header's sizes always describe the audio data the file holds when the copy ends. Returns 0,
// 1, 9, 10, 16, 108, 110, 201 or 299; a partial file is kept.
DWLAYOUT_API int vcdrCopyCDDA(std::uint32_t* errorDetails, std::uint32_t start,
                              std::uint32_t blocks, char const* path, int wavFlag,
                              CProgressCtrl* progress);
