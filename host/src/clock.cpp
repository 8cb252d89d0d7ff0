// The suite's clock: a monotonic millisecond counter and delays, both scaled by
// DWRIGHT_CLOCK_SCALE, or an installed clock for tests.
#include "dwhost/clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace dwhost {
namespace {

// Not owned: an installed clock must outlive every call that may already have loaded this pointer,
// such as a Sleep still running on another thread.
std::atomic<Clock*> g_clock{nullptr};
std::mutex g_scaleMutex;
double g_scale = 0;  // 0: not read yet

using Steady = std::chrono::steady_clock;

Steady::time_point ProcessStart() {
  // Initialised on the first call, so a static initialiser elsewhere that asks for ticks early
  // still gets a valid start.
  static const Steady::time_point start = Steady::now();
  return start;
}
// Take the start point when the library loads, so ticks count from process start-up.
[[maybe_unused]] const Steady::time_point g_startAtLoad = ProcessStart();

double ReadScale() {
  const char* value = std::getenv("DWRIGHT_CLOCK_SCALE");
  if (!value || !*value) return 1;
  char* end = nullptr;
  double scale = std::strtod(value, &end);
  // Written as !(scale > 0) so that NaN is refused too. Refusing zero also matters because g_scale
  // uses 0 to mean not read yet.
  if (end == value || *end != '\0' || !(scale > 0) || scale > 1e6) {
    std::fprintf(stderr, "DWRIGHT_CLOCK_SCALE=%s is not a positive number; using 1\n", value);
    return 1;
  }
  return scale;
}

}  // namespace

Clock::~Clock() = default;

void InstallClock(Clock* clock) { g_clock.store(clock); }
Clock* InstalledClock() { return g_clock.load(); }

double ClockScale() {
  std::lock_guard<std::mutex> lock(g_scaleMutex);
  if (g_scale == 0) g_scale = ReadScale();
  return g_scale;
}

void SetClockScale(double scale) {
  std::lock_guard<std::mutex> lock(g_scaleMutex);
  g_scale = scale > 0 ? scale : 1;
}

void ResetClockScale() {
  std::lock_guard<std::mutex> lock(g_scaleMutex);
  g_scale = 0;
}

std::uint32_t TickCount() {
  if (Clock* clock = g_clock.load()) return clock->Ticks();
  double elapsedMs =
      std::chrono::duration<double, std::milli>(Steady::now() - ProcessStart()).count();
  // Going through 64 bits makes the count wrap modulo 2^32; converting a larger double straight to
  // 32 bits would be undefined.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsedMs * ClockScale()));
}

void Sleep(std::uint32_t ms) {
  if (Clock* clock = g_clock.load()) {
    clock->Sleep(ms);
    return;
  }
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  // Dividing mirrors the multiplication in TickCount: at scale 10, Sleep(1000) blocks for about
  // 100 ms while the ticks advance by about 1000.
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / ClockScale()));
}

void DelaySeconds(std::uint32_t seconds) {
  // Split so a long delay cannot overflow the millisecond count.
  while (seconds > 0) {
    // A full chunk gives 1,000,000,000 ms, which fits in 32 bits; 2,500,000 seconds run as two
    // full chunks and one of 500,000.
    std::uint32_t chunk = seconds > 1000000 ? 1000000 : seconds;
    Sleep(chunk * 1000u);
    seconds -= chunk;
  }
}

std::time_t Now() {
  if (Clock* clock = g_clock.load()) return clock->Now();
  // Calendar time is not scaled.
  return std::time(nullptr);
}

std::tm LocalTime(std::time_t when) {
  std::tm out{};
  localtime_r(&when, &out);
  return out;
}

ManualClock::ManualClock(std::uint32_t startTicks, std::time_t startTime)
    : ms_(startTicks), startMs_(startTicks), startTime_(startTime) {}

std::uint32_t ManualClock::Ticks() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::uint32_t>(ms_);
}

void ManualClock::Sleep(std::uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  ms_ += ms;
  slept_ += ms;
}

std::time_t ManualClock::Now() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only time passed since construction counts: starting at tick 5000, a Sleep(2500) gives (7500 -
  // 5000) / 1000, so 2 whole seconds.
  return startTime_ + static_cast<std::time_t>((ms_ - startMs_) / 1000);
}

void ManualClock::Advance(std::uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Leaves slept_ alone, so SleptMs reports only the delays requested through Sleep.
  ms_ += ms;
}

std::uint64_t ManualClock::SleptMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return slept_;
}

}  // namespace dwhost
