// The readiness helpers against a scripted recorder on a virtual adapter, with a manual clock so
// that sixteen one-second waits take no real time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "dwbridge/hosting.h"
#include "dwdrive.h"
#include "dwemu/device.h"
#include "dwhost/clock.h"
#include "dwlayout/recording.h"
#include "recording/readiness.h"

namespace {

// Answers INQUIRY as a model-1 recorder, TEST UNIT READY from a script, SEEK with a fixed
// failure and everything else GOOD.
class ScriptedRecorder : public dwemu::Device {
 public:
  // The sense of each TEST UNIT READY in turn (key 0: ready); the last one repeats.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> readiness{{0, 0}};
  std::atomic<int> testUnitReadyCount{0};

  dwemu::ScsiResult Execute(const dwemu::ScsiCommand& command) override {
    dwemu::ScsiResult result;
    switch (command.cdb[0]) {
      case 0x12: {
        std::uint8_t inquiry[50] = {5};
        std::memcpy(inquiry + 8, "KESTROVAKXR7100         1.00", 28);
        const std::size_t count = std::min(command.dataLength, sizeof inquiry);
        std::memcpy(command.data, inquiry, count);
        result.transferred = count;
        return result;
      }
      case 0x00: {
        const std::size_t n = static_cast<std::size_t>(testUnitReadyCount++);
        const auto& [key, asc] = readiness[std::min(n, readiness.size() - 1)];
        if (key == 0) return result;
        return Check(key, asc);
      }
      case 0x2B:
        return Check(0x05, 0x64);
      default:
        result.transferred = command.dataLength;
        return result;
    }
  }
  dwemu::DeviceKind Kind() const override { return dwemu::DeviceKind::Recorder; }
  std::uint8_t PeripheralType() const override { return 5; }

 private:
  static dwemu::ScsiResult Check(std::uint8_t key, std::uint8_t asc) {
    dwemu::ScsiResult result;
    result.targetStatus = dwemu::kStatusCheckCondition;
    result.sense.assign(18, 0);
    result.sense[0] = 0x70;
    result.sense[2] = key;
    result.sense[12] = asc;
    return result;
  }
};

class Readiness : public ::testing::Test {
 protected:
  void SetUp() override {
    dwbridge::UseConfiguration("real-devices = off\n");
    dwbridge::AttachDevice(0, 4, 0, recorder);
    ASSERT_EQ(ctrlInit(), 0u);
    std::uint8_t count = 0;
    _cdrDriveEntry_t list[56];
    ASSERT_EQ(ctrlGetCdrID(&count, list), 0u);
    ASSERT_EQ(ctrlSelDrive(list[0].dwDriveId, nullptr), 0u);
  }
  void TearDown() override {
    ctrlClose();
    dwbridge::Reconfigure();
  }

  std::shared_ptr<ScriptedRecorder> recorder = std::make_shared<ScriptedRecorder>();
  dwhost::ManualClock clock{0, 946684800};
  dwhost::ScopedClock installed{clock};
};

TEST_F(Readiness, ReadyAtOnce) {
  EXPECT_EQ(vcdrTestUnitReady(), 0);
  EXPECT_EQ(recorder->testUnitReadyCount, 1);
  EXPECT_EQ(clock.SleptMs(), 0u);
}

TEST_F(Readiness, GivesUpAfterSixteenAttempts) {
  recorder->readiness = {{0x02, 0x04}};
  EXPECT_EQ(vcdrTestUnitReady(), 100);
  EXPECT_EQ(recorder->testUnitReadyCount, 16);
  EXPECT_GE(clock.SleptMs(), 15000u);
  EXPECT_LE(clock.SleptMs(), 16100u);
}

TEST_F(Readiness, NoMediumAnswersAtOnce) {
  recorder->readiness = {{0x02, 0x3A}};
  EXPECT_EQ(vcdrTestUnitReady(), 102);
  EXPECT_EQ(recorder->testUnitReadyCount, 1);
  EXPECT_EQ(clock.SleptMs(), 0u);
}

TEST_F(Readiness, BecomesReadyAfterSomeAttempts) {
  recorder->readiness = {{0x02, 0x04}, {0x06, 0x28}, {0x02, 0x04}, {0, 0}};
  EXPECT_EQ(vcdrTestUnitReady(), 0);
  EXPECT_EQ(recorder->testUnitReadyCount, 4);
}

// A reported medium change is followed by the next question at once; a drive that keeps
// reporting one still gets its sixteen attempts a second apart.
TEST_F(Readiness, MediumChangeIsAskedAgainAtOnce) {
  recorder->readiness = {{0x06, 0x28}, {0, 0}};
  EXPECT_EQ(vcdrTestUnitReady(), 0);
  EXPECT_EQ(recorder->testUnitReadyCount, 2);
  EXPECT_EQ(clock.SleptMs(), 0u);

  recorder->readiness = {{0x06, 0x28}};
  recorder->testUnitReadyCount = 0;
  EXPECT_EQ(vcdrTestUnitReady(), 100);
  EXPECT_EQ(recorder->testUnitReadyCount, 32);
  EXPECT_GE(clock.SleptMs(), 15000u);
  EXPECT_LE(clock.SleptMs(), 16100u);
}

TEST_F(Readiness, DelayCountsChangesOfTheSecond) {
  _DelaySec(3);
  EXPECT_GE(clock.SleptMs(), 3000u);
  EXPECT_LE(clock.SleptMs(), 3100u);
}

TEST_F(Readiness, DelayJustBeforeTheSecondChangesIsShort) {
  clock.Advance(990);
  _DelaySec(1);
  EXPECT_LE(clock.SleptMs(), 40u);
}

// The pauses of a recording end when the recorder is ready and last their whole length on a
// recorder that stays busy: TEST UNIT READY answers in turn, the commands sent, the time slept.
TEST_F(Readiness, PauseEndsWhenTheRecorderIsReady) {
  using Answers = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
  const std::uint32_t poll = dwlayout::kReadyPollMs;
  struct Case {
    Answers readiness;
    unsigned seconds;
    bool ready;
    int commands;
    std::uint64_t sleptMs;
  } cases[] = {
      {{{0, 0}}, 2, true, 1, 0},
      {{{0x02, 0x04}, {0x02, 0x04}, {0x02, 0x04}, {0, 0}}, 2, true, 4, 3 * poll},
      {{{0x02, 0x04}}, 2, false, static_cast<int>(2000 / poll) + 1, 2000},
      {{{0x02, 0x3A}}, 1, false, static_cast<int>(1000 / poll) + 1, 1000},
  };
  for (const Case& c : cases) {
    recorder->readiness = c.readiness;
    recorder->testUnitReadyCount = 0;
    const std::uint64_t before = clock.SleptMs();
    EXPECT_EQ(dwlayout::PauseUntilReady(c.seconds), c.ready);
    EXPECT_EQ(recorder->testUnitReadyCount, c.commands);
    EXPECT_EQ(clock.SleptMs() - before, c.sleptMs);
  }
}

TEST_F(Readiness, LastErrorWord) {
  EXPECT_NE(cdrSeek(100), 0u);
  EXPECT_EQ(GetCDRError(), 0x0564u);
}

}  // namespace
