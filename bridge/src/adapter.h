// A host adapter as the bridge sees it: the real SCSI generic hosts and the virtual adapters
// that carry emulated devices both answer these few questions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dwemu/device.h"
#include "srb.h"

namespace dwbridge {

// A request ready for a target: the CDB bytes that go on the wire and the data direction.
struct PreparedRequest {
  std::uint8_t cdbLength = 0;
  dwemu::Direction direction = dwemu::Direction::None;
};

class Adapter {
 public:
  virtual ~Adapter() = default;

  // The host adapter identification text (at most 16 characters).
  virtual std::string Identifier() const = 0;
  virtual bool IsVirtual() const = 0;
  // Peripheral device type of the device at target:lun, or nullopt when there is none.
  virtual std::optional<std::uint8_t> DeviceType(std::uint8_t target, std::uint8_t lun) const = 0;
  // Runs one execute request on the calling (worker) thread. Fills the host adapter status,
  // target status, buffer length and sense area and returns the final status; the status byte
  // itself is left to the caller.
  virtual std::uint8_t Execute(SRB_ExecSCSICmd& srb, const PreparedRequest& request) = 0;
  // Resets the device; returns the final status and fills the reset block's statuses.
  virtual std::uint8_t Reset(SRB_BusDeviceReset& srb) = 0;

  // The most bytes one request may move to or from the device, 0 when there is no limit known.
  virtual std::uint32_t MaxTransfer(std::uint8_t, std::uint8_t) const { return 0; }
  // The operating system's name of the device (/dev/sr0), empty for emulated devices.
  virtual std::string DevicePath(std::uint8_t, std::uint8_t) const { return {}; }
  // Claims the device for this process alone before the disc is changed: 0 when claimed,
  // DW_CLAIM_BUSY when another program holds it, DW_CLAIM_MOUNTED when its disc is mounted.
  virtual int Claim(std::uint8_t, std::uint8_t) { return 0; }
};

}  // namespace dwbridge
