/*
 * Opens a folder as an emulated recorder, after checking that it holds a drive.txt; a folder
 * without one is refused with an exception.
 */
#include "drive_folder.h"

#include <filesystem>
#include <stdexcept>

namespace dwsgdev {

std::shared_ptr<dwemu::Device> OpenDriveFolder(const std::string& folder) {
  if (!std::filesystem::exists(folder + "/drive.txt"))
    throw std::runtime_error(folder + " is not an emulated drive folder (dwcli virtual create)");
  dwemu::DeviceSpec spec;
  spec.kind = dwemu::DeviceKind::Recorder;
  spec.mediumDir = folder;
  spec.speed = dwemu::SpeedModel::Instant;
  return dwemu::OpenDevice(spec);
}

}  // namespace dwsgdev
