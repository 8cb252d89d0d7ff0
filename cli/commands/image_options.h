// Options of what the data track's image holds: --rock-ridge (new, volume), POSIX attributes;
// --volume-date (mkiso, burn), the date of a reproducible image.
#pragma once

#include <string>

#include "app/arguments.h"

namespace dwcli {

inline const OptionSpec kRockRidgeOption{
    "--rock-ridge", "real|rationalised|off",
    "POSIX modes, owners, times and long names for Linux readers: rationalised (files 0444 or "
    "0555, owner 0:0; the default of --rock-ridge), the sources' real attributes, or off",
    false, true};

// The engine's setting for a value of --rock-ridge ("" is rationalised); UsageError otherwise.
int RockRidgeSetting(const std::string& value);
// "off", "rationalised" or "real".
std::string RockRidgeText(int setting);

inline const OptionSpec kVolumeDateOption{
    "--volume-date", "SECONDS|YYYY-MM-DD[Thh:mm:ss]",
    "date of the image (UTC): the descriptors' dates, and no file time after it (as "
    "SOURCE_DATE_EPOCH, which it overrides)"};

// Hands the image's date to the engine: --volume-date, else a SOURCE_DATE_EPOCH that must be a
// number of seconds. UsageError for a malformed date.
void ApplyVolumeDate(const ParsedArgs& args);

}  // namespace dwcli
