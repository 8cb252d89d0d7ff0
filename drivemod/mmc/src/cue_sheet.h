// The engine's disc-at-once cue sheet (model 1's form: BCD track numbers and times counted from
// the start of the pre-gap, model 1's data form codes) translated to the MMC form of SEND CUE
// SHEET (binary track numbers, absolute times with the pre-gap of track 1 at 00:00:00 = LBA
// -150, MMC data forms).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mmc {

// Translates a cue sheet of whole 8-byte entries; an empty result means a data form the MMC
// module cannot write disc-at-once (XA forms) or a malformed sheet.
std::vector<std::uint8_t> TranslateCueSheet(const std::uint8_t* sheet, std::size_t length);

}  // namespace mmc
