// Opening an emulated drive folder as the model it was made for.
#pragma once

#include <memory>
#include <string>

#include "dwemu/device.h"

namespace dwsgdev {

// Throws std::runtime_error when folder is not a usable drive folder.
std::shared_ptr<dwemu::Device> OpenDriveFolder(const std::string& folder);

}  // namespace dwsgdev
