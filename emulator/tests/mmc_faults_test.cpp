// The MMC writer under faults: the disc taken out mid-track, a write error, an under-run at
// speed, a writer killed mid-track, closing with the immediate bit. Each time the drive folder
// must stay consistent and the track be closable.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dwhost/clock.h"
#include "mmc_helpers.h"

namespace dwemu::testing::mmc {
namespace {

// Polls TEST UNIT READY until the drive is ready (a spin-up or a close at speed).
Answer WaitReady(Device& device) {
  Answer a;
  for (int i = 0; i < 2000; ++i) {
    a = Send(device, cdb::Tur());
    if (a.good() || !(a.key() == 2 || a.key() == 6)) break;
    dwhost::Sleep(2);
  }
  return a;
}

TEST(MmcFaults, MediumChangeIsReportedOnce) {
  const std::string dir = TempFolder("drive");
  DeviceSpec spec;
  spec.mediumDir = dir;
  spec.kind = DeviceKind::MmcWriter;
  auto device = OpenDevice(spec);
  ASSERT_TRUE(CreateBlankMedium(dir + "/other", 20000u, false));
  ASSERT_TRUE(InsertMedium(*device, dir + "/other"));
  Answer first = Send(*device, cdb::Tur());
  EXPECT_EQ(first.key(), 6);
  EXPECT_EQ(first.asc(), 0x28);
  EXPECT_TRUE(Send(*device, cdb::Tur()).good());
}

TEST(MmcFaults, RemovalMidTrackLeavesAnOpenTrackThatCanBeClosed) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir);
  ASSERT_TRUE(SelectWrite(*writer, 1, 4, 8, 3).good());
  ASSERT_TRUE(InjectFault(*writer, "remove-at:30"));
  Answer w = WriteStream(*writer, 0, PatternBlocks(0, 40, 2048, 1), 2048, 16);
  EXPECT_EQ(w.key(), 2);
  EXPECT_EQ(w.asc(), 0x3A);
  EXPECT_EQ(Send(*writer, cdb::Tur()).asc(), 0x3A);

  ASSERT_TRUE(InsertMedium(*writer, dir + "/disc"));
  WaitReady(*writer);
  Answer track = Send(*writer, cdb::TrackInfo(1, 1), 36);
  ASSERT_TRUE(track.good());
  EXPECT_EQ(track.data[7] & 0x01, 1);  // still open: a next writable address
  EXPECT_EQ(track.be32(12), 30u);
  ASSERT_TRUE(Send(*writer, cdb::Close(1, 1)).good());
  ASSERT_TRUE(Send(*writer, cdb::Close(2)).good());
  Answer read = Send(*writer, cdb::Read10(0, 30), 30 * 2048);
  ASSERT_TRUE(read.good());
  EXPECT_EQ(read.data, PatternBlocks(0, 30, 2048, 1));
}

TEST(MmcFaults, WriteErrorKeepsWhatWasWritten) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir);
  ASSERT_TRUE(SelectWrite(*writer, 1, 4, 8, 3).good());
  ASSERT_TRUE(InjectFault(*writer, "fail:2A:2:3/0C/00"));
  ASSERT_TRUE(Send(*writer, cdb::Write10(0, 10), 0, PatternBlocks(0, 10, 2048, 1)).good());
  Answer failed = Send(*writer, cdb::Write10(10, 10), 0, PatternBlocks(10, 10, 2048, 1));
  EXPECT_EQ(failed.key(), 3);
  EXPECT_EQ(failed.asc(), 0x0C);
  EXPECT_EQ(failed.result.transferred, 0u);
  // The host retries at the same address.
  ASSERT_TRUE(Send(*writer, cdb::Write10(10, 10), 0, PatternBlocks(10, 10, 2048, 1)).good());
  ASSERT_TRUE(Send(*writer, cdb::Close(1, 1)).good());
  MediumInfo info;
  ASSERT_TRUE(InspectMedium(dir + "/disc", &info));
  ASSERT_EQ(info.tracks.size(), 1u);
  EXPECT_EQ(info.tracks[0].length, 20u);
  EXPECT_TRUE(info.tracks[0].closed);
}

