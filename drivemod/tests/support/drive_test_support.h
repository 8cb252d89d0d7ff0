// Test support for the drive access layer and the command module: a scripted SCSI device that
// records every command and answers from per-opcode handlers, answer builders, a reader for the
// bridge's SCSI trace and a fixture that puts the device on a virtual adapter.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dwbridge.h"
#include "dwbridge/hosting.h"
#include "dwemu/device.h"

namespace drive_test {

using Bytes = std::vector<std::uint8_t>;

// Replaces a real drive with a device that keeps a copy of each command and answers from scripts,
// and reads back what the bridge traced. BusFixture sets up the folder, the trace and a
// configuration without real devices; Place then attaches a ScriptedRecorder, which the test
// scripts before calling the code under test. A command is recorded first and then answered by an
// opcode handler, a scripted mode page, or a default success. Afterwards Sent shows the commands
// as the device received them and Trace shows them as the bridge logged them.
struct SentCommand {
  Bytes cdb;
  dwemu::Direction direction = dwemu::Direction::None;
  std::size_t dataLength = 0;
  Bytes dataOut;
};

// Copies an answer into the command's buffer (never more than it holds).
inline dwemu::ScsiResult Answer(const dwemu::ScsiCommand& command, const Bytes& data) {
  dwemu::ScsiResult result;
  const std::size_t count = std::min(data.size(), command.dataLength);
  // An empty answer may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (count != 0) std::memcpy(command.data, data.data(), count);
  // Reports what was copied, not what was asked for, so a short answer shows as one.
  result.transferred = count;
  return result;
}

// CHECK CONDITION with fixed-format sense data.
inline dwemu::ScsiResult Check(std::uint8_t senseKey, std::uint8_t asc) {
  dwemu::ScsiResult result;
  result.targetStatus = dwemu::kStatusCheckCondition;
  // Eighteen bytes: the eight up to the additional length field, and the 10 that this field
  // announces.
  result.sense.assign(18, 0);
  result.sense[0] = 0x70;
  // The whole byte is taken, so a caller can add flag bits: 0x82 is key 2 with the
  // incorrect-length bit.
  result.sense[2] = senseKey;
  result.sense[7] = 10;
  result.sense[12] = asc;
  return result;
}

// Busy comes as a bare status without sense data, so there is no key or code to map.
inline dwemu::ScsiResult Busy() {
  dwemu::ScsiResult result;
  result.targetStatus = dwemu::kStatusBusy;
  return result;
}

// A 36-byte INQUIRY answer, space padded.
inline Bytes Inquiry(std::uint8_t type, const std::string& vendor, const std::string& product,
                     std::size_t length = 50) {
  // The length must be at least 36, since the text fields below are written up to byte 35 without
  // a check.
  Bytes data(length, 0);
  data[0] = type;
  // The additional length counts the bytes after this one: 45 for an answer of 50.
  data[4] = static_cast<std::uint8_t>(length - 5);
  std::memset(data.data() + 8, ' ', 28);
  // Names are cut at 8 and 16 characters; shorter ones keep the spaces written before.
  std::memcpy(data.data() + 8, vendor.data(), std::min<std::size_t>(vendor.size(), 8));
  std::memcpy(data.data() + 16, product.data(), std::min<std::size_t>(product.size(), 16));
  std::memcpy(data.data() + 32, "1.00", 4);
  // A rising pattern from 0xA0 marks the bytes past the standard part, so a copy that goes too far
  // or is shifted can be seen.
  for (std::size_t i = 36; i < length; ++i) data[i] = static_cast<std::uint8_t>(0xA0 + i - 36);
  return data;
}

// Mode data of one page: header with block descriptor length 8, the descriptor, then the page.
inline Bytes ModePage(std::uint8_t code, std::size_t total,
                      const std::map<std::size_t, std::uint8_t>& pageBytes = {},
                      std::uint8_t density = 0, std::uint32_t blockLength = 0) {
  // The total includes 4 bytes of header, 8 of descriptor and 2 of page header, so it must be at
  // least 14.
  Bytes data(total, 0);
  data[0] = static_cast<std::uint8_t>(total - 1);
  data[3] = 8;
  data[4] = density;
  // The block length takes three bytes: 2048 becomes 00 08 00.
  data[9] = static_cast<std::uint8_t>(blockLength >> 16);
  data[10] = static_cast<std::uint8_t>(blockLength >> 8);
  data[11] = static_cast<std::uint8_t>(blockLength);
  data[12] = static_cast<std::uint8_t>(0x80 | code);  // parameters savable
  // The page length leaves out the first 14 bytes; a total of 16 leaves 2.
  data[13] = static_cast<std::uint8_t>(total - 14);
  // Offsets count from the page code, so the first parameter is 2. An offset must stay below total
  // - 12, as nothing checks it here.
  for (const auto& [offset, value] : pageBytes) data[12 + offset] = value;
  return data;
}

// A device whose answers can be changed while it is attached. One mutex guards the scripts and the
// command log, because commands and the test may come from different threads.
class ScriptedRecorder : public dwemu::Device {
 public:
  using Handler = std::function<dwemu::ScsiResult(const dwemu::ScsiCommand&)>;

