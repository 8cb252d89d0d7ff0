// Aligning overlapping audio reads: each new 24-block batch of an audio copy is placed on the
// previous one by finding where its first 128 bytes occur, so that a read the drive starts a
// little early or late neither duplicates nor drops samples.
// Exported only so the engine's own tests can drive it; it is not part of the public header.
#pragma once

#include <cstdint>

#include "dwlayout/export.h"

class DWLAYOUT_API CAudioAligner {
 public:
  // Bytes compared, and the search reach either side of the expected place (two blocks).
  static constexpr std::uint32_t kMatchBytes = 128;
  static constexpr std::uint32_t kReach = 2 * 2352;
  // Misses in a row after which a batch is taken as it was read.
  static constexpr int kMissLimit = 10;
  // Returned when no match was found and the batch is to be read again.
  static constexpr int kReadAgain = 255;

  // previous (P) and next (N) are batch buffers of 56448 bytes; next was read at the disc
  // position where P's byte step × 2352 lies. On return (except kReadAgain) P begins exactly
  // at that disc position, and the result is the number of blocks that may be written from P
  // and the next step: 22, or 20 when the batch came early.
  int Align(std::uint8_t* previous, const std::uint8_t* next, int step);

  int Misses() const { return m_misses; }

 private:
  int m_misses = 0;
};
