// Where each track of a single-session disc lies in a raw image file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwemu/medium.h"

namespace dwemu::image {

struct TrackSpan {
  const TrackRecord* track = nullptr;
  std::int32_t first = 0;  // first block of the track in the file: its pre-gap, or its start
  std::int32_t end = 0;    // first block after it: the next track's first block, or the end
};

struct ProgramArea {
  std::int32_t first = 0;        // the block at file offset 0
  std::int32_t end = 0;          // first block after the last track, run-out included
  std::vector<TrackSpan> spans;  // in track order, covering first..end without gaps

  std::uint64_t FileOffset(std::int32_t lba) const {
    return static_cast<std::uint64_t>(lba - first) * 2352u;
  }
};

// Plans the raw image of a single-session disc. The first track's pre-gap before block 0 is not
// part of the file (every reader assumes it); a later track begins with its pre-gap, and a gap
// between two tracks (there is none on a disc the emulator wrote) goes to the earlier one.
bool PlanProgramArea(const MediumInfo& info, ProgramArea* area, std::string* error);

// Writes the raw sectors of the area to path.
bool WriteRawSectors(const Medium& medium, const ProgramArea& area, const std::string& path,
                     std::string* error);

// Cue sheet and cdrdao table of contents describing a raw image file named binName.
std::string MakeCueSheet(const MediumInfo& info, const ProgramArea& area,
                         const std::string& binName);
std::string MakeTocFile(const MediumInfo& info, const ProgramArea& area,
                        const std::string& binName);

}  // namespace dwemu::image