// At speed the buffer empties while the host waits: the laser stops and the track is lost,
// unless buffer under-run protection (BUFE) is on.
TEST(MmcFaults, UnderrunAtSpeedUnlessProtected) {
  for (bool bufe : {false, true}) {
    const std::string dir = TempFolder(bufe ? "protected" : "plain");
    auto writer = OpenWriter(dir, 20000, false, SpeedModel::Factor, 32);
    ASSERT_TRUE(WaitReady(*writer).good());
    ASSERT_TRUE(SelectWrite(*writer, 1, 4, 8, 3, false, bufe).good());
    ASSERT_TRUE(Send(*writer, cdb::Write10(0, 16), 0, PatternBlocks(0, 16, 2048, 1)).good());
    dwhost::Sleep(60);  // 32 blocks last well under 60 ms at this speed
    Answer late = Send(*writer, cdb::Write10(16, 16), 0, PatternBlocks(16, 16, 2048, 1));
    if (bufe) {
      EXPECT_TRUE(late.good());
    } else {
      EXPECT_EQ(late.key(), 3);
      EXPECT_EQ(late.asc(), 0x0C);
      EXPECT_EQ(late.ascq(), 0x09);
      EXPECT_EQ(Send(*writer, cdb::Write10(16, 16), 0, PatternBlocks(16, 16, 2048, 1)).ascq(),
                0x09);
    }
    ASSERT_TRUE(Send(*writer, cdb::Close(1, 1)).good());
    MediumInfo info;
    ASSERT_TRUE(InspectMedium(dir + "/disc", &info));
    EXPECT_EQ(info.tracks.at(0).length, bufe ? 32u : 16u);
    EXPECT_TRUE(info.tracks.at(0).closed);
  }
}

// A writer killed mid-track (the power went): the next process finds the blocks that reached
// the disc in an open track, and can close it.
TEST(MmcFaults, PowerLossMidTrackLeavesAConsistentFolder) {
  const std::string dir = TempFolder("drive");
  ASSERT_TRUE(CreateDriveFolder(dir, DriveModel::Mmc));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DeviceSpec spec;
    spec.mediumDir = dir;
    auto writer = OpenDevice(spec);
    Send(*writer, cdb::Tur());
    SelectWrite(*writer, 1, 4, 8, 3);
    for (int b = 0; b < 25; b += 5)
      if (!Send(*writer, cdb::Write10(b, 5), 0, PatternBlocks(b, 5, 2048, 4)).good()) _exit(2);
    ::kill(getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  DeviceSpec spec;
  spec.mediumDir = dir;
  auto writer = OpenDevice(spec);
  ASSERT_EQ(writer->Kind(), DeviceKind::MmcWriter);
  WaitReady(*writer);
  Answer track = Send(*writer, cdb::TrackInfo(1, 1), 36);
  ASSERT_TRUE(track.good());
  EXPECT_EQ(track.be32(12), 25u);
  Answer read = Send(*writer, cdb::Read10(0, 25), 25 * 2048);
  ASSERT_TRUE(read.good());
  EXPECT_EQ(read.data, PatternBlocks(0, 25, 2048, 4));
  ASSERT_TRUE(SelectWrite(*writer, 1, 4, 8, 3).good());
  ASSERT_TRUE(Send(*writer, cdb::Close(2)).good());
  EXPECT_EQ(Send(*writer, cdb::Toc(0), 2048).be32(16), 27u);
}

// Closing with the immediate bit at speed: the drive answers at once and reports a long write
// in progress, with its progress, until it is done.
TEST(MmcFaults, ImmediateCloseAtSpeedReportsLongWrite) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir, 20000, false, SpeedModel::Factor, 0);
  ASSERT_TRUE(WaitReady(*writer).good());
  ASSERT_TRUE(SelectWrite(*writer, 1, 4, 8, 3, false, true).good());  // BUFE: no under-run
  WriteTaoTrack(*writer, 20, 2048, 1);
  ASSERT_TRUE(Send(*writer, cdb::Close(2, 0, true)).good());
  Answer busy = Send(*writer, cdb::Tur());
  EXPECT_EQ(busy.key(), 2);
  EXPECT_EQ(busy.asc(), 0x04);
  EXPECT_EQ(busy.ascq(), 0x08);
  Answer progress = Send(*writer, {0x03, 0, 0, 0, 18, 0}, 18);
  EXPECT_EQ(progress.data[15] & 0x80, 0x80);  // sense-key specific: progress
  EXPECT_TRUE(WaitReady(*writer).good());
  EXPECT_EQ(Send(*writer, cdb::DiscInfo(), 34).data[2] & 0x03, 1);
}

}  // namespace
}  // namespace dwemu::testing::mmc
