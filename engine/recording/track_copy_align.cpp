// Aligning overlapping audio reads.
#include "recording/track_copy_align.h"

#include <algorithm>
#include <cstring>

#include "recording/track_copy_common.h"

namespace {

constexpr std::uint32_t kBlock = 2352;
constexpr std::uint32_t kBuffer = trackcopy::kBatchBytes;

bool StartsWithSilence(const std::uint8_t* next) {
  for (std::uint32_t i = 1; i < CAudioAligner::kMatchBytes; ++i)
    if (next[i] != next[0]) return false;
  return true;
}

}  // namespace

int CAudioAligner::Align(std::uint8_t* previous, const std::uint8_t* next, int step) {
  // Digital silence matches anywhere: it is taken as read.
  if (StartsWithSilence(next)) {
    m_misses = 0;
    std::memcpy(previous, next, kBuffer);
    return 22;
  }
  const std::uint32_t expected = static_cast<std::uint32_t>(step) * kBlock;
  const std::uint32_t from = expected >= kReach ? expected - kReach : 0;
  // Every compared byte lies inside P: the last place searched leaves room for the 128 bytes.
  const std::uint32_t to = std::min(expected + kReach, kBuffer - kMatchBytes + 1);
  for (std::uint32_t found = from; found < to; ++found) {
    if (std::memcmp(previous + found, next, kMatchBytes) != 0) continue;
    m_misses = 0;
    if (found >= expected) {
      // The batch starts later than asked: the bytes between come from P.
      const std::uint32_t late = found - expected;
      std::memmove(previous, previous + expected, late);
      std::memcpy(previous + late, next, kBuffer - late);
      return 22;
    }
    // The batch starts earlier than asked: its first bytes repeat what P held.
    const std::uint32_t early = expected - found;
    std::memcpy(previous, next + early, kBuffer - early);
    std::memset(previous + kBuffer - early, 0, early);
    return 20;
  }
  if (++m_misses >= kMissLimit) {
    m_misses = 0;
    std::memcpy(previous, next, kBuffer);
    return 22;
  }
  return kReadAgain;
}
