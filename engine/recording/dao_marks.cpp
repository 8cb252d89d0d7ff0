// Planning disc-at-once gaps and marks.
#include "recording/dao_marks.h"

#include "dwlayout/results.h"
#include "layout/disc_layout.h"
#include "recording/cd_text_packs.h"

namespace dwengine {
namespace {

constexpr std::uint32_t kTwoSeconds = 150;

bool IsData(std::uint8_t mode) { return mode != TM_CDDA; }

}  // namespace

// A pre-gap set explicitly to what the recorder writes anyway is no mark: for a second track that
// is 0 blocks of silence disc-at-once, but kFirstTrackPreGap track-at-once.
bool LayoutHasAudioMarks(CDiscLayout& layout, bool trackAtOnce) {
  const CLayoutSession* session = layout.Session();
  if (session == nullptr) return false;
  if (!session->m_marks.cdText.Empty() || !session->m_marks.catalog.empty()) return true;
  for (int i = 0; i < layout.TrackCount(); ++i) {
    const TrackAudioMarks& m = layout.Track(i)->m_marks;
    const int ownGap = i == 0 || trackAtOnce ? kFirstTrackPreGap : 0;
    if (!m.cdText.Empty() || !m.isrc.empty() || !m.indexPoints.empty() ||
        (m.preGap != ZEZ_PREGAP_DEFAULT &&
         (m.preGap != ownGap || m.preGapFrom != ZEZ_PREGAP_SILENCE)))
      return true;
  }
  return false;
}

int PlanDiscAtOnce(CDiscLayout& layout, bool mmcWriter, bool quickTest, bool copyPermitted,
                   int firstTrack, DaoPlan& plan) {
  // Clears what an earlier call left. A refusal for marks returns this empty plan, while later
  // errors leave it partly filled.
  plan = DaoPlan();
  if (!mmcWriter && LayoutHasAudioMarks(layout)) return ZEZ_REC_AUDIO_MARKS_REFUSED;
  const int count = layout.TrackCount();
  std::vector<CdTextItem> items;
  // Item 0 holds the disc's texts, so the track at index i lands at item i + 1, as
  // BuildCdTextPacks expects.
  items.push_back({});
  for (const std::string& text : layout.Session()->m_marks.cdText.text) items[0].push_back(text);
  for (int i = 0; i < count; ++i) {
    const CLayoutTrack& track = *layout.Track(i);
    const _zezTrackProp_t& prop = track.m_prop;
    const TrackAudioMarks& marks = track.m_marks;
    CueTrack cue;
    cue.mode = prop.bMode;
    cue.length = prop.dwLength;
    cue.emphasis = prop.dwEmphasis != 0;
    cue.copyPermitted = copyPermitted || track.m_copyPermitted;
    // The recorder's own form: 150 blocks of silence before the first track, none between.
    std::uint32_t gap = i == 0 ? kTwoSeconds : 0;
    bool fromSource = false;
    // In a quick test index points and ISRCs stay empty too, but the catalogue number and CD-TEXT
    // are still planned below.
    if (mmcWriter && !quickTest) {
      gap = marks.preGap == ZEZ_PREGAP_DEFAULT ? kTwoSeconds
                                               : static_cast<std::uint32_t>(marks.preGap);
      fromSource = marks.preGapFrom == ZEZ_PREGAP_SOURCE;
      if (i > 0) {
        const std::uint8_t before = layout.Track(i - 1)->m_prop.bMode;
        // A data track followed by audio ends in a two-second post-gap; a data track after
        // audio starts after a pre-gap of at least two seconds.
        if (IsData(before) && !IsData(prop.bMode)) plan.tracks.back().postGap = kTwoSeconds;
        // The forced gap is silence: 100 blocks from the source become 150 inserted ones, and the
        // source then plays whole after index 1.
        if (!IsData(before) && IsData(prop.bMode) && gap < kTwoSeconds) {
          gap = kTwoSeconds;
          fromSource = false;
        }
      }
      cue.indexPoints = marks.indexPoints;
      cue.isrc = prop.bMode == TM_CDDA ? marks.isrc : std::string();
    }
    // At least one block must remain after index 1; this also keeps the subtraction below from
    // wrapping.
    if (fromSource && gap >= prop.dwLength) return ZEZ_REC_MARK_PAST_TRACK;
    cue.preGap = gap;
    cue.insertedGap = fromSource ? 0 : gap;
    const std::uint32_t afterIndex1 = prop.dwLength - (fromSource ? gap : 0);
    // Offsets count from index 1: with 1000 blocks and a 150-block pre-gap from the source, 849 is
    // the last one accepted.
    for (std::uint32_t offset : cue.indexPoints)
      if (offset >= afterIndex1) return ZEZ_REC_MARK_PAST_TRACK;
    plan.tracks.push_back(std::move(cue));
    items.push_back({});
    for (const std::string& text : marks.cdText.text) items.back().push_back(text);
  }
  // Nothing is lost here, since a layout with a catalogue number or CD-TEXT was refused at the
  // top.
  if (!mmcWriter) return 0;
  plan.catalog = layout.Session()->m_marks.catalog;
  bool overflow = false;
  plan.cdTextPacks = BuildCdTextPacks(items, firstTrack, &overflow);
  return overflow ? ZEZ_REC_CDTEXT_TOO_LONG : 0;
}

}  // namespace dwengine
