// In-process control of the bridge's devices, for tests, the command-line front end and the
// GUI: which devices the bridge offers, and the live emulated device at an address so that a
// caller can act on the very device the suite talks to.
//
// The bridge configures itself on first use from, in this order: a configuration given here,
// the devices file named by DWRIGHT_DEVICES, the file devices.conf in the user's configuration
// directory, or the embedded default (one emulated recorder at target 4, LUN 0 of the first
// virtual adapter, its medium in the user's data directory). Real SCSI generic devices come
// first unless DWRIGHT_SG=off or the devices file says "real-devices = off".
//
// None of these may be called while a request of this process is still pending.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "dwbridge/export.h"
#include "dwemu/device.h"

namespace dwbridge {

// Thrown by UseConfiguration for text that is not a valid devices file.
class DWBRIDGE_API DevicesFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  ~DevicesFileError() override;
};

// Drops every device and adapter (real and virtual) with their drive letters and registry
// entries; the configuration is read again, from the environment and files, on the next call.
DWBRIDGE_API void Reconfigure();

// Configures the bridge from the text of a devices file (docs/devices-file.md) at once. Relative
// medium folders are taken from the current directory. Throws DevicesFileError.
DWBRIDGE_API void UseConfiguration(const std::string& devicesFileText);

// One emulated model-1 recorder at adapter 0, target 4, LUN 0 with its medium in mediumDir,
// and nothing else (real devices off): what the command-line front end's --virtual DIR uses.
DWBRIDGE_API void UseSingleVirtualRecorder(const std::string& mediumDir);

// The emulated device at an address of a virtual adapter, or nullptr.
DWBRIDGE_API std::shared_ptr<dwemu::Device> DeviceAt(int adapter, int target, int lun);

// Places a device (an emulated one, or a test's scripted one) on a virtual adapter, replacing
// whatever was there; adapters up to `adapter` are created as empty virtual adapters when
// missing. Throws std::invalid_argument for a real adapter or an address out of range
// (target and LUN 0 to 7). Attached devices get no drive letter or registry entry.
DWBRIDGE_API void AttachDevice(int adapter, int target, int lun,
                               std::shared_ptr<dwemu::Device> device);

// Number of host adapters, real and virtual (the low byte of GetASPI32SupportInfo).
DWBRIDGE_API int AdapterCount();

}  // namespace dwbridge
