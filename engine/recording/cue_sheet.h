// The disc-at-once cue sheet: one 8-byte entry for the lead-in, the pre-gap of the first track,
// each track and the lead-out, with times in BCD minutes, seconds and frames. On MMC writers it
// also carries the catalogue number, each track's ISRC, pre-gaps of later tracks and index
// points (entries of address kinds 2 and 3, and index 0 and 2 to 99 entries).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwlayout/export.h"

namespace dwengine {

// What the cue sheet needs of one track.
struct CueTrack {
  std::uint8_t mode = 1;       // track mode 0 to 4
  std::uint32_t length = 0;    // blocks
  bool emphasis = false;       // audio recorded with pre-emphasis
  bool copyPermitted = false;  // the digital copy permitted bit
  // The stream of a track: insertedGap zero blocks, then the source's length blocks, then
  // postGap zero blocks. Index 0 starts the stream and index 1 follows preGap blocks later
  // (a pre-gap taken from the source has preGap > insertedGap); the first track's preGap and
  // insertedGap are 150 in the recorder's own form.
  std::uint32_t preGap = 0;
  std::uint32_t insertedGap = 0;
  std::uint32_t postGap = 0;
  std::vector<std::uint32_t> indexPoints;  // index 2, 3, …: offsets from index 1
  std::string isrc;                        // 12 characters or empty
  std::uint32_t StreamBlocks() const { return insertedGap + length + postGap; }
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

// The cue sheet of the tracks, the first numbered firstTrack: (tracks + 3) × 8 bytes when the
// tracks have the recorder's own gaps and no marks. catalog: 13 digits or empty.
DWLAYOUT_API std::vector<std::uint8_t> BuildCueSheet(const std::vector<CueTrack>& tracks,
                                                     int firstTrack, bool quickTest,
                                                     const std::string& catalog = {});

}  // namespace dwengine
