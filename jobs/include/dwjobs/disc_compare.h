// Verify after writing and Compare: the tracks of the disc's last session read back and compared
// with what the layout's tracks record, block for block — a data track against the image the
// recording streams (built again from the sources, never held whole), an audio track sample for
// sample against its WAV or decoded file. Used by `dwcli burn --verify`, `dwcli compare` and
// the Write CD-R dialog.
#pragma once

#include <cstdint>
#include <string>

#include "dwjobs/export.h"

class CProgressCtrl;

namespace dwjobs {

struct CompareResult {
  enum Outcome {
    kEqual,         // every track as recorded
    kDiffers,       // a block differs (track, block, byte)
    kKindDiffers,   // an audio track where the layout has data, or the other way round
    kShorter,       // the disc's track ends before its source (track, block)
    kTracksDiffer,  // the last session holds another number of tracks than the layout
    kReadFailed,    // the drive could not read a block (track, block, details)
    kSourceFailed,  // a source could not be read or changed size (track, block, result)
    kNoDisc,        // no recorded track to compare
    kCancelled,     // stopped by the user (result 201 or 299)
  };
  Outcome outcome = kEqual;
  int track = 0;              // the disc's track number
  std::uint32_t block = 0;    // block of that track, counted from its start
  std::uint32_t address = 0;  // the block's address on the disc
  std::uint32_t byte = 0;     // first differing byte in the block
  int result = 0;             // the engine's or drive's result of a failure
  std::uint32_t details = 0;  // sense key << 8 | additional sense code of a failed read
  int tracks = 0;             // tracks compared (kEqual), or tracks on the disc (kTracksDiffer)
  int layoutTracks = 0;
  std::uint64_t blocks = 0;  // blocks compared
};

// Compares every track of the layout in the engine with the matching track of the disc's last
// session (the drive selected and ready, the disc in it). Background mode is on while it reads,
// so the front end's cancel stops it between batches; `progress` (may be null) runs once over
// all tracks' blocks.
DWJOBS_API CompareResult CompareDiscWithLayout(CProgressCtrl* progress);

// One line for the result: "track 2 differs from its source at block 17 (disc address 3617)",
// ...; for kEqual "2 tracks, 4721 blocks: the disc holds what the layout records".
DWJOBS_API std::string CompareResultText(const CompareResult& result);

}  // namespace dwjobs
