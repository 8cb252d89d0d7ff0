// Readiness wait, whole-second delay and last drive error.
#include "recording/readiness.h"

#include <algorithm>
#include <ctime>

#include "dwdrive.h"
#include "dwhost/clock.h"

namespace {

// Between two looks at the time of day.
constexpr std::uint32_t kPollMs = 20;

int SecondsValue() { return dwhost::LocalTime(dwhost::Now()).tm_sec; }

}  // namespace

int vcdrTestUnitReady(void) {
  bool changeReported = false;
  for (int attempt = 0; attempt < dwlayout::kReadyAttempts;) {
    const uint32_t result = cdrTestUnitReady();
    if (result == CDR_OK) return dwlayout::kUnitReady;
    if (result == CDR_NO_MEDIUM_VENDOR || result == CDR_NO_MEDIUM) return dwlayout::kUnitNoMedium;
    // A drive reports a medium change once and is then as ready as it is: it is asked again at
    // once, and that question is no attempt. A second report in a row is one, and waits.
    if (result == CDR_MEDIUM_CHANGED && !changeReported) {
      changeReported = true;
      continue;
    }
    changeReported = false;
    _DelaySec(1);
    ++attempt;
  }
  return dwlayout::kUnitNotReady;
}

// Waits until the seconds value of the local time has changed n times, so the first second may
// be shorter. Between looks the thread sleeps briefly. The suite's tick counter bounds the wait
// as well, so a sped-up clock (DWRIGHT_CLOCK_SCALE) shortens it like every other delay.
void _DelaySec(unsigned char n) {
  if (n == 0) return;
  const std::uint32_t start = dwhost::TickCount();
  const std::uint32_t limitMs = static_cast<std::uint32_t>(n) * 1000;
  int last = SecondsValue();
  unsigned changes = 0;
  while (changes < n) {
    if (dwhost::TickCount() - start >= limitMs) return;
    dwhost::Sleep(kPollMs);
    const int now = SecondsValue();
    if (now != last) {
      ++changes;
      last = now;
    }
  }
}

namespace dwlayout {

bool PauseUntilReady(unsigned seconds) {
  const std::uint32_t start = dwhost::TickCount();
  const std::uint32_t limitMs = seconds * 1000u;
  for (;;) {
    if (cdrTestUnitReady() == CDR_OK) return true;
    const std::uint32_t elapsed = dwhost::TickCount() - start;
    if (elapsed >= limitMs) return false;
    dwhost::Sleep(std::min(kReadyPollMs, limitMs - elapsed));
  }
}

}  // namespace dwlayout

uint32_t GetCDRError(void) {
  uint8_t senseKey = 0;
  uint8_t asc = 0;
  cdrGetLastError(&senseKey, &asc);
  return (static_cast<uint32_t>(senseKey) << 8) | asc;
}
