// What an audio disc carries beyond its samples: CD-TEXT (block 0, ISO-8859-1) of the disc and
// of each track, each track's pre-gap, index points and ISRC, and the disc's catalogue number
// (MCN). All are written by disc-at-once on MMC writers; track indexes are those of
// zezGetTrackProp, ZEZ_DISC names the disc.
#pragma once

#include <cstdint>

#include "dwlayout/export.h"

inline constexpr int ZEZ_DISC = -1;

enum eCdTextField : std::int32_t {
  CDT_TITLE = 0,
  CDT_PERFORMER = 1,
  CDT_SONGWRITER = 2,
};

// The longest CD-TEXT field, in characters.
inline constexpr int ZEZ_CDTEXT_MAX = 160;
// A pre-gap never set: 150 blocks (2 seconds) on an MMC writer, and on a model-1 recorder the
// recorder's own form (150 before the first track, none between tracks).
inline constexpr int ZEZ_PREGAP_DEFAULT = -1;
// Where a pre-gap's blocks come from.
enum : int {
  ZEZ_PREGAP_SILENCE = 0,  // silence inserted before the track's audio
  ZEZ_PREGAP_SOURCE = 1,   // the first blocks of the track's own source
};
// At most 98 index points (2 to 99) in a track.
inline constexpr int ZEZ_MAX_INDEX_POINTS = 98;

// Sets a field from UTF-8 text ("" clears it); it is kept in ISO-8859-1. A character outside it
// is kept as '?' and listed, each once and in UTF-8, in unrepresentable (size bytes, may be
// null); the result is then ZEZ_NOT_LATIN1 and the text is set. Returns ZEZ_NO_SUCH_ITEM for no
// such track or field, ZEZ_BAD_NAME for a text longer than ZEZ_CDTEXT_MAX characters or holding
// control characters (nothing is set then).
DWLAYOUT_API int zezSetCdText(int track, eCdTextField field, const char* text,
                              char* unrepresentable, int size);
// The field in UTF-8, NUL-terminated and cut to size bytes; "" when unset.
DWLAYOUT_API int zezGetCdText(int track, eCdTextField field, char* buffer, int size);

// Fills the empty CD-TEXT fields of a decoded track (TS_DECODED) from its source's tags (title,
// artist), and the disc's empty title and performer from its album and artist. Results as
// zezSetCdText; a source without tags changes nothing.
DWLAYOUT_API int zezCdTextFromTags(int track, char* unrepresentable, int size);

// The track's pre-gap (index 0) in blocks, or ZEZ_PREGAP_DEFAULT. The first track's pre-gap is
// at least 150 blocks; any track's at most 449999 (99:59:74). from is ZEZ_PREGAP_SILENCE or
// ZEZ_PREGAP_SOURCE. Returns ZEZ_BAD_NAME for a length or source out of range.
DWLAYOUT_API int zezSetTrackPreGap(int track, int blocks, int from);
DWLAYOUT_API int zezGetTrackPreGap(int track, int* blocks, int* from);
// Index points 2, 3, … of a track: block offsets from the track's start (index 1), strictly
// increasing and above 0; count 0 clears them. Returns ZEZ_BAD_NAME for offsets out of order,
// past the track's end, or more than ZEZ_MAX_INDEX_POINTS of them.
DWLAYOUT_API int zezSetTrackIndexPoints(int track, const std::uint32_t* offsets, int count);
// Copies at most max offsets; returns how many the track has (or -1 for no such track).
DWLAYOUT_API int zezGetTrackIndexPoints(int track, std::uint32_t* offsets, int max);
// The track's ISRC: 12 characters, country and owner code in letters and digits, year and
// serial number in digits; dashes are dropped and letters taken in upper case; "" clears it.
DWLAYOUT_API int zezSetTrackIsrc(int track, const char* isrc);
DWLAYOUT_API int zezGetTrackIsrc(int track, char* buffer, int size);
// The disc's catalogue number (MCN): 13 digits; "" clears it.
DWLAYOUT_API int zezSetCatalogNumber(const char* mcn);
DWLAYOUT_API int zezGetCatalogNumber(char* buffer, int size);

// Reads the CD-TEXT of the disc in the selected recorder (block 0) and keeps it for
// zezGetDiscCdText: 0 (also for a disc or recorder without CD-TEXT), or the drive's result.
DWLAYOUT_API int zezReadDiscCdText();
// A field of what zezReadDiscCdText read, in UTF-8: track 0 is the disc, others by their
// number on the disc; "" when the disc has none.
DWLAYOUT_API int zezGetDiscCdText(int track, eCdTextField field, char* buffer, int size);
