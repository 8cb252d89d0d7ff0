// CD-TEXT packs of the lead-in (block 0, ISO-8859-1): 18-byte packs of title, performer and
// songwriter texts for the disc (track 0) and each track, three size-information packs, each
// pack ending in its CRC; and the reverse, the texts of the packs a disc returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwlayout/export.h"

namespace dwengine {

inline constexpr std::size_t kPackBytes = 18;
// Sequence numbers of one block run from 0 to 255.
inline constexpr std::size_t kMaxPacks = 256;

// Texts of one item, in eCdTextField order (title, performer, songwriter); item 0 is the disc,
// item n track firstTrack + n - 1.
using CdTextItem = std::vector<std::string>;

// The packs; empty when no item has any text. overflow is set when they would need more than
// kMaxPacks packs (then nothing is returned).
DWLAYOUT_API std::vector<std::uint8_t> BuildCdTextPacks(const std::vector<CdTextItem>& items,
                                                        int firstTrack, bool* overflow);

// CRC of a pack's first 16 bytes, as bytes 16 and 17 hold it.
DWLAYOUT_API std::uint16_t PackCrc(const std::uint8_t* pack);

// The texts of block 0 of packs read from a disc, by track number (0 the disc) and field; packs
// with a wrong CRC and other blocks are left out. Exported for the engine's tests.
struct CdTextEntry {
  int track = 0;
  int field = 0;     // 0 title, 1 performer, 2 songwriter
  std::string text;  // ISO-8859-1
};
DWLAYOUT_API std::vector<CdTextEntry> ParseCdTextPacks(const std::uint8_t* packs,
                                                       std::size_t length);

}  // namespace dwengine
