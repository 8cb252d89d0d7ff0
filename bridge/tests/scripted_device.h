// A scripted SCSI device for the bridge tests: records every command it is given and answers
// from a handler, optionally holding each command until the test releases it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "dwemu/device.h"

namespace bridge_test {

struct RecordedCommand {
  std::vector<std::uint8_t> cdb;
  dwemu::Direction direction = dwemu::Direction::None;
  std::size_t dataLength = 0;
  std::vector<std::uint8_t> dataOut;
};

class ScriptedDevice : public dwemu::Device {
 public:
  using Handler = std::function<dwemu::ScsiResult(const dwemu::ScsiCommand&)>;

  explicit ScriptedDevice(std::uint8_t type = 5, Handler handler = {});

  dwemu::ScsiResult Execute(const dwemu::ScsiCommand& command) override;
  dwemu::DeviceKind Kind() const override { return dwemu::DeviceKind::Recorder; }
  std::uint8_t PeripheralType() const override { return type_; }

  // While held, Execute waits until Release.
  void Hold();
  void Release();
  // Blocks until `count` commands have entered Execute.
  void WaitForEntered(std::size_t count);
  std::vector<RecordedCommand> Commands() const;

 private:
  std::uint8_t type_;
  Handler handler_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::size_t entered_ = 0;
  std::vector<RecordedCommand> commands_;
};

// An INQUIRY answer of `length` bytes with the given vendor and product, space padded.
std::vector<std::uint8_t> InquiryAnswer(std::uint8_t type, const char* vendor, const char* product);

// Answers INQUIRY with the vendor and product, everything else GOOD with all data moved.
ScriptedDevice::Handler IdentityHandler(std::uint8_t type, const char* vendor, const char* product);

}  // namespace bridge_test
