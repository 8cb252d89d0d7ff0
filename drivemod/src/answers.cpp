// One decoder per drive answer of the information commands.
#include "answers.h"

#include <algorithm>
#include <cstring>

#include "big_endian.h"

using dwmod::DeclaredLength;

namespace kx {
namespace {

constexpr std::size_t kTrackInfoHeader = 4;
constexpr std::size_t kTrackInfoEntry = 20;
constexpr std::size_t kMaxTracks = 99;

}  // namespace

bool DecodeTrackInfo(const std::uint8_t* data, std::size_t length, TrackInfoAnswer& out) {
  out = TrackInfoAnswer{};
  if (length < kTrackInfoHeader) return false;
  out.discFormat = data[2];
  out.trackCount = data[3];
  // Integer division drops an incomplete last entry: 50 bytes give (50 - 4) / 20 = 2 entries, and
  // the last 6 bytes are ignored. The header's trackCount is kept as sent, so it can be larger
  // than entries.size().
  const std::size_t present = (length - kTrackInfoHeader) / kTrackInfoEntry;
  for (std::size_t i = 0; i < present && i < kMaxTracks; ++i) {
    const std::uint8_t* entry = data + kTrackInfoHeader + i * kTrackInfoEntry;
    TrackEntry decoded;
    decoded.control = entry[1] >> 4;
    decoded.modeCode = entry[2] >> 4;
    decoded.stateL = entry[2] & 0x0F;
    decoded.stateS = entry[3];
    decoded.start = ReadBe(entry + 4, 4);
    std::memcpy(decoded.startBytes, entry + 4, 4);
    decoded.second = ReadBe(entry + 12, 4);
    out.entries.push_back(decoded);
  }
  return true;
}

DiscInfo DecodeDiscInfo(const std::uint8_t (&data)[12]) {
  DiscInfo info;
  info.nextTrack = data[3];
  info.nextWritable = ReadBe(data + 4, 4);
  info.remaining = ReadBe(data + 8, 4);
  return info;
}

bool DecodePma(const std::uint8_t* data, std::size_t length, PmaAnswer& out) {
  out = PmaAnswer{};
  if (length < 2) return false;
  const std::size_t usable = DeclaredLength(data, length) - 2;
  // The answer points into the caller's buffer instead of copying it, so data must stay alive and
  // unchanged for as long as out is used.
  out.entries = data + 2;
  // Division leaves out a cut-off last entry: 25 usable bytes make 2 entries, not 3.
  out.count = std::min(usable / kPmaEntryBytes, kMaxPmaEntries);
  return true;
}

}  // namespace kx
