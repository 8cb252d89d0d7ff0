// Making the emulated MMC writer; OpenDevice (device/drive.cpp) chooses it by model.
#pragma once

#include <memory>
#include <string>

#include "dwemu/device.h"

namespace dwemu::detail {

std::shared_ptr<Device> OpenMmcDrive(const DeviceSpec& spec, const std::string& canonicalDir);

}  // namespace dwemu::detail
