// Pressed discs, the plain CD-ROM reader, audio read jitter, persistence and the drive lock.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "scsi_helpers.h"

namespace dwemu::testing {
namespace {

// Every sample of a pressed test disc tells its track and block.
void TaggedAudio(int track, std::uint32_t index, std::uint8_t* out) {
  for (std::size_t i = 0; i < 2352; ++i)
    out[i] = static_cast<std::uint8_t>(track * 31 + index * 7 + i);
}

std::vector<std::uint32_t> TwelveTracks() {
  std::vector<std::uint32_t> lengths;
  for (int i = 0; i < 12; ++i) lengths.push_back(300 + 10 * i);
  return lengths;
}

class PressedAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TempFolder("drive");
    ASSERT_TRUE(CreatePressedAudioMedium(dir_ + "/cd", TwelveTracks(), TaggedAudio));
    device_ = OpenRecorder(dir_);
    ASSERT_TRUE(InsertMedium(*device_, dir_ + "/cd"));
    Settle(*device_);
  }
  std::string dir_;
  std::shared_ptr<Device> device_;
};

TEST_F(PressedAudio, TableOfContentsListsTwelveAudioTracks) {
  auto toc = Send(*device_, cdb::Toc(0), 804);
  ASSERT_TRUE(toc.good());
  EXPECT_EQ(toc.data[2], 1);
  EXPECT_EQ(toc.data[3], 12);
  std::uint32_t start = 0;
  for (int t = 1; t <= 12; ++t) {
    const std::size_t at = 4 + (t - 1) * 8;
    EXPECT_EQ(toc.data[at + 1] & 0x04, 0) << t;  // audio
    EXPECT_EQ(toc.data[at + 2], t);
    EXPECT_EQ(toc.be32(at + 4), start);
    start += 300 + 10 * (t - 1);
  }
  EXPECT_EQ(toc.data[4 + 12 * 8 + 2], 0xAA);
  EXPECT_EQ(toc.be32(4 + 12 * 8 + 4), start);
  auto capacity = Send(*device_, cdb::ReadCapacity(), 8);
  EXPECT_EQ(capacity.be32(0), start - 1);
}

TEST_F(PressedAudio, HasNoTrackInformation) {
  for (auto request : {cdb::TrackInfo(0), cdb::DiscInfo(), cdb::Pma(1)}) {
    auto a = Send(*device_, request, 1984);
    EXPECT_EQ(a.key(), 5);
    EXPECT_EQ(a.asc(), 0xCF);
  }
  auto status = Send(*device_, cdb::ModeSense(0x25, 16), 16);
  EXPECT_EQ(status.data[14] & 0x40, 0x40);  // not a CD-R
  EXPECT_EQ(status.data[15], 0x00);
}

TEST_F(PressedAudio, AudioReadsDeliverTheSamples) {
  auto a = Send(*device_, cdb::ReadCdda(300 + 5, 2), 2 * 2352);  // track 2, blocks 5 and 6
  ASSERT_TRUE(a.good());
  std::uint8_t expected[2352];
  TaggedAudio(2, 5, expected);
  EXPECT_EQ(std::memcmp(a.data.data(), expected, 2352), 0);
}

TEST_F(PressedAudio, JitterShiftsReadsButNotTrackStarts) {
  ASSERT_TRUE(SetReadJitter(*device_, {8, -4}));
  std::uint8_t block[2 * 2352];
  TaggedAudio(1, 10, block);
  TaggedAudio(1, 11, block + 2352);
  auto late = Send(*device_, cdb::ReadCdda(10, 1), 2352);
  ASSERT_TRUE(late.good());
  EXPECT_EQ(std::memcmp(late.data.data(), block + 8, 2352), 0);
  auto early = Send(*device_, cdb::ReadCdda(11, 1), 2352);
  EXPECT_EQ(std::memcmp(early.data.data(), block + 2352 - 4, 2352), 0);
  auto exact = Send(*device_, cdb::ReadCdda(300, 1), 2352);
  TaggedAudio(2, 0, block);
  EXPECT_EQ(std::memcmp(exact.data.data(), block, 2352), 0);
}

