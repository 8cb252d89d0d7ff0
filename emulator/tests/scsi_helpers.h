// Test helpers: send CDBs built from their own bytes to an emulated device, as the command
// module will send them, and read the answers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "dwemu/device.h"
#include "dwemu/media.h"
#include "dwhost/clock.h"

namespace dwemu::testing {

// The outcome of one command. After a command that sent data, the data member holds the bytes
// sent, not a reply.
struct Answer {
  ScsiResult result;
  std::vector<std::uint8_t> data;
  std::uint8_t status() const { return result.targetStatus; }
  // Sense data too short to hold the field reads as 0, so a good command without sense has key 0.
  // The offsets 2, 12 and 13 are those of fixed-format sense.
  std::uint8_t key() const { return result.sense.size() > 2 ? result.sense[2] & 0x0F : 0; }
  std::uint8_t asc() const { return result.sense.size() > 12 ? result.sense[12] : 0; }
  std::uint8_t ascq() const { return result.sense.size() > 13 ? result.sense[13] : 0; }
  bool good() const { return result.targetStatus == kStatusGood; }
  // Big-endian, as SCSI fields are. Each byte is widened before the shift, since a promoted int
  // would overflow for 0x80 and above shifted by 24. A short buffer makes at() throw.
  std::uint32_t be32(std::size_t at) const {
    return (std::uint32_t{data.at(at)} << 24) | (std::uint32_t{data.at(at + 1)} << 16) |
           (std::uint32_t{data.at(at + 2)} << 8) | data.at(at + 3);
  }
  std::uint32_t be16(std::size_t at) const {
    return (std::uint32_t{data.at(at)} << 8) | data.at(at + 1);
  }
};

// Sends cdb with a buffer of inLength bytes from the device, or the bytes of out to it.
inline Answer Send(Device& device, std::vector<std::uint8_t> cdb, std::size_t inLength = 0,
                   std::vector<std::uint8_t> out = {}) {
  // The command only points into cdb and answer.data, so both must stay alive and unmoved until
  // Execute returns.
  Answer answer;
  ScsiCommand command;
  command.cdb = cdb.data();
  command.cdbLength = cdb.size();
  // Outgoing bytes take precedence: with a non-empty out, inLength is ignored. With neither, the
  // command is sent without a data phase.
  if (!out.empty()) {
    answer.data = std::move(out);
    command.direction = Direction::ToTarget;
  } else {
    // Zero-filled at full length and not cut to the bytes transferred, so a part the device leaves
    // untouched reads as zeros.
    answer.data.assign(inLength, 0);
    command.direction = inLength ? Direction::FromTarget : Direction::None;
  }
  command.data = answer.data.empty() ? nullptr : answer.data.data();
  command.dataLength = answer.data.size();
  answer.result = device.Execute(command);
  return answer;
}

inline std::vector<std::uint8_t> Be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

inline std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A fresh folder per test under the build tree's test home.
inline std::string TempFolder(const std::string& name) {
  // Valid only while a test is running; outside one gtest returns null here.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path base = std::filesystem::temp_directory_path() / "dwemu-tests";
  // The environment variable replaces the system's temporary folder when it is set.
  if (const char* bin = std::getenv("DWRIGHT_BINARY_DIR"))
    base = std::filesystem::path(bin) / "test-home" / "dwemu";
  // Parameterized tests have slashes in their suite and test names, so the path can be several
  // folders deep, hence create_directories below. Asking twice for the same name within a test
  // wipes the first folder.
  const auto dir = base / (std::string(info->test_suite_name()) + "." + info->name() + "." + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Commands as the model-1 module sends them.
namespace cdb {
inline std::vector<std::uint8_t> TestUnitReady() { return {0x00, 0, 0, 0, 0, 0}; }
inline std::vector<std::uint8_t> Inquiry() { return {0x12, 0, 0, 0, 0x32, 0}; }
inline std::vector<std::uint8_t> RequestSense() { return {0x03, 0, 0, 0, 0x14, 0}; }
inline std::vector<std::uint8_t> ResetMedium() { return {0x01, 0, 0, 0, 0, 0x40}; }
inline std::vector<std::uint8_t> LoadDisc() { return {0x1B, 0, 0, 0, 0x03, 0}; }
inline std::vector<std::uint8_t> UnloadDisc() { return {0x1B, 0, 0, 0, 0x02, 0}; }
inline std::vector<std::uint8_t> Lock() { return {0x1E, 0, 0, 0, 0x01, 0}; }
inline std::vector<std::uint8_t> Unlock() { return {0x1E, 0, 0, 0, 0x00, 0}; }
inline std::vector<std::uint8_t> FreeBuffer() { return {0xEA, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
inline std::vector<std::uint8_t> ModeSense(std::uint8_t page, std::uint8_t length) {
  return {0x1A, 0, page, 0, length, 0};
}
// The length must equal the size of the parameter list sent with it: 16 with a page, 12 without.
inline std::vector<std::uint8_t> ModeSelect(std::uint8_t length) {
  return {0x15, 0x10, 0, 0, length, 0};
}
// The 0xE9 queries share an opcode and differ in the last byte. Bytes 7 and 8 are the allocation
// length, 0x07C0 = 1984, and callers pass the same size to Send.
inline std::vector<std::uint8_t> TrackInfo(std::uint8_t track) {
  return {0xE9, 0, 0, 0, 0, 0, track, 0x07, 0xC0, 0xC0};
}
inline std::vector<std::uint8_t> DiscInfo() {
  return {0xE9, 0, 0, 0, 0, 0, 0x01, 0x00, 0x0C, 0x40};
}
inline std::vector<std::uint8_t> Pma(std::uint8_t track) {
  return {0xE9, 0, 0, 0, 0, 0, track, 0x00, 0x80, 0x80};
}
// 0x0324 = 804 bytes: a 4-byte header and 100 entries of 8 bytes.
inline std::vector<std::uint8_t> Toc(std::uint8_t start) {
  return {0x43, 0, 0, 0, 0, 0, start, 0x03, 0x24, 0x00};
}
inline std::vector<std::uint8_t> SessionInfo() {
  return {0x43, 0, 0, 0, 0, 0, 0, 0x00, 0x0C, 0x40};
}
// 0x0445 = 1093 bytes: a 4-byte header and 99 entries of 11 bytes. Entries of sessions before the
// given one are left out.
inline std::vector<std::uint8_t> FullToc(std::uint8_t session) {
  return {0x43, 0, 0, 0, 0, 0, session, 0x04, 0x45, 0x80};
}
inline std::vector<std::uint8_t> ReadCapacity() { return {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
// The address has only 21 bits in this CDB; higher bits are dropped silently. Block 300 becomes
// 0x00, 0x01, 0x2C.
inline std::vector<std::uint8_t> Read6(std::uint32_t lba, std::uint8_t count) {
  return {0x08,
          static_cast<std::uint8_t>((lba >> 16) & 0x1F),
          static_cast<std::uint8_t>(lba >> 8),
          static_cast<std::uint8_t>(lba),
          count,
          0x80};
}
// A 12-byte CDB: two bytes, the address, the block count, then two more bytes.
inline std::vector<std::uint8_t> ReadCdda(std::uint32_t lba, std::uint32_t count) {
  return Cat({{0xD4, 0}, Be32(lba), Be32(count), {0, 0x80}});
}
// The address stays 0 because the recorder continues at its own position; only the block count
// varies.
inline std::vector<std::uint8_t> Write(std::uint16_t count) {
  return {0x2A,
          0,
          0,
          0,
          0,
          0,
          0,
          static_cast<std::uint8_t>(count >> 8),
          static_cast<std::uint8_t>(count),
          0};
}
inline std::vector<std::uint8_t> SyncCache() { return {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
// What to close: 0 for the disc, 1 for the session, 2 for the track.
inline std::vector<std::uint8_t> Close(std::uint8_t what) {
  return {0xE3, 0x01, 0, 0, 0, 0, 0, 0, what, 0};
}
// Track set-up: data form, control nibble, track number.
inline std::vector<std::uint8_t> SetUpTrack(std::uint8_t form, std::uint8_t control,
                                            std::uint8_t track) {
  // The nibble goes into the high half, so data control 0x6 is sent as 0x60.
  return {0xE2, 0, form, static_cast<std::uint8_t>(control << 4), track, 0x01, 0, 0, 0, 0x40};
}
}  // namespace cdb

// MODE SELECT of page 0x23 with a block length and the test-write bit, as the write
// parameters are set.
inline Answer SelectWriteMode(Device& device, std::uint32_t blockLength, bool test) {
  // A 4-byte header whose last byte gives the descriptor size, 8; then the descriptor, ending in a
  // 24-bit block length; then the 4-byte page, 16 bytes in all. A length of 2352 is sent as 0x00,
  // 0x09, 0x30.
  std::vector<std::uint8_t> p = {0,
                                 0,
                                 0,
                                 8,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 static_cast<std::uint8_t>(blockLength >> 16),
                                 static_cast<std::uint8_t>(blockLength >> 8),
                                 static_cast<std::uint8_t>(blockLength),
                                 0x23,
                                 0x02,
                                 0x00,
                                 static_cast<std::uint8_t>(test ? 0x02 : 0x00)};
  return Send(device, cdb::ModeSelect(16), 0, p);
}

// Sends header and descriptor without a page. Density and block length together choose the format:
// at 2352 bytes, density 0x00 reads raw sectors and 0x81 reads audio.
inline Answer SelectReadFormat(Device& device, std::uint8_t density, std::uint32_t blockLength) {
  std::vector<std::uint8_t> p = {0,
                                 0,
                                 0,
                                 8,
                                 density,
                                 0,
                                 0,
                                 0,
                                 0,
                                 static_cast<std::uint8_t>(blockLength >> 16),
                                 static_cast<std::uint8_t>(blockLength >> 8),
                                 static_cast<std::uint8_t>(blockLength)};
  return Send(device, cdb::ModeSelect(12), 0, p);
}

// Blocks whose bytes tell their track and index, so read-back can be checked.
inline std::vector<std::uint8_t> PatternBlocks(std::uint32_t first, std::uint32_t count,
                                               std::uint32_t size, std::uint8_t tag) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(count) * size);
  for (std::uint32_t b = 0; b < count; ++b) {
    for (std::uint32_t i = 0; i < size; ++i) {
      // Depends only on the block's index, the byte's position and the tag, so any range can be
      // rebuilt alone: block 5 with tag 3 starts with 5 * 7 + 3 = 38. Bytes wrap at 256, so blocks
      // 256 apart are identical.
      data[static_cast<std::size_t>(b) * size + i] =
          static_cast<std::uint8_t>((first + b) * 7 + i + tag);
    }
  }
  return data;
}

// Writes one track-at-once track of count blocks in 16-block batches and ends it.
inline void WriteTrack(Device& device, std::uint8_t form, std::uint8_t control, std::uint8_t track,
                       std::uint32_t blockSize, std::uint32_t count, std::uint8_t tag,
                       bool test = false) {
  // The block length comes first because the set-up checks it against the form. A failed ASSERT
  // leaves only this function; the calling test runs on, already marked as failed.
  ASSERT_TRUE(SelectWriteMode(device, blockSize, test).good());
  auto setup = Send(device, cdb::SetUpTrack(form, control, track));
  ASSERT_TRUE(setup.good()) << "set-up sense " << int(setup.key()) << "/" << int(setup.asc());
  for (std::uint32_t done = 0; done < count;) {
    // The last batch takes what is left: 40 blocks go out as 16, 16 and 8.
    const std::uint32_t n = std::min<std::uint32_t>(16, count - done);
    auto w = Send(device, cdb::Write(static_cast<std::uint16_t>(n)), 0,
                  PatternBlocks(done, n, blockSize, tag));
    ASSERT_TRUE(w.good()) << "write sense " << int(w.key()) << "/" << int(w.asc());
    done += n;
  }
  // The sync ends the track; the tests look at the medium or close only after it.
  ASSERT_TRUE(Send(device, cdb::SyncCache()).good());
}

// By default the recorder has no injected faults and runs at instant speed, so tests do not wait
// for a simulated drive.
inline std::shared_ptr<Device> OpenRecorder(const std::string& dir,
                                            std::vector<std::string> faults = {},
                                            SpeedModel speed = SpeedModel::Instant) {
  DeviceSpec spec;
  spec.mediumDir = dir;
  spec.faults = std::move(faults);
  spec.speed = speed;
  return OpenDevice(spec);
}

// A fresh drive answers the medium change of its first load once; this takes it.
inline void Settle(Device& device) {
  // Stops at the first good answer. After three failures it returns without reporting anything,
  // and the test's next command meets the pending condition.
  for (int i = 0; i < 3; ++i) {
    if (Send(device, cdb::TestUnitReady()).good()) return;
  }
}

// A settled recorder with the blank disc of a fresh drive folder.
class RecorderTest : public ::testing::Test {
 protected:
  // The folder must exist and be empty before the device opens on it, and the medium change is
  // taken last so that a test's first command is not refused for it.
  void SetUp() override {
    dir_ = TempFolder("drive");
    device_ = OpenRecorder(dir_);
    Settle(*device_);
  }
  // Kept so that tests can inspect the medium on disk, in its "disc" subfolder, beside the open
  // device.
  std::string dir_;
  std::shared_ptr<Device> device_;
};

}  // namespace dwemu::testing
