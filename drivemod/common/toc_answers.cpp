// One decoder per READ TOC answer.
#include "dwmod/toc_answers.h"

#include <algorithm>
#include <cstring>

#include "dwmod/big_endian.h"

namespace dwmod {
namespace {

// Turns raw READ TOC answers into records, and a decoded table of contents into the drive API's
// entries. DecodeToc and DecodeFullToc take the byte count that arrived and read no descriptor
// beyond the shorter of that and the answer's own declared length. FillTocEntries runs last, on a
// TocAnswer alone, and checks the track range before it writes to the caller.
constexpr std::size_t kTocHeader = 4;
constexpr std::size_t kTocDescriptor = 8;
constexpr std::size_t kFullTocHeader = 4;
constexpr std::size_t kMaxTracks = 99;

}  // namespace

// The length field does not count its own two bytes, hence the 2: a field of 18 declares 20. Both
// bytes are read unchecked, so callers first make sure a full header arrived.
std::size_t DeclaredLength(const std::uint8_t* data, std::size_t arrived) {
  const std::size_t declared = 2 + static_cast<std::size_t>(ReadBe(data, 2));
  return std::min(declared, arrived);
}

bool DecodeToc(const std::uint8_t* data, std::size_t length, TocAnswer& out) {
  out = TocAnswer{};
  if (length < kTocHeader) return false;
  out.firstTrack = data[2];
  out.lastTrack = data[3];
  const std::size_t usable = DeclaredLength(data, length);
  if (usable < kTocHeader) return true;
  const std::size_t count = (usable - kTocHeader) / kTocDescriptor;
  // The <= lets 100 descriptors through: 99 tracks and the lead-out.
  for (std::size_t i = 0; i < count && i <= kMaxTracks; ++i) {
    const std::uint8_t* descriptor = data + kTocHeader + i * kTocDescriptor;
    TocDescriptor decoded;
    decoded.adrControl = descriptor[1];
    decoded.track = descriptor[2];
    std::memcpy(decoded.start, descriptor + 4, 4);
    out.descriptors.push_back(decoded);
  }
  return true;
}

SessionInfo DecodeSessionInfo(const std::uint8_t (&data)[12]) {
  SessionInfo info;
  info.firstSession = data[2];
  info.lastSession = data[3];
  std::memcpy(info.firstTrackStart, data + 8, 4);
  return info;
}

bool DecodeFullToc(const std::uint8_t* data, std::size_t length, FullTocAnswer& out) {
  out = FullTocAnswer{};
  if (length < kFullTocHeader) return false;
  out.lastSession = data[3];
  const std::size_t usable = DeclaredLength(data, length);
  if (usable < kFullTocHeader) return true;
  const std::size_t count = (usable - kFullTocHeader) / sizeof(QEntry);
  for (std::size_t i = 0; i < count; ++i) {
    QEntry entry;
    std::memcpy(&entry, data + kFullTocHeader + i * sizeof(QEntry), sizeof entry);
    out.entries.push_back(entry);
  }
  return true;
}

std::uint32_t FillTocEntries(const TocAnswer& toc, std::uint8_t* firstTrack,
                             std::uint8_t* lastTrack, _cdrTocEntry_t* entries) {
  constexpr std::uint8_t kLeadOut = 0xAA;
  // The bare 1 means no first track and is no final result; _cdrGetTOC turns it into
  // CDR_UNKNOWN_ERROR.
  if (toc.firstTrack == 0) return 1;
  if (toc.lastTrack > kMaxTracks || toc.firstTrack > toc.lastTrack ||
      toc.descriptors.size() < toc.lastTrack) {
    return CDR_UNKNOWN_ERROR;
  }
  *firstTrack = toc.firstTrack;
  *lastTrack = toc.lastTrack;
  // Slots go by track number, so entries needs room for lastTrack records, and slots below
  // firstTrack stay unwritten.
  for (unsigned t = toc.firstTrack; t <= toc.lastTrack; ++t) {
    const TocDescriptor& descriptor = toc.descriptors[t - 1];
    _cdrTocEntry_t& entry = entries[t - 1];
    entry.bControl = descriptor.adrControl & 0x0F;
    if (descriptor.track == kLeadOut) {
      entry.bTrack = 1;
      std::memset(entry.bStart, 0, sizeof entry.bStart);
    } else {
      entry.bTrack = descriptor.track;
      std::memcpy(entry.bStart, descriptor.start, sizeof entry.bStart);
    }
  }
  return CDR_OK;
}

}  // namespace dwmod
