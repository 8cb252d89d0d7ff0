// Helpers of the recording tests: one emulated recorder selected through the drive API with a
// fast suite clock, a scripted UI host, the SCSI trace, layouts of small source files, and
// ways to judge what reached the medium.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dwbridge/hosting.h"
#include "dwdrive.h"
#include "dwemu/image_io.h"
#include "dwemu/media.h"
#include "dwemu/medium.h"
#include "dwhost/clock.h"
#include "dwhost/controls.h"
#include "dwlayout.h"
#include "dwtesting/run_command.h"
#include "dwtesting/scripted_ui_host.h"
#include "dwtesting/temp_dir.h"
#include "test_files.h"

namespace rectest {

// One traced command of the SCSI trace.
struct TraceLine {
  std::vector<std::uint8_t> cdb;
  std::vector<std::uint8_t> out;
  int target = 0;
  std::size_t len = 0;
};

inline std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

inline std::string Field(const std::string& line, const std::string& key) {
  const std::string marker = " " + key + "=";
  const std::size_t at = line.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t from = at + marker.size();
  std::size_t to = line.find('=', from);
  if (to == std::string::npos) return line.substr(from);
  to = line.rfind(' ', to);
  return line.substr(from, to - from);
}

inline std::vector<TraceLine> ReadTrace(const std::string& path) {
  std::vector<TraceLine> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    TraceLine t;
    t.cdb = Hex(Field(line, "cdb"));
    t.out = Hex(Field(line, "out"));
    t.target = std::atoi(Field(line, "target").c_str());
    t.len = static_cast<std::size_t>(std::atoll(Field(line, "len").c_str()));
    lines.push_back(t);
  }
  return lines;
}

inline std::uint16_t WriteCount(const TraceLine& t) {
  return static_cast<std::uint16_t>((t.cdb[7] << 8) | t.cdb[8]);
}

// Compares two byte strings without printing them whole.
inline ::testing::AssertionResult SameBytes(const std::string& actual,
                                            const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at byte " << at;
}

// A track of a source file at write speed 2; the path must outlive the properties.
inline _zezTrackProp_t FileTrack(const std::string& path, eTrackSource source, std::uint8_t mode,
                                 eBlockSize size) {
  _zezTrackProp_t t{};
  t.bMode = mode;
  t.eBlkSize = size;
  t.bWriteSpeed = 2;
  t.eSource = source;
  t.lpszSource = const_cast<char*>(path.c_str());
  return t;
}

