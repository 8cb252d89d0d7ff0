// The date of a reproducible image: the volume descriptors' creation and modification dates,
// and the latest time any record states (newer times are clamped to it). Set by the front end
// (vfsSetImageDate), else taken from SOURCE_DATE_EPOCH, the reproducible-builds convention.
#pragma once

#include <cstdint>
#include <optional>

namespace isofs {

// Seconds since 1970 (UTC), or none: images then keep every time as the layout has it.
std::optional<std::int32_t> ImageDate();

// Parses a SOURCE_DATE_EPOCH value: decimal seconds from 0 to 2^31 - 1; none otherwise.
std::optional<std::int32_t> ParseEpoch(const char* text);

}  // namespace isofs
