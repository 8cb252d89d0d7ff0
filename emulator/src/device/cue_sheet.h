// The disc-at-once cue sheet: 8-byte entries (control/address, BCD track, index, data form,
// 0, BCD minute, second, frame) from the lead-in entry to the lead-out entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/drive.h"

namespace dwemu::detail {

// The track mode of a data form code, as cue sheet entries and the write commands carry it;
// false for a code the recorder does not know.
bool DataFormToMode(std::uint8_t form, TrackMode* mode);

// Fills plan->tracks and plan->leadOut; false when the sheet is not well formed.
bool ParseCueSheet(const std::uint8_t* bytes, std::size_t length, DiscAtOncePlan* plan);

}  // namespace dwemu::detail
