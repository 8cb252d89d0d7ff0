// Position texts (see position.h).
#include "dwjobs/position.h"

#include <cstdio>
#include <cstring>

#include "dwhost/profile.h"

namespace dwjobs {
namespace {
// Formats a block position as a plain count or as minutes, seconds and frames. The string overload
// does the formatting, and the buffer overload copies its result, cut to fit.
constexpr uint32_t kLeadInBlocks = 150;  // MSF addresses count the 2-second lead-in
constexpr uint32_t kBlocksPerMinute = 4500;
constexpr uint32_t kBlocksPerSecond = 75;
}  // namespace

int SavedPositionForm() {
  return dwhost::AppProfile().GetInt("View", "CDPosition", kPositionBlocks);
}

std::string FormatPosition(int form, int32_t position, bool withMegabytes, bool withUnits,
                           bool absolute) {
  char text[64] = {};
  if (form == kPositionBlocks) {
    std::snprintf(text, sizeof text, withUnits ? "%ld Blocks" : "%ld", static_cast<long>(position));
    return text;
  }
  // An unknown form gives an empty text.
  if (form != kPositionMsf) return {};
  // Unsigned arithmetic as the old address helpers did.
  uint32_t value = static_cast<uint32_t>(position);
  // Relative block 0 becomes 150 and prints 00:02:00; block -150 wraps back to 0 and prints
  // 00:00:00.
  if (!absolute) value += kLeadInBlocks;
  const uint32_t minutes = value / kBlocksPerMinute;
  const uint32_t seconds = (value % kBlocksPerMinute) / kBlocksPerSecond;
  const uint32_t frames = value % kBlocksPerSecond;
  int used = std::snprintf(text, sizeof text, "%02u:%02u:%02u", minutes, seconds, frames);
  if (withUnits) {
    used += std::snprintf(text + used, sizeof text - used, " MSF");
    if (withMegabytes) {
      // Frames are left out, so the figure counts whole seconds: 74:00 is 4440 * 75 * 2048 bytes,
      // shown as 650 MB. The product needs 64 bits for large positions.
      const uint64_t bytes = (static_cast<uint64_t>(minutes) * 60 + seconds) * 75 * 2048;
      std::snprintf(text + used, sizeof text - used, " / %03u MB",
                    static_cast<unsigned>(bytes / 1048576));
    }
  }
  return text;
}

void FormatPosition(int form, char* buffer, size_t size, int32_t position, bool withMegabytes,
                    bool withUnits, bool absolute) {
  if (buffer == nullptr || size == 0) return;
  std::memset(buffer, 0, size);
  const std::string text = FormatPosition(form, position, withMegabytes, withUnits, absolute);
  // At most size - 1 bytes are copied, so the last zero from the memset ends the text.
  std::memcpy(buffer, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

}  // namespace dwjobs
