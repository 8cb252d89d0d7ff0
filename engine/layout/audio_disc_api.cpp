// The exported functions of the audio-disc facts: CD-TEXT, pre-gaps, index points, ISRC and the
// catalogue number of the one layout.
#include <algorithm>
#include <cstring>
#include <string>

#include "dwformats/decoded_audio.h"
#include "dwlayout/audio_disc.h"
#include "dwlayout/results.h"
#include "layout/disc_layout.h"

using dwengine::CdTextFields;

namespace {

// ZEZ_DISC picks the session's disc-wide fields, any other number the fields of that track. The
// result points into the layout itself, so writes through it take effect at once and it must not
// be kept past a change of session or tracks. Null means no session or no such track.
CdTextFields* CdTextOf(int track) {
  CDiscLayout& layout = CDiscLayout::Instance();
  if (track == ZEZ_DISC)
    return layout.Session() != nullptr ? &layout.Session()->m_marks.cdText : nullptr;
  CLayoutTrack* t = layout.Track(track);
  return t != nullptr ? &t->m_marks.cdText : nullptr;
}

dwengine::TrackAudioMarks* MarksOf(int track) {
  CLayoutTrack* t = CDiscLayout::Instance().Track(track);
  return t != nullptr ? &t->m_marks : nullptr;
}

// Copies at most size - 1 bytes and then ends the string, so five bytes into a buffer of 4 leave
// three and the zero. A null buffer or a size below 1 writes nothing, which lets a caller leave
// out an output.
void CopyOut(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

// The field becomes an array index, so it must pass here first; the test relies on CDT_TITLE and
// CDT_SONGWRITER being the ends of the range.
bool KnownField(eCdTextField field) { return field >= CDT_TITLE && field <= CDT_SONGWRITER; }

}  // namespace

int zezSetCdText(int track, eCdTextField field, const char* text, char* unrepresentable, int size) {
  // Emptied before any check, so an error return does not leave old bytes in the caller's buffer.
  CopyOut("", unrepresentable, size);
  CdTextFields* fields = CdTextOf(track);
  if (fields == nullptr || !KnownField(field)) return ZEZ_NO_SUCH_ITEM;
  std::string latin1, lost;
  // The limit applies to the converted text, where a character is one byte: an "é" counts once
  // though it arrives as two bytes. Null text counts as empty and clears the field.
  if (!dwengine::Latin1FromUtf8(text != nullptr ? text : "", latin1, lost) ||
      latin1.size() > static_cast<std::size_t>(ZEZ_CDTEXT_MAX))
    return ZEZ_BAD_NAME;
  // The field is replaced even when characters were lost; ZEZ_NOT_LATIN1 reports the loss, not a
  // refusal.
  fields->text[static_cast<std::size_t>(field)] = latin1;
  CopyOut(lost, unrepresentable, size);
  return lost.empty() ? ZEZ_OK : ZEZ_NOT_LATIN1;
}

int zezGetCdText(int track, eCdTextField field, char* buffer, int size) {
  CopyOut("", buffer, size);
  const CdTextFields* fields = CdTextOf(track);
  if (fields == nullptr || !KnownField(field)) return ZEZ_NO_SUCH_ITEM;
  // A Latin-1 byte from 0x80 up becomes two bytes in UTF-8, so the caller's buffer may need twice
  // the field's length plus one.
  CopyOut(dwengine::Utf8FromLatin1(fields->text[static_cast<std::size_t>(field)]), buffer, size);
  return ZEZ_OK;
}

int zezCdTextFromTags(int track, char* unrepresentable, int size) {
  CopyOut("", unrepresentable, size);
  CLayoutTrack* t = CDiscLayout::Instance().Track(track);
  if (t == nullptr) return ZEZ_NO_SUCH_ITEM;
  dwformats::DecodedAudioFacts facts;
  // Only decoded files: CD audio WAVs are added as they always were, so a layout of them still
  // records on a model-1 recorder, which writes no CD-TEXT.
  if (t->m_prop.eSource != TS_DECODED || !dwformats::CachedDecodedAudioFacts(t->m_source, facts))
    return ZEZ_OK;
  std::string lost;
  auto fill = [&](int of, eCdTextField field, const std::string& tag) {
    char current[4 * ZEZ_CDTEXT_MAX + 1];
    zezGetCdText(of, field, current, sizeof current);
    // A field that already holds text wins over the tag.
    if (current[0] != 0 || tag.empty()) return;
    // A tag may hold line breaks and run longer than a field: they become spaces, and it keeps
    // its first characters.
    std::string text;
    int characters = 0;
    for (char c : tag) {
      // Counts only bytes that start a character: for C3 A9 the first counts and the second,
      // 10xxxxxx, does not. The break thus falls between characters.
      const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      if (starts && ++characters > ZEZ_CDTEXT_MAX) break;
      text.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    }
    char missing[256];
    if (zezSetCdText(of, field, text.c_str(), missing, sizeof missing) == ZEZ_BAD_NAME) return;
    // Each character once, however many fields it was lost from.
    for (const char* c = missing; *c;) {
      std::size_t n = 1;
      while ((static_cast<unsigned char>(c[n]) & 0xC0) == 0x80) ++n;
      const std::string one(c, n);
      if (lost.find(one) == std::string::npos) lost += one;
      c += n;
    }
  };
  fill(track, CDT_TITLE, facts.title);
  fill(track, CDT_PERFORMER, facts.artist);
  // Since filled fields are kept, the first track that supplies an album or artist names the disc.
  fill(ZEZ_DISC, CDT_TITLE, facts.album);
  fill(ZEZ_DISC, CDT_PERFORMER, facts.artist);
  CopyOut(lost, unrepresentable, size);
  return lost.empty() ? ZEZ_OK : ZEZ_NOT_LATIN1;
}

int zezSetTrackPreGap(int track, int blocks, int from) {
  dwengine::TrackAudioMarks* marks = MarksOf(track);
  if (marks == nullptr) return ZEZ_NO_SUCH_ITEM;
  if (from != ZEZ_PREGAP_SILENCE && from != ZEZ_PREGAP_SOURCE) return ZEZ_BAD_NAME;
  // The first track has its own minimum, later tracks may go down to 0, and the default value
  // skips the range.
  if (blocks != ZEZ_PREGAP_DEFAULT && (blocks < (track == 0 ? dwengine::kFirstTrackPreGap : 0) ||
                                       blocks > dwengine::kMaxPreGapBlocks))
    return ZEZ_BAD_NAME;
  marks->preGap = blocks;
  // With the default length the given source is checked but not kept.
  marks->preGapFrom = blocks == ZEZ_PREGAP_DEFAULT ? ZEZ_PREGAP_SILENCE : from;
  return ZEZ_OK;
}

int zezGetTrackPreGap(int track, int* blocks, int* from) {
  const dwengine::TrackAudioMarks* marks = MarksOf(track);
  if (marks == nullptr) return ZEZ_NO_SUCH_ITEM;
  if (blocks != nullptr) *blocks = marks->preGap;
  if (from != nullptr) *from = marks->preGapFrom;
  return ZEZ_OK;
}

int zezSetTrackIndexPoints(int track, const std::uint32_t* offsets, int count) {
  CLayoutTrack* t = CDiscLayout::Instance().Track(track);
  if (t == nullptr) return ZEZ_NO_SUCH_ITEM;
  if (count < 0 || count > ZEZ_MAX_INDEX_POINTS || (count > 0 && offsets == nullptr))
    return ZEZ_BAD_NAME;
  std::vector<std::uint32_t> points(offsets, offsets + count);
  // Offsets must rise strictly from above 0 and stay below the track's length, if that is known:
  // 100, 200, 200 fails at the third. The old points stay until the whole list has passed.
  for (std::size_t i = 0; i < points.size(); ++i)
    if (points[i] == 0 || (i > 0 && points[i] <= points[i - 1]) ||
        (t->m_prop.dwLength > 0 && points[i] >= t->m_prop.dwLength))
      return ZEZ_BAD_NAME;
  t->m_marks.indexPoints = std::move(points);
  return ZEZ_OK;
}

// Returns the full count even when max is smaller, so a call with null offsets tells the size
// needed. A missing track gives -1, as 0 is a valid count.
int zezGetTrackIndexPoints(int track, std::uint32_t* offsets, int max) {
  const dwengine::TrackAudioMarks* marks = MarksOf(track);
  if (marks == nullptr) return -1;
  const int count = static_cast<int>(marks->indexPoints.size());
  if (offsets != nullptr)
    for (int i = 0; i < std::min(count, max); ++i)
      offsets[i] = marks->indexPoints[static_cast<std::size_t>(i)];
  return count;
}

int zezSetTrackIsrc(int track, const char* isrc) {
  dwengine::TrackAudioMarks* marks = MarksOf(track);
  if (marks == nullptr) return ZEZ_NO_SUCH_ITEM;
  const std::string typed = isrc != nullptr ? isrc : "";
  const std::string normal = dwengine::NormalisedIsrc(typed);
  // An empty result refuses the code only if something was typed; empty or null input clears it.
  if (!typed.empty() && normal.empty()) return ZEZ_BAD_NAME;
  marks->isrc = normal;
  return ZEZ_OK;
}

int zezGetTrackIsrc(int track, char* buffer, int size) {
  CopyOut("", buffer, size);
  const dwengine::TrackAudioMarks* marks = MarksOf(track);
  if (marks == nullptr) return ZEZ_NO_SUCH_ITEM;
  CopyOut(marks->isrc, buffer, size);
  return ZEZ_OK;
}

int zezSetCatalogNumber(const char* mcn) {
  CLayoutSession* session = CDiscLayout::Instance().Session();
  if (session == nullptr) return ZEZ_NO_SUCH_ITEM;
  const std::string typed = mcn != nullptr ? mcn : "";
  // Empty input skips the check and clears the number; other text is stored exactly as typed.
  if (!typed.empty() && !dwengine::ValidCatalogNumber(typed)) return ZEZ_BAD_NAME;
  session->m_marks.catalog = typed;
  return ZEZ_OK;
}

int zezGetCatalogNumber(char* buffer, int size) {
  CopyOut("", buffer, size);
  const CLayoutSession* session = CDiscLayout::Instance().Session();
  if (session == nullptr) return ZEZ_NO_SUCH_ITEM;
  CopyOut(session->m_marks.catalog, buffer, size);
  return ZEZ_OK;
}
