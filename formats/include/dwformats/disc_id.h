// The ids by which the music databases know an audio CD, computed from its table of contents
// alone (no network): the MusicBrainz disc id and the freedb/CDDB id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dwformats {

// A table of contents as a drive reports it: logical block addresses (block 0 is where the
// program area begins, 150 blocks after the disc's start).
struct DiscToc {
  int firstTrack = 1;
  std::vector<std::uint32_t> trackStarts;  // of tracks firstTrack, firstTrack + 1, ...
  std::uint32_t leadOut = 0;               // where the lead-out begins
};

// The 28-character MusicBrainz id: SHA-1 over the first and last track numbers and the 100
// offsets (lead-out, tracks 1-99, all with the 150-block lead-in), base64 with ".", "_", "-".
std::string MusicBrainzDiscId(const DiscToc& toc);
// The 32-bit freedb id: digit sums of the tracks' start seconds modulo 255, the playing time
// in seconds, the number of tracks.
std::uint32_t FreedbDiscId(const DiscToc& toc);
// The same as eight lower-case hexadecimal digits, as freedb writes it.
std::string FreedbDiscIdText(const DiscToc& toc);

// The audio part of a disc for these ids: an enhanced CD's data track after its audio tracks
// (second session) is left out, and the audio ends 11,400 blocks (lead-out, lead-in and
// pre-gap of the second session) before it, as the databases count it. isAudio lists the
// tracks in order.
DiscToc AudioPartOfToc(const DiscToc& toc, const std::vector<bool>& isAudio);

}  // namespace dwformats
