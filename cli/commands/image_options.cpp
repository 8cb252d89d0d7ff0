/*
 * Turns option text into the numbers the engine takes for an image. One pair of functions maps the
 * Rock Ridge words to 0, 1 and 2 and back. ApplyVolumeDate passes a date in seconds to
 * vfsSetImageDate, from the option first and from the environment otherwise. Text that doesn't
 * parse ends in a UsageError.
 */
#include "commands/image_options.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "dwlayout.h"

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

namespace {

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Seconds since 1970 from SECONDS or YYYY-MM-DD[Thh:mm:ss] (UTC); -1 when malformed.
long long ParseDate(const std::string& text) {
  // Ten digits can't overflow std::stoll, so a longer number is turned away before the conversion.
  if (AllDigits(text)) return text.size() <= 10 ? std::stoll(text) : -1;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  const int n =
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  // The lengths reject what %d lets through: 2024-1-5 fills three fields but has 8 characters, not
  // 10. Text after the seconds lands in tail and makes n 7.
  if (!(n == 3 && text.size() == 10) && !(n == 6 && text.size() == 19)) return -1;
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return -1;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return static_cast<long long>(timegm(&tm));
}

}  // namespace

void ApplyVolumeDate(const ParsedArgs& args) {
  if (args.Has("--volume-date")) {
    const long long seconds = ParseDate(args.Value("--volume-date"));
    if (seconds < 0 || vfsSetImageDate(seconds) != 0)
      throw UsageError(
          "--volume-date takes seconds since 1970 or YYYY-MM-DD[Thh:mm:ss] up to 2038");
    return;
  }
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  // An empty variable counts as unset.
  if (epoch == nullptr || *epoch == '\0') return;
  const std::string value = epoch;
  if (!AllDigits(value) || value.size() > 10 || vfsSetImageDate(std::stoll(value)) != 0)
    throw UsageError("SOURCE_DATE_EPOCH must be a number of seconds since 1970 (up to 2038)");
}

}  // namespace dwcli
