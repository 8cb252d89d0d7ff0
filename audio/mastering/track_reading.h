// Reading one audio track off a disc into a file: from a recorder through the drive API, or
// from a plain CD-ROM drive through the SCSI bridge, in overlapping runs of 27 blocks.
#pragma once

#include <cstdint>
#include <string>

#include "dwdrive.h"

namespace dwaudio {

inline constexpr std::size_t kRunBlocks = 27;
inline constexpr std::size_t kStrideBlocks = 23;
inline constexpr std::size_t kOverlapBlocks = kRunBlocks - kStrideBlocks;
inline constexpr std::size_t kRunBytes = kRunBlocks * 2352;        // 63504
inline constexpr std::size_t kStrideBytes = kStrideBlocks * 2352;  // 54096
inline constexpr std::size_t kMatchBytes = 98;

// wavFile true: path is the WAV file to write. false: path names the folder of the temporary
// file (the current directory when empty), whose path goes into the library state.
int ReadTrackFromCdr(const std::string& path, const _cdrTrackInfo_t& track, bool wavFile);
// length in blocks; the temporary file goes on the first fixed disk with room.
int ReadTrackFromCdrom(const std::string& path, std::uint32_t letterAddress, std::uint32_t start,
                       std::uint32_t length, bool wavFile);
// Where a read that should start `expected` bytes into the merge buffer (of kRunBytes) really
// starts: the offset whose bytes agree with the read's first kMatchBytes, tried nearest first up
// to one block either way; -1 when it agrees nowhere (the run cannot be placed).
long FindRun(const std::uint8_t* merge, const std::uint8_t* read, std::size_t expected);
// Places a full run (read, kRunBytes) that starts `found` bytes into the merge buffer behind the
// merge buffer's first stride: the merge buffer then starts at its old stride point.
void PlaceRun(std::uint8_t* merge, const std::uint8_t* read, std::size_t found);

// The checks of a CD-ROM drive source: a CD-ROM letter, the track's start address in its table
// of contents, one test read there. 0 or 228, 252.
int CheckCdromSource(int letter, int track, std::uint32_t* deviceId, std::uint32_t* start);

// The 44-byte header of a 16-bit stereo 44.1 kHz WAV file with dataBytes of samples.
void MakeWavHeader(std::uint8_t* header, std::uint32_t dataBytes);
inline constexpr std::size_t kWavHeaderBytes = 44;

}  // namespace dwaudio
