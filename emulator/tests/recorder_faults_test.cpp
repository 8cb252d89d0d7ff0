// Injected faults and the buffer and speed model of the emulated recorder.
#include "scsi_helpers.h"

namespace dwemu::testing {
namespace {

// Parses the texts that describe faults, then sets such faults on an open recorder and watches how
// commands fail, wait or find another disc. ParseFault is tested alone; the Faults tests pass the
// same syntax to InjectFault and then send ordinary commands. RealSpeed opens a device with a
// 300-block buffer and the real speed model. In the timed tests a ManualClock replaces real time:
// Advance plays a host that pauses, and SleptMs tells how long the drive waited. The clock has to
// be installed before the fault or device that depends on it.
TEST(FaultSyntax, ParsesEveryKindAndRefusesNonsense) {
  Fault f;
  // Operation code, which occurrence, then sense key and code; the operation code and the sense
  // code are read as hexadecimal.
  ASSERT_TRUE(ParseFault("fail:2A:3:3/0C", &f));
  EXPECT_EQ(f.kind, FaultKind::FailCommand);
  EXPECT_EQ(f.opcode, 0x2A);
  EXPECT_EQ(f.nth, 3u);
  EXPECT_EQ(f.senseKey, 3);
  EXPECT_EQ(f.asc, 0x0C);
  // The 0x prefix is optional, the plus sign extends the fault to later occurrences, and a third
  // sense part sets ascq.
  ASSERT_TRUE(ParseFault("fail:0x00:2+:2/04/01", &f));
  EXPECT_TRUE(f.andLater);
  EXPECT_EQ(f.ascq, 1);
  ASSERT_TRUE(ParseFault("busy:any", &f));
  EXPECT_EQ(f.opcode, -1);
  // The folder may itself contain a colon: only the last piece, tur=3, is taken as the trigger.
  ASSERT_TRUE(ParseFault("swap:/tmp/a:b:tur=3", &f));
  EXPECT_EQ(f.mediumDir, "/tmp/a:b");
  EXPECT_EQ(f.turCount, 3u);
  // Seconds may have a fraction: 1.5 becomes 1500 milliseconds.
  ASSERT_TRUE(ParseFault("not-ready:1.5", &f));
  EXPECT_EQ(f.milliseconds, 1500u);
  ASSERT_TRUE(ParseFault("jitter:4,-8,0", &f));
  EXPECT_EQ(f.pattern, (std::vector<int>{4, -8, 0}));
  ASSERT_TRUE(ParseFault("corrupt:321:77", &f));
  EXPECT_EQ(f.kind, FaultKind::CorruptBlock);
  EXPECT_EQ(f.block, 321u);
  EXPECT_EQ(f.byteOffset, 77u);
  // Among the edge cases, an occurrence of 0 is refused because counting starts at 1, and byte
  // offset 2352 because a block's bytes run from 0 to 2351.
  for (const char* bad :
       {"", "fail", "fail:2A:0:3/0C", "fail:2A:1:3", "busy:XYZ", "remove-at:-1", "slow:x",
        "swap:dir:soon", "jitter:", "melt:1", "corrupt:", "corrupt:1:2352", "corrupt:1:2:3"}) {
    // Declared inside the loop so that a message from an earlier text cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(ParseFault(bad, &f, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  DeviceSpec spec;
  spec.mediumDir = TempFolder("drive");
  spec.faults = {"melt:1"};
  // Faults in the spec are parsed while opening, so a bad one stops the device from being opened
  // at all.
  EXPECT_THROW(OpenDevice(spec), std::runtime_error);
}

class Faults : public RecorderTest {};

TEST_F(Faults, NthCommandOfAnOperationCodeFails) {
  // Only operation code 00 is counted: the Inquiry does not use up a turn, the second Test Unit
  // Ready fails, and the third succeeds because there is no plus sign.
  ASSERT_TRUE(InjectFault(*device_, "fail:00:2:4/09"));
  EXPECT_TRUE(Send(*device_, cdb::Inquiry(), 50).good());
  EXPECT_TRUE(Send(*device_, cdb::TestUnitReady()).good());
  auto second = Send(*device_, cdb::TestUnitReady());
  EXPECT_EQ(second.key(), 4);
  EXPECT_EQ(second.asc(), 0x09);
  auto sense = Send(*device_, cdb::RequestSense(), 20);
  EXPECT_EQ(sense.data[2], 4);
  EXPECT_EQ(sense.data[12], 0x09);
  EXPECT_TRUE(Send(*device_, cdb::TestUnitReady()).good());
}

TEST_F(Faults, BusyOnce) {
  // Set this early, the fault lets the mode select and track set-up through, since it waits for
  // operation code 2A.
  ASSERT_TRUE(InjectFault(*device_, "busy:2A"));
  ASSERT_TRUE(SelectWriteMode(*device_, 2048, false).good());
  ASSERT_TRUE(Send(*device_, cdb::SetUpTrack(0x02, 0x6, 1)).good());
  auto busy = Send(*device_, cdb::Write(1), 0, std::vector<std::uint8_t>(2048));
  EXPECT_EQ(busy.status(), kStatusBusy);
  // Busy is told by the status alone, without sense data; the same write then succeeds when
  // repeated.
  EXPECT_TRUE(busy.result.sense.empty());
  EXPECT_TRUE(Send(*device_, cdb::Write(1), 0, std::vector<std::uint8_t>(2048)).good());
}

TEST_F(Faults, MediumRemovedAtBlock) {
  ASSERT_TRUE(InjectFault(*device_, "remove-at:20"));
  ASSERT_TRUE(SelectWriteMode(*device_, 2048, false).good());
  ASSERT_TRUE(Send(*device_, cdb::SetUpTrack(0x02, 0x6, 1)).good());
  EXPECT_TRUE(Send(*device_, cdb::Write(16), 0, PatternBlocks(0, 16, 2048, 1)).good());
  // This write covers blocks 16 to 31 and so crosses block 20. Blocks 16 to 19 still reach the
  // disc, which gives the open track its length of 20.
  auto gone = Send(*device_, cdb::Write(16), 0, PatternBlocks(16, 16, 2048, 1));
  EXPECT_EQ(gone.key(), 2);
  EXPECT_EQ(gone.asc(), 0x3A);
  EXPECT_EQ(Send(*device_, cdb::TestUnitReady()).asc(), 0x3A);
  MediumInfo info;
  ASSERT_TRUE(InspectMedium(dir_ + "/disc", &info));
  ASSERT_EQ(info.tracks.size(), 1u);
  EXPECT_EQ(info.tracks[0].length, 20u);
  EXPECT_FALSE(info.tracks[0].closed);
}

TEST_F(Faults, NotReadyForSomeSeconds) {
  dwhost::ManualClock clock;
  dwhost::ScopedClock scoped(clock);
  ASSERT_TRUE(InjectFault(*device_, "not-ready:3"));
  auto a = Send(*device_, cdb::TestUnitReady());
  EXPECT_EQ(a.key(), 2);
  EXPECT_EQ(a.asc(), 0x04);
  clock.Advance(2900);
  EXPECT_FALSE(Send(*device_, cdb::TestUnitReady()).good());
  // 2900 + 200 = 3100 ms, just past the three seconds; the check before it falls 100 ms short of
  // them.
  clock.Advance(200);
  EXPECT_TRUE(Send(*device_, cdb::TestUnitReady()).good());
}

TEST_F(Faults, SlowDriveTakesLonger) {
  dwhost::ManualClock clock;
  dwhost::ScopedClock scoped(clock);
  ASSERT_TRUE(InjectFault(*device_, "slow:250"));
  Send(*device_, cdb::TestUnitReady());
  Send(*device_, cdb::TestUnitReady());
  // Two commands at 250 ms each, slept on the manual clock.
  EXPECT_EQ(clock.SleptMs(), 500u);
}

TEST_F(Faults, MediumSwapAfterTestUnitReadyCommands) {
  ASSERT_TRUE(CreatePressedAudioMedium(dir_ + "/other", {400, 500}));
  // With the tray emptied first, the commands before the swap report no medium instead of a ready
  // disc.
  ASSERT_TRUE(Send(*device_, cdb::UnloadDisc()).good());
  ASSERT_TRUE(ScheduleMediumSwap(*device_, dir_ + "/other", 3));
  EXPECT_EQ(Send(*device_, cdb::TestUnitReady()).asc(), 0x3A);
  EXPECT_EQ(Send(*device_, cdb::TestUnitReady()).asc(), 0x3A);
  EXPECT_EQ(Send(*device_, cdb::TestUnitReady()).key(), 6);  // the new disc arrives
  EXPECT_TRUE(Send(*device_, cdb::TestUnitReady()).good());
  auto toc = Send(*device_, cdb::Toc(0), 804);
  ASSERT_TRUE(toc.good());
  EXPECT_EQ(toc.data[3], 2);
}

TEST_F(Faults, MediumSwapAfterTime) {
  dwhost::ManualClock clock;
  dwhost::ScopedClock scoped(clock);
  ASSERT_TRUE(CreatePressedAudioMedium(dir_ + "/other", {400}));
  // Here the count is in seconds, and the old disc stays usable until the 10000 ms have passed.
  ASSERT_TRUE(InjectFault(*device_, "swap:" + dir_ + "/other:after=10"));
  EXPECT_TRUE(Send(*device_, cdb::TestUnitReady()).good());
  clock.Advance(10000);
  EXPECT_EQ(Send(*device_, cdb::TestUnitReady()).key(), 6);
  EXPECT_EQ(GetDriveStatus(*device_).mediumDir, dir_ + "/other");
}

// The real speed model: the buffer fills as the host writes and drains at 150 blocks a second
// (speed value 2). A host that pauses longer than the buffer lasts breaks the recording.
class RealSpeed : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before OpenDevice, so that the device runs on the manual clock from its first
    // command.
    scoped_ = std::make_unique<dwhost::ScopedClock>(clock_);
    dir_ = TempFolder("drive");
    DeviceSpec spec;
    spec.mediumDir = dir_;
    spec.speed = SpeedModel::Real;
    // At 150 blocks a second a full buffer lasts two seconds.
    spec.bufferBlocks = 300;
    device_ = OpenDevice(spec);
    // Up to three tries, each failure moving the clock on by two seconds, to get past the
    // not-ready answers after opening.
    for (int i = 0; i < 3 && !Send(*device_, cdb::TestUnitReady()).good(); ++i)
      clock_.Advance(2000);
  }
  // Must come before the first Write16. With test set, the writes that follow are a test
  // recording.
  void StartTrack(bool test) {
    ASSERT_TRUE(SelectWriteMode(*device_, 2048, test).good());
    ASSERT_TRUE(Send(*device_, cdb::SetUpTrack(0x02, 0x6, 1)).good());
  }
  // Returns the answer unchecked, because some callers expect the write to fail.
  Answer Write16() { return Send(*device_, cdb::Write(16), 0, PatternBlocks(0, 16, 2048, 1)); }

