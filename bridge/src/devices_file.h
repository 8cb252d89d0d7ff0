// The devices file: which virtual adapters exist, which emulated devices sit on them, and
// whether real devices are offered (format in docs/devices-file.md).
#pragma once

#include <string>
#include <vector>

#include "dwbridge/export.h"
#include "dwemu/device.h"

namespace dwbridge {

struct VirtualDeviceConfig {
  int target = 0;
  int lun = 0;
  dwemu::DeviceSpec spec;
  char letter = 0;  // assigned drive letter, 0 for the next free one
};

struct VirtualAdapterConfig {
  std::string name;  // host adapter identification text
  std::vector<VirtualDeviceConfig> devices;
};

struct DevicesConfig {
  bool realDevices = true;
  std::vector<VirtualAdapterConfig> adapters;
};

inline constexpr const char* kVirtualAdapterName = "Virtual SCSI";

// Parses a devices file. Relative medium folders are resolved against baseDir; a device
// without a medium folder gets <baseDir>/device-<adapter>-<target>-<lun>. Throws
// DevicesFileError (dwbridge/hosting.h) naming the line at fault.
DWBRIDGE_API DevicesConfig ParseDevicesFile(const std::string& text, const std::string& baseDir);

// The embedded default: one model-1 recorder at target 4, LUN 0 of one virtual adapter, its
// medium in mediumDir.
DWBRIDGE_API DevicesConfig SingleRecorderConfig(const std::string& mediumDir);

}  // namespace dwbridge
