// The drive check the dialogs and commands make before they touch the disc.
#pragma once

#include <string>

#include "dwjobs/export.h"

namespace dwjobs {

// vcdrTestUnitReady's answers besides 0.
inline constexpr int kDriveNotReady = 100;
inline constexpr int kNoMedium = 102;

// Waits for the recorder as vcdrTestUnitReady does and gives its answer; *status is the
// status text for it ("CD-R Drive is Ready", "Drive not ready", `noMediumText`), empty for
// other answers.
DWJOBS_API int CheckDrive(std::string* status, const char* noMediumText);

}  // namespace dwjobs
