// The seam between the SCSI bridge and an emulated SCSI device.
//
// The bridge's virtual host adapter hands every execute request to a Device in raw form: the
// CDB bytes, the caller's data buffer and the transfer direction. The device decodes the bytes
// with its own code and answers with a target status, the bytes transferred and sense data, as
// a real target would on the wire. Nothing here knows the command module's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dwemu/export.h"

namespace dwemu {

enum class Direction { None, FromTarget, ToTarget };

struct ScsiCommand {
  const std::uint8_t* cdb = nullptr;
  std::size_t cdbLength = 0;
  std::uint8_t* data = nullptr;  // caller's buffer; read for ToTarget, written for FromTarget
  std::size_t dataLength = 0;
  Direction direction = Direction::None;
};

// The most bytes one transfer moves: what the host adapter advertises; a device refuses more.
inline constexpr std::size_t kMaxTransferLength = 0x00100000;

inline constexpr std::uint8_t kStatusGood = 0x00;
inline constexpr std::uint8_t kStatusCheckCondition = 0x02;
inline constexpr std::uint8_t kStatusBusy = 0x08;

struct ScsiResult {
  std::uint8_t targetStatus = kStatusGood;
  std::size_t transferred = 0;      // bytes actually moved (the residual is dataLength - this)
  std::vector<std::uint8_t> sense;  // fixed-format sense data when CHECK CONDITION, else empty
};

// Recorder is model 1 unless its drive folder was made for the MMC writer; MmcWriter asks for the
// MMC writer (a fresh folder then remembers it).
enum class DeviceKind { Recorder, CdromReader, MmcWriter };

// How fast the emulated drive moves data relative to the real one.
enum class SpeedModel { Instant, Real, Factor };

// Everything needed to bring up one emulated device. The devices file of the bridge and the
// embedded default both end up here.
struct DeviceSpec {
  DeviceKind kind = DeviceKind::Recorder;
  std::string mediumDir;        // folder that holds the drive's state and its medium
  std::uint8_t deviceType = 5;  // peripheral device type answered by INQUIRY
  SpeedModel speed = SpeedModel::Instant;
  double speedFactor = 1.0;         // for SpeedModel::Factor: 2.0 is twice the real speed
  std::uint32_t bufferBlocks = 0;   // drive buffer in 2352-byte blocks; 0 takes the model's default
  std::vector<std::string> faults;  // fault descriptions in the syntax of dwemu/faults.h
};

class DWEMU_API Device {
 public:
  virtual ~Device();
  virtual ScsiResult Execute(const ScsiCommand& command) = 0;
  virtual DeviceKind Kind() const = 0;
  virtual std::uint8_t PeripheralType() const = 0;
};

// Creates the device described by spec; throws std::runtime_error with a readable reason when
// the medium folder cannot be used.
DWEMU_API std::shared_ptr<Device> OpenDevice(const DeviceSpec& spec);

}  // namespace dwemu
