// The records the engine relies on (result codes, the medium record, capacity, TOC, sessions,
// track information, first writable address) are the same from model 1 and from the MMC module
// for the same disc: each disc goes into an emulated model-1 recorder and into an emulated MMC
// writer in turn, and every record is compared field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "drive_test_support.h"
#include "dwbridge/hosting.h"
#include "dwdrive.h"
#include "dwemu/media.h"
#include "dwemu/medium.h"

namespace drive_test {
namespace {

constexpr std::uint32_t kModel1 = 0x000400FF;
constexpr std::uint32_t kMmc = 0x000500FF;

std::string Bytes4(const std::uint8_t* b) {
  return std::to_string((std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
}

// Every record of one disc as one text, a line per record, so that a difference shows where.
std::string Records() {
  std::ostringstream out;
  _cdrMedium_t medium;
  std::uint32_t result = cdrGetMedium(&medium);
  out << "medium " << result << ": " << +medium.bDiscType << ' ' << +medium.bNotCdr << ' '
      << +medium.bDiscSize << ' ' << +medium.bAppendable << ' ' << +medium.bMultiSession << ' '
      << +medium.bDataKind << ' ' << +medium.bAudioKind << '\n';
  std::uint32_t capacity = 0, second = 0;
  result = cdrGetCapacity(&capacity, &second);
  out << "capacity " << result << ": " << capacity << ' ' << second << '\n';
  std::uint8_t first = 0, last = 0;
  _cdrTocEntry_t toc[99] = {};
  result = cdrGetTOC(&first, &last, toc);
  out << "toc " << result << ": " << +first << '-' << +last;
  if (result == 0)
    for (int t = first; t <= last; ++t)
      out << " [" << +toc[t - 1].bTrack << ' ' << +toc[t - 1].bControl << ' '
          << Bytes4(toc[t - 1].bStart) << ']';
  out << '\n';
  std::uint8_t firstSession = 0, lastSession = 0;
  _cdrLastSession_t lastRecord{};
  result = cdrGetTOCLastSession(&firstSession, &lastSession, &lastRecord);
  out << "last session " << result << ": " << +firstSession << ' ' << +lastSession << ' '
      << +lastRecord.bControl << ' ' << +lastRecord.bTrack << ' ' << Bytes4(lastRecord.bStart)
      << '\n';
  for (std::uint32_t s = 1; result == 0 && s <= lastSession; ++s) {
    std::uint8_t sessionLast = 0, count = 0, track = 0, start[4] = {};
    const std::uint32_t r = cdrGetTOCSession(s, &sessionLast, &count, &track, start);
    out << "session " << s << ' ' << r << ": " << +sessionLast << ' ' << +count << ' ' << +track
        << ' ' << Bytes4(start) << '\n';
  }
  for (std::uint8_t t = 1; t <= 8; ++t) {
    _cdrTrackInfo_t info{};
    info.bTrack = t;
    info.bTrackStatus = 0xFF;  // as the engine asks: left alone unless the drive states one
    const std::uint32_t r = cdrGetTrackInformation(&info);
    out << "track " << +t << ' ' << r << ": " << +info.bTrackCount << ' ' << Bytes4(info.bStart)
        << ' ' << info.dwLength << ' ' << +info.bCopyProhibited << ' ' << +info.bTrackKind << ' '
        << +info.bDataMode << ' ' << info.dwSecondAddress << ' ' << +info.bRecordingState << ' '
        << +info.bTrackStatus << '\n';
    if (r != 0 || t > info.bTrackCount) break;  // the next track to write ends the list
  }
  std::uint8_t address[4] = {};
  result = cdrGetFirstWritableAddr(0, 0, 0, address);
  out << "first writable " << result << ": " << (result == 0 ? Bytes4(address) : "") << '\n';
  return out.str();
}

class SameRecords : public BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    const auto drives = folder_ / "drives";
    ASSERT_TRUE(dwemu::CreateDriveFolder((drives / "model1").string(), dwemu::DriveModel::Model1));
    ASSERT_TRUE(dwemu::CreateDriveFolder((drives / "mmc").string(), dwemu::DriveModel::Mmc));
    dwbridge::UseConfiguration(
        "real-devices = off\n[adapter]\n[device 4:0]\nkind = recorder\n"
        "medium = " +
        (drives / "model1").string() +
        "\n[device 5:0]\nkind = mmc\nmedium = " + (drives / "mmc").string() + "\n");
    ASSERT_EQ(ctrlInit(), 0u);
    std::uint8_t count = 0;
    _cdrDriveEntry_t list[56];
    ASSERT_EQ(ctrlGetCdrID(&count, list), 0u);
    ASSERT_EQ(count, 2);  // both are recorders
  }
  void TearDown() override {
    ctrlClose();
    BusFixture::TearDown();
  }

  std::string RecordsIn(std::uint32_t drive, const std::string& medium) {
    auto device = dwbridge::DeviceAt(0, static_cast<int>(drive >> 16 & 0xFF), 0);
    std::string error;
    EXPECT_TRUE(dwemu::InsertMedium(*device, medium, &error)) << error;
    EXPECT_EQ(ctrlSelDrive(drive, nullptr), 0u);
    cdrTestUnitReady();  // the medium change
    const std::string records = Records();
    EXPECT_TRUE(dwemu::RemoveMedium(*device, &error)) << error;
    return records;
  }

  // The records of both drives, without the lines whose record starts with one of `except`
  // (where the MMC module knows more than model 1).
  void ExpectSame(const std::string& medium, const std::vector<std::string>& except = {}) {
    const std::string model1 = Without(RecordsIn(kModel1, medium), except);
    const std::string mmc = Without(RecordsIn(kMmc, medium), except);
    EXPECT_EQ(mmc, model1) << "model 1:\n" << model1 << "MMC:\n" << mmc;
  }

  static std::string Without(const std::string& records, const std::vector<std::string>& except) {
    std::istringstream lines(records);
    std::string line, kept;
    while (std::getline(lines, line)) {
      bool skip = false;
      for (const std::string& prefix : except) skip = skip || line.rfind(prefix + " ", 0) == 0;
      if (!skip) kept += line + '\n';
    }
    return kept;
  }

  std::string Medium(const char* name) { return (folder_ / "media" / name).string(); }
};

// A written disc made straight on a medium: tracks of (mode, blocks), sessions closed as asked.
struct TrackPlan {
  dwemu::TrackMode mode;
  std::uint32_t blocks;
  int session;
};

void Write(const std::string& dir, const std::vector<TrackPlan>& tracks, int closedSessions,
           bool finalize) {
  std::string error;
  auto medium =
      dwemu::Medium::CreateBlank(dir, dwemu::kCapacity74Min, dwemu::DiscSize::Mm120, &error);
  ASSERT_TRUE(medium) << error;
  int session = 1;
  for (const TrackPlan& plan : tracks) {
    if (plan.session != session) {
      ASSERT_TRUE(medium->CloseSession(false, 0x00, &error)) << error;
      session = plan.session;
    }
    dwemu::TrackRecord track;
    track.mode = plan.mode;
    track.blockSize = dwemu::UserBlockSize(plan.mode);
    track.copyPermitted = true;
    ASSERT_TRUE(medium->BeginTrack(track, false, &error)) << error;
    std::vector<std::uint8_t> data(std::size_t{plan.blocks} * track.blockSize, 0x5A);
    ASSERT_TRUE(medium->AppendBlocks(data.data(), plan.blocks, &error)) << error;
    ASSERT_TRUE(medium->CloseTrack(dwemu::kRunOutBlocks, &error)) << error;
  }
  if (closedSessions >= session) {
    ASSERT_TRUE(medium->CloseSession(finalize, 0x00, &error)) << error;
  }
}

using dwemu::TrackMode;

TEST_F(SameRecords, BlankDiscs) {
  ASSERT_TRUE(dwemu::CreateBlankMedium(Medium("74"), dwemu::BlankDisc::Min74));
  ExpectSame(Medium("74"));
  ASSERT_TRUE(dwemu::CreateBlankMedium(Medium("80"), dwemu::BlankDisc::Min80));
  ExpectSame(Medium("80"));
}

TEST_F(SameRecords, DataSessions) {
  Write(Medium("one"), {{TrackMode::Mode1, 600, 1}}, 1, false);
  ExpectSame(Medium("one"));
  Write(Medium("two"), {{TrackMode::Mode1, 600, 1}, {TrackMode::Mode1, 300, 2}}, 2, false);
  ExpectSame(Medium("two"));
}

TEST_F(SameRecords, MixedFinalisedAndAudioOpen) {
  // On a closed disc model 1 still describes a next track (at 150, no room) and fails the first
  // writable address with a stale code; the MMC module says there is no next track (33).
  Write(Medium("mixed"), {{TrackMode::Mode1, 600, 1}, {TrackMode::Audio, 450, 1}}, 1, true);
  ExpectSame(Medium("mixed"), {"track 3", "first writable"});
  // Model 1 has no table of contents before a session is closed; an MMC drive gives the open
  // session's tracks.
  Write(Medium("audio"), {{TrackMode::Audio, 450, 1}, {TrackMode::Audio, 300, 1}}, 0, false);
  ExpectSame(Medium("audio"), {"toc", "last session", "session"});
}

// A track an interrupted recording left open: status 0 from both, so the engine refuses to
// append behind it.
TEST_F(SameRecords, TrackLeftOpen) {
  std::string error;
  auto medium = dwemu::Medium::CreateBlank(Medium("open"), dwemu::kCapacity74Min,
                                           dwemu::DiscSize::Mm120, &error);
  ASSERT_TRUE(medium) << error;
  dwemu::TrackRecord track;
  ASSERT_TRUE(medium->BeginTrack(track, false, &error)) << error;
  std::vector<std::uint8_t> data(300 * 2048, 0x5A);
  ASSERT_TRUE(medium->AppendBlocks(data.data(), 300, &error)) << error;
  medium.reset();
  // The rest of an open track's record differs: model 1 measures it to the end of the disc.
  for (std::uint32_t drive : {kModel1, kMmc}) {
    const std::string records = RecordsIn(drive, Medium("open"));
    const auto line = records.find("track 1 0: ");
    ASSERT_NE(line, std::string::npos) << records;
    const std::string record = records.substr(line, records.find('\n', line) - line);
    EXPECT_EQ(record.substr(record.rfind(' ') + 1), "0") << record;  // the track status
  }
}

// Model 1 has no track information for a pressed disc (57); the MMC module gives it, with
// the lengths of the table of contents.
TEST_F(SameRecords, PressedAudio) {
  ASSERT_TRUE(dwemu::CreatePressedAudioMedium(Medium("pressed"), {450, 300}));
  ExpectSame(Medium("pressed"), {"track", "first writable"});
  const std::string mmc = RecordsIn(kMmc, Medium("pressed"));
  EXPECT_NE(mmc.find("track 1 0: 2 0 450 1 0 4 0 "), std::string::npos) << mmc;
  EXPECT_NE(mmc.find("track 2 0: 2 450 300 1 0 4 0 "), std::string::npos) << mmc;
}

}  // namespace
}  // namespace drive_test
