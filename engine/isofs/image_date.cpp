/*
 * Chooses the fixed date for images: one stored by vfsSetImageDate wins, otherwise
 * SOURCE_DATE_EPOCH is read afresh at each query, and unusable text there counts as no date.
 */
#include "isofs/image_date.h"

#include <cstdlib>
#include <limits>

#include "dwlayout/vfs.h"

namespace {
std::optional<std::int32_t> g_setDate;
}

namespace isofs {

std::optional<std::int32_t> ParseEpoch(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  std::int64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    value = value * 10 + (*p - '0');
    // Tested after every digit, so the 64-bit value cannot overflow however long the text is.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ImageDate() {
  if (g_setDate) return g_setDate;
  return ParseEpoch(std::getenv("SOURCE_DATE_EPOCH"));
}

}  // namespace isofs

int vfsSetImageDate(long long seconds) {
  if (seconds < 0) {
    g_setDate.reset();
    return 0;
  }
  if (seconds > std::numeric_limits<std::int32_t>::max()) return 3;
  g_setDate = static_cast<std::int32_t>(seconds);
  return 0;
}
