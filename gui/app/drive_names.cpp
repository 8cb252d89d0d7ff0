// OwnDriveName (see drive_names.h).
#include "app/drive_names.h"

#include <dwdrive.h>

namespace dwgui {

// Passes on the drive library's name for MMC models only; a failed query gives an empty text too.
QString OwnDriveName(std::uint32_t driveId) {
  std::uint8_t model = CDR_MODEL_UNKNOWN;
  char name[160] = {};
  if (ctrlGetDriveName(driveId, &model, name, sizeof name) != CDR_OK || model != CDR_MODEL_MMC)
    return {};
  return QString::fromLatin1(name);
}

}  // namespace dwgui
