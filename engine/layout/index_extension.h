// The extension area of the index file: settings stored with a layout that the track entries
// have no room for. Header bytes 66-69 hold the area's byte offset (a multiple of 2048; 0: no
// area) and bytes 70-73 its length; both are zero in every file written before the area
// existed. The area lies after the track entries, where a reader without it never looks. It
// starts with the magic "DWXA" and a version byte (1) and three zero bytes, then records:
// 2-byte tag, 1-byte scope (0: the layout, n: the track of entry n), 1-byte flags, 4-byte
// payload length, payload (little-endian throughout). A reader skips tags it does not know;
// one flagged kExtensionKeep is saved again as it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace indexfile {

inline constexpr std::size_t kHeaderExtensionOffset = 66;
inline constexpr std::size_t kHeaderExtensionLength = 70;

// Tags: each later setting gets the next number here and is described in docs/index-file.md.
enum ExtensionTag : std::uint16_t {
  kTagTrackEmphasis = 1,     // track scope, 1 byte: 1 when the track is recorded with pre-emphasis
  kTagTrackDecoded = 2,      // track scope, the source's format as text: the entry's source is
                             // a decoded audio file (kind 7, which earlier readers refuse)
  kTagRockRidge = 4,         // layout scope, 1 byte: zezGetRockRidge (1 rationalised, 2 real)
  kTagBoot = 6,              // layout scope: the boot images (isofs::EncodeBootSettings)
  kTagTrackCopy = 7,         // track scope, 1 byte: 1 when the track is recorded copy permitted
  kTagFullNames = 8,         // layout scope: names longer than the index image keeps
                             // (layout/index_entry_facts.h)
  kTagMediumAttributes = 9,  // layout scope: Rock Ridge attributes and links of entries of an
                             // earlier session (layout/index_entry_facts.h)
};

// Record flags.
enum : std::uint8_t {
  kExtensionKeep = 0x01,  // a reader that does not know the tag saves the record again
};

inline constexpr std::uint8_t kLayoutScope = 0;

struct ExtensionRecord {
  std::uint16_t tag = 0;
  std::uint8_t scope = kLayoutScope;
  std::uint8_t flags = 0;
  std::vector<std::uint8_t> payload;
};

// The bytes of an area holding the records.
std::vector<std::uint8_t> EncodeExtensionArea(const std::vector<ExtensionRecord>& records);
// Reads an area's records: 0, or 103 when the magic is wrong or a record runs past the end.
int DecodeExtensionArea(const std::vector<std::uint8_t>& area,
                        std::vector<ExtensionRecord>& records);

}  // namespace indexfile
