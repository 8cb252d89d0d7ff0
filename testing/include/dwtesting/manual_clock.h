// The manual clock lives in dwhost (dwhost/clock.h); this header lets tests include it from
// the test-support folder too.
#pragma once

#include "dwhost/clock.h"

namespace dwtesting {
using dwhost::ManualClock;
using dwhost::ScopedClock;
}  // namespace dwtesting