class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every delay of the sequences (seconds each) passes a thousand times faster.
    dwhost::SetClockScale(1000.0);
    driveDir_ = dir_.MakeDir("drive");
    setenv("DWRIGHT_SCSI_TRACE", TracePath().c_str(), 1);
    dwbridge::UseSingleVirtualRecorder(driveDir_);
    ASSERT_EQ(ctrlInit(), 0u);
    std::uint8_t count = 0;
    _cdrDriveEntry_t list[56] = {};
    ASSERT_EQ(ctrlGetCdrID(&count, list), 0u);
    ASSERT_GE(count, 1);
    ASSERT_EQ(ctrlSelDrive(list[0].dwDriveId, nullptr), 0u);
    device_ = dwbridge::DeviceAt(0, 4, 0);
    ASSERT_NE(device_, nullptr);
    mediumDir_ = dwemu::GetDriveStatus(*device_).mediumDir;
    ASSERT_FALSE(mediumDir_.empty());
  }
  void TearDown() override {
    ctrlClose();
    device_.reset();
    dwbridge::Reconfigure();
    unsetenv("DWRIGHT_SCSI_TRACE");
    dwhost::ResetClockScale();
  }

  std::string TracePath() const { return dir_.Path("scsi.trace"); }
  // Forgets the trace so far.
  void ClearTrace() { std::ofstream(TracePath(), std::ios::trunc); }
  std::vector<TraceLine> Trace() const { return ReadTrace(TracePath()); }
  std::vector<TraceLine> TraceOf(std::uint8_t opcode) const {
    std::vector<TraceLine> out;
    for (const TraceLine& t : Trace())
      if (!t.cdb.empty() && t.cdb[0] == opcode) out.push_back(t);
    return out;
  }

  dwemu::MediumInfo Info() const {
    dwemu::MediumInfo info;
    EXPECT_TRUE(dwemu::InspectMedium(mediumDir_, &info));
    return info;
  }
  dwemu::DriveStatus Status() const { return dwemu::GetDriveStatus(*device_); }
  // Closes the tray after an eject, so the next recording finds the disc again.
  void Reload() {
    ASSERT_TRUE(dwemu::LoadMedium(*device_));
    vcdrTestUnitReady();  // takes the drive's report of the medium change
  }
  // Puts a fresh blank medium of the given capacity into the drive.
  void InsertBlank(std::uint32_t capacity) {
    const std::string dir = dir_.Path("blank" + std::to_string(++media_));
    ASSERT_TRUE(dwemu::CreateBlankMedium(dir, capacity));
    ASSERT_TRUE(dwemu::InsertMedium(*device_, dir));
    mediumDir_ = dir;
    vcdrTestUnitReady();
  }
  void Inject(const std::string& fault) { ASSERT_TRUE(dwemu::InjectFault(*device_, fault)); }

  // Reads blocks of a track back through the drive API in its block size.
  std::string ReadBack(int track, std::uint32_t first, std::uint32_t count) {
    _cdrTrackInfo_t info{};
    info.bTrack = static_cast<std::uint8_t>(track);
    EXPECT_EQ(cdrGetTrackInformation(&info), 0u);
    static const std::uint32_t kSizes[5] = {2336, 2048, 2056, 2332, 2352};
    const std::uint32_t size = info.bDataMode < 5 ? kSizes[info.bDataMode] : 2048;
    EXPECT_EQ(cdrSetReadPara(4, info.bDataMode, size), 0u);
    const std::uint32_t start = (std::uint32_t{info.bStart[0]} << 24) | (info.bStart[1] << 16) |
                                (info.bStart[2] << 8) | info.bStart[3];
    std::string out;
    std::vector<std::uint8_t> buffer(std::size_t{16} * size);
    for (std::uint32_t done = 0; done < count;) {
      const std::uint32_t n = std::min<std::uint32_t>(16, count - done);
      if (cdrRead(0, start + first + done, n, buffer.data()) != 0u) {
        ADD_FAILURE() << "read of block " << first + done << " of track " << track << " failed";
        return out;
      }
      out.append(reinterpret_cast<const char*>(buffer.data()), std::size_t{n} * size);
      done += n;
    }
    return out;
  }

  // The user-data image of the medium in the drive, for outside readers.
  std::string Export() {
    std::unique_ptr<dwemu::Medium> medium = dwemu::Medium::Open(mediumDir_);
    EXPECT_NE(medium, nullptr);
    const std::string path = dir_.Path("export" + std::to_string(++scratch_) + ".iso");
    std::string error;
    EXPECT_TRUE(medium && dwemu::ExportUserDataImage(*medium, path, &error)) << error;
    return path;
  }
  // A file extracted by osirrox from an exported image, opened at its last session.
  std::string Extract(const std::string& image, const std::string& path) {
    return Osirrox({"-indev", image, "-extract", path});
  }
  // The same from the session that starts at block session.
  std::string Extract(const std::string& image, std::uint32_t session, const std::string& path) {
    return Osirrox(
        {"-load", "sbsector", std::to_string(session), "-indev", image, "-extract", path});
  }

  // Layouts of small source files.
  std::string Wav(const std::string& name, std::uint32_t blocks) {
    return dir_.WriteFile(name, enginetest::WavBytes(std::size_t{blocks} * 2352));
  }
  static void SetCloseMode(std::uint32_t mode) {
    _zezSessionProp_t s{};
    ASSERT_EQ(zezGetSessionProp(0, &s), 0);
    s.dwCloseMode = mode;
    ASSERT_EQ(zezSetSessionProp(0, &s), 0);
  }
  // End block as the Write CD-R dialog computes it.
  static std::uint32_t EndBlock() {
    std::uint8_t address[4] = {};
    cdrGetFirstWritableAddr(0, 0, 1, address);
    return vcdrConvertAddress(address) + zezGetTotalBlk() + 150;
  }
  int Burn(unsigned char testMode, int writeOption, unsigned char dao = 0, int tempImage = 0) {
    details_ = 0xDEADBEEF;
    return zezBurnIt(nullptr, &details_, EndBlock(), 2, testMode, dao, tempImage, writeOption, 1,
                     &progress_, &status_, &source_, &mode_);
  }

  dwtesting::TempDir dir_;
  std::string driveDir_;
  std::string mediumDir_;
  std::shared_ptr<dwemu::Device> device_;
  dwtesting::ScopedUiHost ui_;
  dwhost::MemoryProgress progress_;
  dwhost::MemoryEdit status_;
  dwhost::MemoryEdit source_;
  dwhost::MemoryEdit mode_;
  std::uint32_t details_ = 0;
  int media_ = 0;

 private:
  // Runs osirrox with the arguments and a fresh output path; the output file's bytes.
  std::string Osirrox(std::vector<std::string> args) {
    const std::string out = dir_.Path("x" + std::to_string(++scratch_));
    args.insert(args.begin(), "osirrox");
    args.push_back(out);
    const dwtesting::CommandResult r = dwtesting::RunCommand(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return dwtesting::ReadFile(out);
  }

  int scratch_ = 0;  // numbers the exported images and extracted files
};

}  // namespace rectest
