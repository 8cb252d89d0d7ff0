// Writing the lead-in's CD-TEXT in disc-at-once.
#pragma once

#include <cstdint>

namespace mmc {

using WriteFn = std::uint32_t (*)(std::int32_t address, std::uint32_t count,
                                  std::uint32_t blockSize, const std::uint8_t* data);

// Writes the packs set by _cdrSetCdText, repeated, from the lead-in's start (ATIP) up to
// firstBlock; nothing when there are none.
std::uint32_t WriteLeadInText(std::int32_t firstBlock, WriteFn write);

}  // namespace mmc