  explicit ScriptedRecorder(std::uint8_t type = 5, std::string product = "KXR7100")
      : type_(type), product_(std::move(product)) {}

  // Answers every command with this opcode from the handler.
  void On(std::uint8_t opcode, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[opcode] = std::move(handler);
  }
  // Answers MODE SENSE of one page with fixed mode data.
  void OnModeSense(std::uint8_t page, Bytes data) {
    std::lock_guard lock(mutex_);
    modePages_[page] = std::move(data);
  }

  // Logs the command, then picks the answer in a fixed order: handler, mode page, INQUIRY, plain
  // success.
  dwemu::ScsiResult Execute(const dwemu::ScsiCommand& command) override {
    Handler handler;
    std::optional<Bytes> modePage;
    {
      // The lock covers the log and the lookup only. The handler is copied and runs after the lock
      // is released, so it can call On or Sent itself without deadlock.
      std::lock_guard lock(mutex_);
      SentCommand sent;
      sent.cdb.assign(command.cdb, command.cdb + command.cdbLength);
      sent.direction = command.direction;
      sent.dataLength = command.dataLength;
      if (command.direction == dwemu::Direction::ToTarget && command.data) {
        // The bytes are copied now because the buffer belongs to the caller and may be reused
        // after the command.
        sent.dataOut.assign(command.data, command.data + command.dataLength);
      }
      sent_.push_back(std::move(sent));
      const std::uint8_t opcode = command.cdb[0];
      if (auto it = handlers_.find(opcode); it != handlers_.end()) handler = it->second;
      if (opcode == 0x1A) {
        // The mask drops the page control bits, so current, default and saved values of a page get
        // the same answer.
        if (auto it = modePages_.find(command.cdb[2] & 0x3F); it != modePages_.end())
          modePage = it->second;
      }
    }
    // A handler for 0x1A therefore hides the scripted mode pages.
    if (handler) return handler(command);
    if (modePage) return Answer(command, *modePage);
    if (command.cdb[0] == 0x12) return Answer(command, Inquiry(type_, "KESTROVA", product_));
    dwemu::ScsiResult good;
    good.transferred = command.direction == dwemu::Direction::None ? 0 : command.dataLength;
    if (command.direction == dwemu::Direction::FromTarget && command.data) {
      // An unscripted read succeeds with zeros in the full length, so old buffer contents cannot
      // pass for an answer.
      std::memset(command.data, 0, command.dataLength);
    }
    return good;
  }
  dwemu::DeviceKind Kind() const override { return dwemu::DeviceKind::Recorder; }
  std::uint8_t PeripheralType() const override { return type_; }

