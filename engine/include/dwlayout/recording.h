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
