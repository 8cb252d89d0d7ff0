// The scripted test device.
#include "scripted_device.h"

#include <algorithm>
#include <cstring>

namespace bridge_test {

ScriptedDevice::ScriptedDevice(std::uint8_t type, Handler handler)
    : type_(type), handler_(std::move(handler)) {}

// Copies the CDB and any outgoing data, so the record stays valid after the caller's buffers are
// gone. Data is copied for ToTarget only, as a read buffer holds nothing of interest yet.
dwemu::ScsiResult ScriptedDevice::Execute(const dwemu::ScsiCommand& command) {
  RecordedCommand record;
  record.cdb.assign(command.cdb, command.cdb + command.cdbLength);
  record.direction = command.direction;
  record.dataLength = command.dataLength;
  if (command.direction == dwemu::Direction::ToTarget) {
    record.dataOut.assign(command.data, command.data + command.dataLength);
  }
  {
    std::unique_lock lock(mutex_);
    commands_.push_back(record);
    ++entered_;
    // Recording and notifying come before the wait, so WaitForEntered and Commands see a command
    // that is still held. The wait gives up the mutex, which lets Release get in.
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
  }
  // The handler runs after the lock is released, so a slow one does not block Commands or Hold.
  // Without a handler the command succeeds with all its data counted as moved.
  if (handler_) return handler_(command);
  dwemu::ScsiResult result;
  result.transferred = command.dataLength;
  return result;
}

void ScriptedDevice::Hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void ScriptedDevice::Release() {
  std::lock_guard lock(mutex_);
  held_ = false;
  changed_.notify_all();
}

// Counts every command since the device was created, not just those being held now.
void ScriptedDevice::WaitForEntered(std::size_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return entered_ >= count; });
}

std::vector<RecordedCommand> ScriptedDevice::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

// Standard 36-byte INQUIRY data. Byte 4 counts what follows it: 36 - 5 = 31. Vendor and product
// are cut at 8 and 16 characters, and shorter ones keep the space fill.
std::vector<std::uint8_t> InquiryAnswer(std::uint8_t type, const char* vendor,
                                        const char* product) {
  std::vector<std::uint8_t> answer(36, ' ');
  answer[0] = type;
  answer[1] = 0x80;  // removable medium
  answer[2] = 0x02;
  answer[3] = 0x02;
  answer[4] = 31;
  answer[5] = answer[6] = answer[7] = 0;
  std::memcpy(answer.data() + 8, vendor, std::min<std::size_t>(std::strlen(vendor), 8));
  std::memcpy(answer.data() + 16, product, std::min<std::size_t>(std::strlen(product), 16));
  std::memcpy(answer.data() + 32, "1.00", 4);
  return answer;
}

ScriptedDevice::Handler IdentityHandler(std::uint8_t type, const char* vendor,
                                        const char* product) {
  const auto answer = InquiryAnswer(type, vendor, product);
  // The answer is captured by value because the handler outlives this function. A short allocation
  // gets only the first bytes.
  return [answer](const dwemu::ScsiCommand& command) {
    dwemu::ScsiResult result;
    if (command.cdbLength > 0 && command.cdb[0] == 0x12) {
      const std::size_t n = std::min(answer.size(), command.dataLength);
      std::memcpy(command.data, answer.data(), n);
      result.transferred = n;
    } else {
      result.transferred = command.dataLength;
    }
    return result;
  };
}

}  // namespace bridge_test

// The emulator library defines Device's destructor; until it is built with it, this weak
// definition (identical in effect) lets the tests link.
namespace dwemu {
__attribute__((weak)) Device::~Device() = default;
}
