// One decoder per drive answer of the information commands.
#include "answers.h"

#include <algorithm>
#include <cstring>

#include "big_endian.h"

namespace kx {
namespace {

constexpr std::size_t kTrackInfoHeader = 4;
constexpr std::size_t kTrackInfoEntry = 20;
constexpr std::size_t kTocHeader = 4;
constexpr std::size_t kTocDescriptor = 8;
constexpr std::size_t kFullTocHeader = 4;
constexpr std::size_t kMaxTracks = 99;

// The bytes of an answer that has a 2-byte length field counting the bytes after it: never
// more than arrived.
std::size_t DeclaredLength(const std::uint8_t* data, std::size_t arrived) {
  const std::size_t declared = 2 + static_cast<std::size_t>(ReadBe(data, 2));
  return std::min(declared, arrived);
}

}  // namespace

bool DecodeTrackInfo(const std::uint8_t* data, std::size_t length, TrackInfoAnswer& out) {
  out = TrackInfoAnswer{};
  if (length < kTrackInfoHeader) return false;
  out.discFormat = data[2];
  out.trackCount = data[3];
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
  out.entries = data + 2;
  out.count = std::min(usable / kPmaEntryBytes, kMaxPmaEntries);
  return true;
}

bool DecodeToc(const std::uint8_t* data, std::size_t length, TocAnswer& out) {
  out = TocAnswer{};
  if (length < kTocHeader) return false;
  out.firstTrack = data[2];
  out.lastTrack = data[3];
  const std::size_t usable = DeclaredLength(data, length);
  if (usable < kTocHeader) return true;
  const std::size_t count = (usable - kTocHeader) / kTocDescriptor;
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

}  // namespace kx
