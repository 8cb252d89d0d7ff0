// The clock: scaling from the environment, the manual clock, and the platform kind override
// (both are read from the environment once and re-read after a reset).
#include "dwhost/clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "dwhost/platform.h"
#include "dwtesting/scoped_env.h"

namespace {

using dwtesting::ScopedEnv;

// Checks scaled time, a manual clock, local time and the platform kind. The scale and the kind are
// remembered after the first read, so a test sets the environment variable first and then calls
// the matching reset before it asks. Tests that touch a remembered value reset it again at the
// end, so the next question reads afresh.
TEST(Clock, ScaleFromEnvironmentShortensDelaysAndSpeedsTicks) {
  ScopedEnv scale("DWRIGHT_CLOCK_SCALE", "50");
  dwhost::ResetClockScale();
  EXPECT_EQ(dwhost::ClockScale(), 50);
  auto start = std::chrono::steady_clock::now();
  std::uint32_t ticks = dwhost::TickCount();
  dwhost::Sleep(2000);  // 40 ms of real time
  double realMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Unsigned subtraction gives the right distance even if the 32-bit counter wraps in between.
  std::uint32_t elapsed = dwhost::TickCount() - ticks;
  // 2000 ms at scale 50 is 40 ms; the bound leaves a little slack, and the upper one still rules
  // out an unscaled sleep.
  EXPECT_GE(realMs, 35);
  EXPECT_LT(realMs, 1000);
  EXPECT_GE(elapsed, 2000u);
  // The limit grows with the time measured, so a slow machine does not fail: 42 ms allows 2000 +
  // 2100 + 100 = 4200 ticks.
  EXPECT_LT(elapsed, 2000u + static_cast<std::uint32_t>(realMs * 50) + 100);
  dwhost::ResetClockScale();
}

TEST(Clock, BadScaleMeansOne) {
  // Zero, a negative number, a word, and a number with trailing text, which must not be read as 2.
  for (const char* bad : {"0", "-3", "fast", "2x"}) {
    ScopedEnv scale("DWRIGHT_CLOCK_SCALE", bad);
    dwhost::ResetClockScale();
    // Whatever is printed about the bad value is captured and dropped; the test does not judge the
    // text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(dwhost::ClockScale(), 1) << bad;
    testing::internal::GetCapturedStderr();
  }
  ScopedEnv unset("DWRIGHT_CLOCK_SCALE", std::nullopt);
  dwhost::ResetClockScale();
  EXPECT_EQ(dwhost::ClockScale(), 1);
  dwhost::SetClockScale(8);
  EXPECT_EQ(dwhost::ClockScale(), 8);
  dwhost::ResetClockScale();
}

TEST(Clock, ManualClockAdvancesInstantly) {
  dwhost::ManualClock manual(1000, 1000000);
  dwhost::ScopedClock scope(manual);
  auto start = std::chrono::steady_clock::now();
  dwhost::DelaySeconds(16);
  dwhost::Sleep(250);
  // Far below the 16 s a real delay would take, and loose enough for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(dwhost::TickCount(), 1000u + 16250u);
  EXPECT_EQ(manual.SleptMs(), 16250u);
  // 16.25 s have passed, and only whole seconds show.
  EXPECT_EQ(dwhost::Now(), 1000000 + 16);
  manual.Advance(750);
  // The 250 ms left over plus 750 ms complete the seventeenth second, so the fraction must have
  // been kept.
  EXPECT_EQ(dwhost::Now(), 1000000 + 17);
}

TEST(Clock, LocalTimeBreaksDown) {
  ScopedEnv tz("TZ", "UTC");
  // Makes the C library take up the new TZ value before the conversion.
  tzset();
  std::tm t = dwhost::LocalTime(946684800 + 3661);  // 2000-01-01 01:01:01
  // tm_year counts from 1900, so 2000 is 100.
  EXPECT_EQ(t.tm_year, 100);
  EXPECT_EQ(t.tm_hour, 1);
  EXPECT_EQ(t.tm_min, 1);
  EXPECT_EQ(t.tm_sec, 1);
}

TEST(Platform, OverrideFromEnvironment) {
  struct {
    const char* value;
    int kind;
  } const cases[] = {{nullptr, 1}, {"win32s", 0}, {"WIN95", 1}, {"nt", 2}, {"os2", 1}};
  for (const auto& c : cases) {
    // A null value stands for an unset variable; it must become nullopt, since a std::string
    // cannot be built from a null pointer.
    ScopedEnv env("DWRIGHT_PLATFORM", c.value ? std::optional<std::string>(c.value) : std::nullopt);
    dwhost::ResetPlatformKind();
    testing::internal::CaptureStderr();
    EXPECT_EQ(dwhost::PlatformKind(), c.kind) << (c.value ? c.value : "(unset)");
    testing::internal::GetCapturedStderr();
  }
  dwhost::ResetPlatformKind();
}

}  // namespace
