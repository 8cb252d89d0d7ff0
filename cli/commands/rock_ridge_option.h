// The --rock-ridge option of new and volume: POSIX attributes in the data track.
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

}  // namespace dwcli
