// The one clock of the suite: millisecond ticks, delays, the time of day. Everything that waits
// or measures elapsed time goes through it, so tests can speed the whole suite up: in process
// by installing a Clock (ManualClock advances instantly), and for child processes by the
// environment setting DWRIGHT_CLOCK_SCALE=N, under which every delay is N times shorter and the
// tick counter runs N times faster, so elapsed-time logic stays consistent. No delay spins.
#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>

#include "dwhost/export.h"

namespace dwhost {

class DWHOST_API Clock {
 public:
  virtual ~Clock();
  virtual std::uint32_t Ticks() = 0;  // milliseconds, wrapping at 2^32
  virtual void Sleep(std::uint32_t ms) = 0;
  virtual std::time_t Now() = 0;
};

// Installs a clock for this process (not owned); nullptr returns to the real clock.
DWHOST_API void InstallClock(Clock* clock);
DWHOST_API Clock* InstalledClock();

// Milliseconds since the process started, scaled by ClockScale().
DWHOST_API std::uint32_t TickCount();
// Waits ms milliseconds of suite time (ms / ClockScale() of real time).
DWHOST_API void Sleep(std::uint32_t ms);
// Waits whole seconds (the old _DelaySec).
DWHOST_API void DelaySeconds(std::uint32_t seconds);
// The time of day (not scaled).
DWHOST_API std::time_t Now();
DWHOST_API std::tm LocalTime(std::time_t when);

// The speed-up factor from DWRIGHT_CLOCK_SCALE (a positive number, default 1), read once.
DWHOST_API double ClockScale();
// Sets the factor for this process (values <= 0 mean 1).
DWHOST_API void SetClockScale(double scale);
// Forgets a set factor and reads the environment again on next use.
DWHOST_API void ResetClockScale();

// A clock that stands still until told otherwise: Sleep advances it at once, Advance moves it.
// Thread-safe.
class DWHOST_API ManualClock : public Clock {
 public:
  explicit ManualClock(std::uint32_t startTicks = 0, std::time_t startTime = 946684800);
  std::uint32_t Ticks() override;
  void Sleep(std::uint32_t ms) override;
  std::time_t Now() override;
  void Advance(std::uint32_t ms);
  // Total of all Sleep calls, in milliseconds.
  std::uint64_t SleptMs() const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t ms_;
  std::uint64_t startMs_;
  std::time_t startTime_;
  std::uint64_t slept_ = 0;
};

// Installs a clock for the lifetime of the object.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) : previous_(InstalledClock()) { InstallClock(&clock); }
  ~ScopedClock() { InstallClock(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace dwhost