TEST_F(PressedAudio, PlayStateSeenBySubChannel) {
  dwhost::ManualClock clock;
  dwhost::ScopedClock scoped(clock);
  ASSERT_TRUE(Send(*device_, Cat({{0xA5, 0}, Be32(0), Be32(75), {0, 0x80}})).good());
  auto playing = Send(*device_, {0x42, 0, 0x40, 0x01, 0, 0, 0, 0, 0x10, 0}, 16);
  EXPECT_EQ(playing.data[1], 0x11);
  ASSERT_TRUE(Send(*device_, {0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  EXPECT_EQ(Send(*device_, {0x42, 0, 0x40, 0x01, 0, 0, 0, 0, 0x10, 0}, 16).data[1], 0x12);
  ASSERT_TRUE(Send(*device_, {0x4B, 0, 0, 0, 0, 0, 0, 0, 1, 0}).good());
  clock.Advance(2000);
  EXPECT_EQ(Send(*device_, {0x42, 0, 0x40, 0x01, 0, 0, 0, 0, 0x10, 0}, 16).data[1], 0x13);
}

TEST(Reader, AnswersTheCdromCommandsAndReadsAudio) {
  const std::string dir = TempFolder("reader");
  ASSERT_TRUE(CreatePressedAudioMedium(dir + "/cd", TwelveTracks(), TaggedAudio));
  DeviceSpec spec;
  spec.kind = DeviceKind::CdromReader;
  spec.mediumDir = dir;
  auto reader = OpenDevice(spec);
  EXPECT_EQ(Send(*reader, cdb::TestUnitReady()).asc(), 0x3A);  // a fresh reader is empty
  ASSERT_TRUE(InsertMedium(*reader, dir + "/cd"));
  Settle(*reader);
  auto inquiry = Send(*reader, cdb::Inquiry(), 50);
  EXPECT_EQ(inquiry.data[0], 5);
  EXPECT_EQ(std::string(inquiry.data.begin() + 16, inquiry.data.begin() + 23).find("KXR"),
            std::string::npos);
  auto toc = Send(*reader, cdb::Toc(0), 804);
  ASSERT_TRUE(toc.good());
  EXPECT_EQ(toc.be32(8 * 3), 300u + 310u);  // track 3's address at bytes 8t..8t+3
  std::vector<std::uint8_t> select = {0,    0,    0,    8,    0x04, 0, 0, 0, 0, 0,
                                      0x09, 0x30, 0x01, 0x06, 0,    5, 0, 0, 0, 0};
  ASSERT_TRUE(Send(*reader, {0x15, 0x10, 0, 0, 0x14, 0}, 0, select).good());
  auto audio = Send(*reader, {0x28, 0, 0, 0, 0x01, 0x2C, 0, 0, 1, 0}, 2352);  // block 300
  ASSERT_TRUE(audio.good());
  std::uint8_t expected[2352];
  TaggedAudio(2, 0, expected);
  EXPECT_EQ(std::memcmp(audio.data.data(), expected, 2352), 0);
  EXPECT_TRUE(Send(*reader, {0x2B, 0, 0, 0, 0, 100, 0, 0, 0, 0}).good());
  EXPECT_EQ(Send(*reader, cdb::TrackInfo(1), 1984).asc(), 0x20);  // no vendor commands
  EXPECT_EQ(Send(*reader, cdb::Write(1), 0, std::vector<std::uint8_t>(2048)).asc(), 0x20);
}

TEST(Persistence, WrittenTracksSurviveReopening) {
  const std::string dir = TempFolder("drive");
  {
    auto device = OpenRecorder(dir);
    WriteTrack(*device, 0x02, 0x6, 1, 2048, 64, 5);
    ASSERT_TRUE(Send(*device, cdb::Close(1)).good());
    ASSERT_TRUE(Send(*device, cdb::UnloadDisc()).good());
  }
  auto device = OpenRecorder(dir);
  EXPECT_TRUE(GetDriveStatus(*device).trayOpen);
  ASSERT_TRUE(Send(*device, cdb::LoadDisc()).good());
  Settle(*device);
  auto toc = Send(*device, cdb::Toc(0), 804);
  ASSERT_TRUE(toc.good());
  EXPECT_EQ(toc.be32(16), 66u);  // lead-out after 64 blocks and the run-out
  ASSERT_TRUE(SelectReadFormat(*device, 0x00, 2048).good());
  EXPECT_EQ(Send(*device, cdb::Read6(63, 1), 2048).data, PatternBlocks(63, 1, 2048, 5));
}

// Removal prevented by one process is still prevented for the next, as with a real drive.
TEST(Persistence, PreventedRemovalSurvivesReopening) {
  const std::string dir = TempFolder("drive");
  {
    auto device = OpenRecorder(dir);
    ASSERT_TRUE(Send(*device, cdb::Lock()).good());
  }
  auto device = OpenRecorder(dir);
  EXPECT_TRUE(GetDriveStatus(*device).removalPrevented);
  EXPECT_EQ(Send(*device, cdb::UnloadDisc()).asc(), 0x53);
  ASSERT_TRUE(Send(*device, cdb::Unlock()).good());
  EXPECT_TRUE(Send(*device, cdb::UnloadDisc()).good());
}

// A flag of no known holder (a folder of an earlier version) keeps the drive locked until
// removal is allowed again.
TEST(Persistence, PreventedRemovalOfAnOlderFolderIsKept) {
  const std::string dir = TempFolder("drive");
  { OpenRecorder(dir); }
  std::ofstream(dir + "/drive.txt", std::ios::trunc) << "medium=disc\ntray=closed\nprevent=1\n";
  {
    auto device = OpenRecorder(dir);
    EXPECT_TRUE(GetDriveStatus(*device).removalPrevented);
    EXPECT_EQ(Send(*device, cdb::UnloadDisc()).asc(), 0x53);
    ASSERT_TRUE(Send(*device, cdb::Unlock()).good());
  }
  auto device = OpenRecorder(dir);
  EXPECT_FALSE(GetDriveStatus(*device).removalPrevented);
  EXPECT_TRUE(Send(*device, cdb::UnloadDisc()).good());
}

// A process that ends without allowing removal again (killed) leaves the state file saying
// "prevented"; the next process finds that process gone and the tray free, as after a reset.
TEST(Persistence, RemovalPreventedByAProcessThatIsGoneIsCleared) {
  const std::string dir = TempFolder("drive");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto device = OpenRecorder(dir);
    Send(*device, cdb::Lock());
    _exit(0);  // no unlock: as if killed
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream file(dir + "/drive.txt");
  const std::string state((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_NE(state.find("prevent=1\nholder=" + std::to_string(child)), std::string::npos) << state;
  auto device = OpenRecorder(dir);
  EXPECT_FALSE(GetDriveStatus(*device).removalPrevented);
  EXPECT_TRUE(Send(*device, cdb::UnloadDisc()).good());
}

// A process killed in the middle of a track leaves that track open with the blocks that
// reached the disc; the medium opens and the next recording can go on after it.
TEST(Persistence, KilledWriterLeavesAnOpenTrack) {
  const std::string dir = TempFolder("drive");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto device = OpenRecorder(dir);
    SelectWriteMode(*device, 2048, false);
    Send(*device, cdb::SetUpTrack(0x02, 0x6, 1));
    for (int i = 0; i < 5; ++i)
      Send(*device, cdb::Write(16), 0, PatternBlocks(i * 16, 16, 2048, 1));
    _exit(0);  // no cache flush, no close: as if killed
  }
  int status = 0;
  waitpid(child, &status, 0);
  MediumInfo info;
  std::string error;
  ASSERT_TRUE(InspectMedium(dir + "/disc", &info, nullptr, &error)) << error;
  ASSERT_EQ(info.tracks.size(), 1u);
  EXPECT_FALSE(info.tracks[0].closed);
  EXPECT_EQ(info.tracks[0].length, 80u);
  EXPECT_FALSE(std::filesystem::exists(dir + "/disc/medium.txt.tmp"));
  // The next track set-up closes the broken track as it stands and writes after it.
  auto device = OpenRecorder(dir);
  WriteTrack(*device, 0x02, 0x6, 2, 2048, 16, 2);
  ASSERT_TRUE(InspectMedium(dir + "/disc", &info));
  ASSERT_EQ(info.tracks.size(), 2u);
  EXPECT_EQ(info.tracks[1].pregapStart, 82);
}

TEST(DriveLock, SecondProcessFindsTheDriveInUse) {
  const std::string dir = TempFolder("drive");
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other process: it holds the drive until told to let go.
    auto device = OpenRecorder(dir);
    char byte = 1;
    (void)!write(ready[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  auto device = OpenRecorder(dir);
  EXPECT_TRUE(Send(*device, cdb::Inquiry(), 50).good());
  auto busy = Send(*device, cdb::TestUnitReady());
  EXPECT_EQ(busy.key(), 2);
  EXPECT_EQ(busy.asc(), 0x04);
  EXPECT_EQ(busy.ascq(), 0x80);
  EXPECT_TRUE(GetDriveStatus(*device).inUse);
  EXPECT_FALSE(InsertMedium(*device, dir + "/disc"));
  (void)!write(release[1], &byte, 1);
  waitpid(child, nullptr, 0);
  // Once the other process has gone the drive is this one's, with the disc it left.
  Settle(*device);
  EXPECT_TRUE(Send(*device, cdb::TestUnitReady()).good());
  EXPECT_FALSE(GetDriveStatus(*device).inUse);
}

}  // namespace
}  // namespace dwemu::testing
