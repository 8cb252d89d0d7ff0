// The drive readiness helpers of the engine: waiting for the recorder to become ready, whole
// second delays and the error word of the last drive failure. Declared for other libraries in
// dwlayout/recording.h.
#pragma once

#include <cstdint>

#include "dwlayout/recording.h"

namespace dwlayout {

// Attempts of vcdrTestUnitReady, one second apart.
inline constexpr int kReadyAttempts = 16;

// Between two looks of PauseUntilReady.
inline constexpr std::uint32_t kReadyPollMs = 50;

// The pause a recording makes for the recorder between two steps: it ends as soon as the
// recorder answers TEST UNIT READY with ready (a ready recorder costs one command and no time)
// and lasts at most `seconds`, the whole pause a busy recorder always had, looking every
// kReadyPollMs. True when the recorder was ready.
DWLAYOUT_API bool PauseUntilReady(unsigned seconds);

// Results of vcdrTestUnitReady.
inline constexpr int kUnitReady = 0;
inline constexpr int kUnitNotReady = 100;
inline constexpr int kUnitNoMedium = 102;

}  // namespace dwlayout
