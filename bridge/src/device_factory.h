// How the bridge brings up the emulated devices of its configuration: dwemu::OpenDevice,
// unless a test has put its own factory in its place to see what the bridge asks for.
#pragma once

#include <functional>
#include <memory>

#include "dwbridge/export.h"
#include "dwemu/device.h"

namespace dwbridge {

using DeviceFactory = std::function<std::shared_ptr<dwemu::Device>(const dwemu::DeviceSpec&)>;

// An empty factory goes back to dwemu::OpenDevice. Takes effect at the next configuration.
DWBRIDGE_API void UseDeviceFactory(DeviceFactory factory);
std::shared_ptr<dwemu::Device> MakeDevice(const dwemu::DeviceSpec& spec);

}  // namespace dwbridge
