// The disc-at-once cue sheet: one 8-byte entry for the lead-in, the pre-gap of the first track,
// each track and the lead-out, with times in BCD minutes, seconds and frames.
#pragma once

#include <cstdint>
#include <vector>

namespace dwengine {

// What the cue sheet needs of one track.
struct CueTrack {
  std::uint8_t mode = 1;       // track mode 0 to 4
  std::uint32_t length = 0;    // blocks
  bool emphasis = false;       // audio recorded with pre-emphasis
  bool copyPermitted = false;  // the digital copy permitted bit
};

// The control nibble (high) and address kind 1 (low) of a track's cue sheet entries: data or
// audio by mode, with the copy permitted and (audio only) pre-emphasis bits the track asks for.
std::uint8_t CueControl(const CueTrack& track);

// Per-mode values of the cue sheet and the drive's disc-at-once commands.
struct DaoModeCodes {
  std::uint16_t blockSize;
  std::uint8_t dataForm;        // data form code of the track set-up
  std::uint8_t controlAddress;  // control bits in the high nibble, address kind 1 below
  std::uint8_t discFormat;      // disc format code when the track is the first
  std::uint8_t leadInForm;      // lead-in data form when the track is the first
};
DaoModeCodes DaoCodesOf(std::uint8_t mode);

// A quick test writes at most 99 batches of 16 blocks of a track.
inline constexpr std::uint32_t kQuickTestTrackBlocks = 99 * 16;

// Two BCD digits of a value below 100.
std::uint8_t Bcd(std::uint32_t value);

// The cue sheet of the tracks, the first numbered firstTrack: (tracks + 3) × 8 bytes.
std::vector<std::uint8_t> BuildCueSheet(const std::vector<CueTrack>& tracks, int firstTrack,
                                        bool quickTest);

}  // namespace dwengine
