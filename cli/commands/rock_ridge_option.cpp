/*
 * Maps the words of the Rock Ridge option to the engine's numbers 0, 1 and 2 and back, refusing
 * any other word.
 */
#include "commands/rock_ridge_option.h"

namespace dwcli {

int RockRidgeSetting(const std::string& value) {
  if (value.empty() || value == "rationalised" || value == "rationalized") return 1;
  if (value == "real") return 2;
  if (value == "off") return 0;
  throw UsageError("--rock-ridge takes real, rationalised or off");
}

std::string RockRidgeText(int setting) {
  return setting == 1 ? "rationalised" : setting == 2 ? "real" : "off";
}

}  // namespace dwcli
