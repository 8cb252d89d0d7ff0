// Decoding of the drive's answers to the disc and track information requests, one function per
// answer. Every count and length the drive gives is checked against the bytes that actually
// arrived: entries outside the returned length are never read, and an answer that claims more
// than it holds is malformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dwmod/toc_answers.h"

namespace kx {

// Track information (vendor command E9, kind 0xC0): 4-byte header, 20-byte entries.
struct TrackEntry {
  std::uint8_t control = 0;  // control nibble (entry byte 1 bits 7-4)
  std::uint8_t modeCode =
      0;  // entry byte 2 bits 7-4: 0 audio, 2 Mode 1, 3 Mode 2, 4 Form 1, 8 Form 2
  std::uint8_t stateL = 0;   // entry byte 2 bits 3-0
  std::uint8_t stateS = 0;   // entry byte 3
  std::uint32_t start = 0;   // entry bytes 4-7
  std::uint32_t second = 0;  // entry bytes 12-15
  std::uint8_t startBytes[4] = {};
};
struct TrackInfoAnswer {
  std::uint8_t discFormat = 0;      // header byte 2
  std::uint8_t trackCount = 0;      // header byte 3
  std::vector<TrackEntry> entries;  // the entries present in the answer, first = requested track
};
bool DecodeTrackInfo(const std::uint8_t* data, std::size_t length, TrackInfoAnswer& out);

// Disc information (E9, kind 0x40): 12 bytes.
struct DiscInfo {
  std::uint8_t nextTrack = 0xFF;  // 0xFF: no next track
  std::uint32_t nextWritable = 0;
  std::uint32_t remaining = 0;
};
DiscInfo DecodeDiscInfo(const std::uint8_t (&data)[12]);

// PMA (E9, kind 0x80): 2-byte length, then 10-byte Q entries in BCD.
inline constexpr std::size_t kPmaEntryBytes = 10;
inline constexpr std::size_t kMaxPmaEntries = 99;
struct PmaAnswer {
  const std::uint8_t* entries = nullptr;  // complete entries only
  std::size_t count = 0;
};
bool DecodePma(const std::uint8_t* data, std::size_t length, PmaAnswer& out);

using dwmod::DecodeFullToc;
using dwmod::DecodeSessionInfo;
using dwmod::DecodeToc;
using dwmod::FromBcd;
using dwmod::FullTocAnswer;
using dwmod::QEntry;
using dwmod::SessionInfo;
using dwmod::TocAnswer;
using dwmod::TocDescriptor;

}  // namespace kx