  // Returns a copy, which later commands do not change.
  std::vector<SentCommand> Sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  // The commands with this opcode.
  std::vector<SentCommand> Sent(std::uint8_t opcode) const {
    std::vector<SentCommand> matching;
    for (const SentCommand& command : Sent()) {
      if (command.cdb[0] == opcode) matching.push_back(command);
    }
    return matching;
  }
  // Forgets the commands but keeps the scripts.
  void Clear() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }

 private:
  std::uint8_t type_;
  std::string product_;
  mutable std::mutex mutex_;
  std::map<std::uint8_t, Handler> handlers_;
  std::map<std::uint8_t, Bytes> modePages_;
  std::vector<SentCommand> sent_;
};

// One line of the bridge's SCSI trace.
struct TraceLine {
  std::string address;
  std::string cdb;    // hex bytes as sent, CDB length field bytes long
  std::string flags;  // e.g. 0x08
  std::string out;    // the first bytes sent to the target
  int status = 0;
  int target = 0;
  std::string sense;
  long length = 0;  // bytes transferred
};

// Cuts out the text between "key=" and " next=", so a value may contain spaces: in "cdb=1A 00
// flags=0x00", cdb is "1A 00". An absent key gives an empty string, which the number fields turn
// into 0.
inline std::string Field(const std::string& line, const std::string& key, const std::string& next) {
  const auto begin = line.find(key + "=");
  if (begin == std::string::npos) return {};
  const auto from = begin + key.size() + 1;
  const auto end = next.empty() ? std::string::npos : line.find(" " + next + "=", from);
  return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Relies on the order in which the fields stand in the line, since each one ends where the next
// begins. A file that does not exist gives no lines.
inline std::vector<TraceLine> ReadTrace(const std::string& path) {
  std::vector<TraceLine> lines;
  std::ifstream file(path);
  std::string text;
  while (std::getline(file, text)) {
    TraceLine line;
    line.address = text.substr(0, text.find(' '));
    line.cdb = Field(text, "cdb", "flags");
    line.flags = Field(text, "flags", "out");
    line.out = Field(text, "out", "status");
    line.status = std::atoi(Field(text, "status", "hastat").c_str());
    line.target = std::atoi(Field(text, "target", "sense").c_str());
    line.sense = Field(text, "sense", "len");
    line.length = std::atol(Field(text, "len", "").c_str());
    lines.push_back(line);
  }
  return lines;
}

inline std::string Hex(const Bytes& bytes) {
  std::string text;
  // Two digits and the terminator fit. The result has the same form as the trace's cdb field, so
  // both compare with the same text.
  char digits[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    if (i) text += ' ';
    text += digits;
  }
  return text;
}

// Puts scripted devices on virtual adapters with the SCSI trace switched on, and takes everything
// down again afterwards.
class BusFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    folder_ =
        std::filesystem::path(base ? base : "/tmp") / ("drive-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    tracePath_ = (folder_ / "scsi-trace.txt").string();
    // Tests in one process share the folder name, so a trace left by an earlier one must not be
    // read again.
    std::filesystem::remove(tracePath_);
    ::setenv("DWRIGHT_SCSI_TRACE", tracePath_.c_str(), 1);
    dwbridge::UseConfiguration("real-devices = off\n");
  }
  void TearDown() override {
    dwbridge::Reconfigure();
    ::unsetenv("DWRIGHT_SCSI_TRACE");
    // With an error code the removal does not throw, so a failed clean-up does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Returns the attached device itself, so scripts added later still take effect. The logical unit
  // is 0 here.
  std::shared_ptr<ScriptedRecorder> Place(int adapter, int target, std::uint8_t type = 5,
                                          const std::string& product = "KXR7100") {
    auto device = std::make_shared<ScriptedRecorder>(type, product);
    dwbridge::AttachDevice(adapter, target, 0, device);
    return device;
  }
  std::vector<TraceLine> Trace() const { return ReadTrace(tracePath_); }
  // Opening with trunc empties the file, so the next Trace starts with the commands that follow.
  void ClearTrace() { std::ofstream truncate(tracePath_, std::ios::trunc); }

  std::filesystem::path folder_;
  std::string tracePath_;
};

}  // namespace drive_test
