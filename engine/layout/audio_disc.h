// The audio-disc facts a layout keeps beyond its track records (dwlayout/audio_disc.h): CD-TEXT
// in ISO-8859-1, pre-gaps, index points, ISRC and the catalogue number, and their records in
// the index file's extension area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dwlayout/audio_disc.h"

namespace dwengine {

// Title, performer and songwriter (eCdTextField order), each ISO-8859-1; empty when unset.
struct CdTextFields {
  std::array<std::string, 3> text;
  bool Empty() const { return text[0].empty() && text[1].empty() && text[2].empty(); }
};

struct TrackAudioMarks {
  CdTextFields cdText;
  int preGap = ZEZ_PREGAP_DEFAULT;  // blocks, or the default
  int preGapFrom = ZEZ_PREGAP_SILENCE;
  std::vector<std::uint32_t> indexPoints;  // offsets from index 1 of index 2, 3, …
  std::string isrc;                        // 12 characters or empty
  bool Empty() const {
    return cdText.Empty() && preGap == ZEZ_PREGAP_DEFAULT && indexPoints.empty() && isrc.empty();
  }
};

struct DiscAudioMarks {
  CdTextFields cdText;
  std::string catalog;  // 13 digits or empty
};

// UTF-8 to ISO-8859-1: characters beyond it become '?' and are listed once each (UTF-8) in
// unrepresentable; a byte that starts no valid UTF-8 sequence is taken as ISO-8859-1 itself.
// False for control characters.
bool Latin1FromUtf8(const std::string& utf8, std::string& latin1, std::string& unrepresentable);
std::string Utf8FromLatin1(const std::string& latin1);

// The normalised ISRC (dashes dropped, upper case) or empty when the text is none.
std::string NormalisedIsrc(const std::string& text);
bool ValidCatalogNumber(const std::string& text);

// Extension records (payload only): the CD-TEXT fields and the disc-at-once marks of a track,
// and of the disc. Decoding returns false for a payload that runs short or holds a value out
// of range.
std::vector<std::uint8_t> EncodeCdText(const CdTextFields& fields);
bool DecodeCdText(const std::vector<std::uint8_t>& payload, CdTextFields& fields);
std::vector<std::uint8_t> EncodeTrackMarks(const TrackAudioMarks& marks);
bool DecodeTrackMarks(const std::vector<std::uint8_t>& payload, TrackAudioMarks& marks);
std::vector<std::uint8_t> EncodeDiscMarks(const DiscAudioMarks& marks);
bool DecodeDiscMarks(const std::vector<std::uint8_t>& payload, DiscAudioMarks& marks);

// The longest pre-gap: 99:59:74.
inline constexpr int kMaxPreGapBlocks = 449999;
// The first track's pre-gap is never shorter than this.
inline constexpr int kFirstTrackPreGap = 150;

}  // namespace dwengine
