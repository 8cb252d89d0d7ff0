// A new track's record from its mode and the control nibble of its Q sub-channel, as both
// emulated recorders open tracks.
#pragma once

#include <cstdint>

#include "dwemu/medium.h"

namespace dwemu::detail {

inline TrackRecord TrackFromControl(TrackMode mode, std::uint8_t control) {
  TrackRecord track;
  track.mode = mode;
  track.blockSize = UserBlockSize(mode);
  track.copyPermitted = control & 0x2;
  if (mode == TrackMode::Audio) {
    track.preEmphasis = control & 0x1;
    track.fourChannel = control & 0x8;
  } else {
    track.incremental = control & 0x1;
  }
  return track;
}

}  // namespace dwemu::detail
