// The drive readiness helpers of the engine: waiting for the recorder to become ready, whole
// second delays and the error word of the last drive failure. Declared for other libraries in
// dwlayout/recording.h.
#pragma once

#include <cstdint>

#include "dwlayout/recording.h"

namespace dwlayout {

// Attempts of vcdrTestUnitReady, one second apart.
inline constexpr int kReadyAttempts = 16;

// Results of vcdrTestUnitReady.
inline constexpr int kUnitReady = 0;
inline constexpr int kUnitNotReady = 100;
inline constexpr int kUnitNoMedium = 102;

}  // namespace dwlayout
