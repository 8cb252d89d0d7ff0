// Plain queries on the medium records: block sizes, control nibbles, track lookup.
#include "dwemu/medium.h"

namespace dwemu {

std::uint32_t UserBlockSize(TrackMode mode) {
  switch (mode) {
    case TrackMode::Mode2:
      return 2336;
    case TrackMode::Mode1:
      return 2048;
    case TrackMode::Mode2Form1:
      return 2056;
    case TrackMode::Mode2Form2:
      return 2332;
    case TrackMode::Audio:
      return 2352;
  }
  return 2048;
}

// The Q sub-channel control nibble: bit 2 data, bit 1 copy permitted; for audio bit 0
// pre-emphasis and bit 3 four channels; for data bit 0 recorded incrementally.
std::uint8_t TrackRecord::Control() const {
  std::uint8_t control = copyPermitted ? 0x2 : 0x0;
  if (IsAudio()) {
    if (preEmphasis) control |= 0x1;
    if (fourChannel) control |= 0x8;
  } else {
    control |= 0x4;
    if (incremental) control |= 0x1;
  }
  return control;
}

const TrackRecord* MediumInfo::FindTrack(int number) const {
  for (const TrackRecord& track : tracks) {
    if (track.number == number) return &track;
  }
  return nullptr;
}

const TrackRecord* MediumInfo::TrackAt(std::int32_t lba) const {
  for (const TrackRecord& track : tracks) {
    if (lba >= track.pregapStart && lba < track.End()) return &track;
  }
  return nullptr;
}

bool MediumInfo::InAudioLeadOut(std::int32_t lba) const {
  for (const SessionRecord& s : sessions) {
    if (!s.closed || lba < s.leadOutStart ||
        lba >= s.leadOutStart + static_cast<std::int32_t>(s.leadOutLength))
      continue;
    const TrackRecord* last = FindTrack(s.lastTrack);
    if (last && last->IsAudio()) return true;
  }
  return false;
}

}  // namespace dwemu
