// The disc report and the drive check under the names the commands use.
#pragma once

#include <string>

#include "app/texts.h"
#include "dwjobs/disc_report.h"
#include "dwjobs/drive_check.h"
#include "dwjobs/position.h"

namespace dwcli {

using dwjobs::DiscReport;
using dwjobs::DiscSession;
using dwjobs::DiscTrack;

inline DiscReport ReadDisc() { return dwjobs::ReadDiscReport(); }
inline int CheckDrive(std::string* status) {
  return dwjobs::CheckDrive(status, text::kNoCdInserted);
}

}  // namespace dwcli
