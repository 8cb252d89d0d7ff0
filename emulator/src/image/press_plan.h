// A pressed medium described as tracks and the files that hold their blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dwemu/medium.h"

namespace dwemu::image {

struct PressedTrack {
  TrackRecord record;           // positions, mode and flags; blockSize follows the mode
  std::string path;             // file that holds the blocks from record.dataStart on
  std::uint64_t offset = 0;     // byte offset of the block at record.dataStart
  std::uint64_t available = 0;  // bytes of the track from offset on (a short last block is padded)
  std::uint32_t fileBlock = 0;  // bytes a block takes in the file
  std::uint32_t skip = 0;       // bytes of a file block before the stored part (16 for raw data)
  bool swapSamples = false;     // big-endian audio in the file
};

// Makes the pressed medium: one closed session holding the tracks, its lead-out after the last.
std::unique_ptr<Medium> PressMedium(const std::vector<PressedTrack>& tracks,
                                    const std::string& catalog, const std::string& mediumDir,
                                    std::string* error);

}  // namespace dwemu::image
