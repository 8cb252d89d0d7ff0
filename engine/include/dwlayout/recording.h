#pragma once
// Filled in by its sub-room.
#include "dwlayout/export.h"

// ---- Drive readiness helpers (recording/readiness.cpp) ----
#include <cstdint>

// Waits until the recorder is ready: up to 16 attempts one second apart. 0 ready, 102 no
// medium (at once), 100 not ready after all attempts.
DWLAYOUT_API int vcdrTestUnitReady(void);
// Waits until the seconds value of the local time has changed n times.
DWLAYOUT_API void _DelaySec(unsigned char n);
// The last drive error as sense key << 8 | additional sense code.
DWLAYOUT_API uint32_t GetCDRError(void);
// ---- end of drive readiness helpers ----

// ---- Recording: track-at-once and disc-at-once (recording/burn_it.cpp) ----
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
DWLAYOUT_API int zezBurnIt(CDC* dc, std::uint32_t* errorDetails, std::uint32_t endBlock, int writeSpeed,
                           unsigned char testMode, unsigned char discAtOnce, int tempImageWritten,
                           int writeOption, int copyPermitted, CProgressCtrl* progress, CEdit* status,
                           CEdit* sourceBox, CEdit* modeBox);

// The temporary image file of a tree track: the working directory setting ("Options",
// "WorkingDirectory"; the current directory when it is unset or no usable directory) joined
// with "_TEMP$$$.ISO". Copies it NUL-terminated into buffer; returns its length, or 0 when it
// does not fit.
DWLAYOUT_API int zezGetTempImagePath(char* buffer, int size);
// ---- end of recording ----