  dwhost::ManualClock clock_;
  // Declared after clock_, so it is destroyed first and never outlives the clock it refers to.
  std::unique_ptr<dwhost::ScopedClock> scoped_;
  std::string dir_;
  std::shared_ptr<Device> device_;
};

TEST_F(RealSpeed, FreeCountFallsAndRises) {
  StartTrack(false);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(Write16().good());
  const auto low = Send(*device_, cdb::FreeBuffer(), 2).be16(0);
  // No time passes between the writes, so all 160 blocks are still in the buffer and 140 are free.
  EXPECT_EQ(low, 300u - 160u);
  clock_.Advance(500);  // 75 blocks burnt
  EXPECT_EQ(Send(*device_, cdb::FreeBuffer(), 2).be16(0), low + 75u);
}

TEST_F(RealSpeed, HostTooSlowUnderruns) {
  StartTrack(false);
  ASSERT_TRUE(Write16().good());
  clock_.Advance(50);
  ASSERT_TRUE(Write16().good());  // in time: 16 blocks last about 107 ms
  // At most 32 blocks are waiting, enough for about 213 ms, so a full second empties the buffer.
  clock_.Advance(1000);
  auto a = Write16();
  EXPECT_EQ(a.key(), 4);
  EXPECT_EQ(a.asc(), 0xC5);
  EXPECT_EQ(Write16().asc(), 0xC5);                                       // the stream stays broken
  ASSERT_TRUE(Send(*device_, {0x5F, 0, 0, 0, 0, 1, 0, 0, 0, 0}).good());  // recover track 1
  MediumInfo info;
  ASSERT_TRUE(InspectMedium(dir_ + "/disc", &info));
  ASSERT_EQ(info.tracks.size(), 1u);
  EXPECT_TRUE(info.tracks[0].closed);
  // Both accepted writes are on the disc, 2 x 16 blocks; the refused ones added nothing.
  EXPECT_EQ(info.tracks[0].length, 32u);
}

TEST_F(RealSpeed, TestWriteNeverUnderruns) {
  StartTrack(true);
  ASSERT_TRUE(Write16().good());
  // The same pause that breaks a real recording in the test above.
  clock_.Advance(1000);
  EXPECT_TRUE(Write16().good());
}

TEST_F(RealSpeed, FullBufferHoldsTheWrite) {
  StartTrack(false);
  for (int i = 0; i < 18; ++i) ASSERT_TRUE(Write16().good());  // 288 of 300 blocks
  // The clock may have been slept on before, so only the difference counts.
  const auto before = clock_.SleptMs();
  ASSERT_TRUE(Write16().good());  // 4 blocks too many: the drive waits for room
  // 288 + 16 = 304, and draining the 4 extra blocks at 150 a second takes about 26.7 ms.
  EXPECT_GE(clock_.SleptMs() - before, 26u);
  ASSERT_TRUE(Send(*device_, cdb::SyncCache()).good());
  // After the flush the buffer is empty, so the whole 300 blocks are free again.
  EXPECT_EQ(Send(*device_, cdb::FreeBuffer(), 2).be16(0), 300u);
}

}  // namespace
}  // namespace dwemu::testing
