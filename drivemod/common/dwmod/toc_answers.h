// Decoding of the READ TOC/PMA/ATIP answers every drive gives alike (formats 0, 1 and 2). Every
// count the drive gives is checked against the bytes that actually arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dwdrive.h"

namespace dwmod {

// TOC in LBA form (READ TOC format 0): 4-byte header, 8-byte descriptors.
struct TocDescriptor {
  std::uint8_t adrControl = 0;
  std::uint8_t track = 0;
  std::uint8_t start[4] = {};
};
struct TocAnswer {
  std::uint8_t firstTrack = 0;
  std::uint8_t lastTrack = 0;
  std::vector<TocDescriptor> descriptors;
};
bool DecodeToc(const std::uint8_t* data, std::size_t length, TocAnswer& out);

// Session information (READ TOC format 1): 12 bytes.
struct SessionInfo {
  std::uint8_t firstSession = 0;
  std::uint8_t lastSession = 0;
  std::uint8_t firstTrackStart[4] = {};
};
SessionInfo DecodeSessionInfo(const std::uint8_t (&data)[12]);

// Full TOC (READ TOC format 2): 4-byte header, 11-byte Q entries in BCD.
struct QEntry {
  std::uint8_t session, adrControl, track, point, min, sec, frame, zero, pmin, psec, pframe;
};
static_assert(sizeof(QEntry) == 11);
struct FullTocAnswer {
  std::uint8_t lastSession = 0;
  std::vector<QEntry> entries;
};
bool DecodeFullToc(const std::uint8_t* data, std::size_t length, FullTocAnswer& out);

inline std::uint8_t FromBcd(std::uint8_t value) {
  return static_cast<std::uint8_t>((value >> 4) * 10 + (value & 0x0F));
}

// The drive API's table of contents from a format-0 answer: the t-th descriptor is track t's,
// entries[t - 1] gets it. Anything else is no table of contents (240); no first track means the
// caller matches the drive's error (returns 1).
std::uint32_t FillTocEntries(const TocAnswer& toc, std::uint8_t* firstTrack,
                             std::uint8_t* lastTrack, _cdrTocEntry_t* entries);

// The bytes of an answer that has a 2-byte length field counting the bytes after it: never
// more than arrived.
std::size_t DeclaredLength(const std::uint8_t* data, std::size_t arrived);

}  // namespace dwmod
