// The drive check (see drive_check.h).
#include "dwjobs/drive_check.h"

#include "dwjobs/texts.h"
#include "dwlayout.h"

namespace dwjobs {

// Asks the drive whether it is ready and returns that code unchanged; the status gets a matching
// text, or is emptied for a code without one.
int CheckDrive(std::string* status, const char* noMediumText) {
  const int ready = vcdrTestUnitReady();
  switch (ready) {
    case 0:
      *status = text::kDriveReady;
      break;
    case kDriveNotReady:
      *status = text::kDriveNotReady;
      break;
    case kNoMedium:
      *status = noMediumText;
      break;
    default:
      status->clear();
      break;
  }
  return ready;
}

}  // namespace dwjobs
