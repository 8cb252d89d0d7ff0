// Filling the drive API's records the same way in both modules, from what each has read in its
// own command set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dwdrive.h"
#include "dwmod/toc_answers.h"

namespace dwmod {

// Data and audio kind of a pressed disc from its table of contents; 240 for a TOC without
// tracks.
std::uint32_t KindsFromToc(const TocAnswer& toc, _cdrMedium_t* medium);

// Data and audio kind of a written disc from its count of audio and data tracks, the first
// track's data mode (1 Mode 1, 2 Mode 2, else unknown) and the disc type (0x20 CD-ROM XA).
void KindsFromTracks(std::size_t audio, std::size_t data, std::uint8_t firstDataMode,
                     std::uint8_t discType, _cdrMedium_t* medium);

// The record of the next, unwritten track: it starts at start, has remaining blocks, and no
// kind, mode or state yet.
void FillNextTrackRecord(_cdrTrackInfo_t* info, std::uint32_t start, std::uint32_t remaining);

// The unit record from a 51-byte INQUIRY buffer (50 bytes asked for) and the free buffer in
// 2352-byte blocks.
void FillUnitInfo(_cdrUnitInfo_t* info, const std::uint8_t (&inquiry)[51],
                  std::uint16_t freeBlocks);

// The record's output ports from the audio control page (page bytes 8-11).
void ReadAudioPara(const std::uint8_t* page, _cdrAudioPara_t* para);
// The audio control page's output ports (page bytes 8-11) set as the record says, and its
// immediate bit.
void ApplyAudioPara(std::uint8_t* page, const _cdrAudioPara_t* para);

}  // namespace dwmod
