// Status texts of the layout (see layout_status.h).
#include "dwjobs/layout_status.h"

#include "dwjobs/position.h"
#include "dwjobs/texts.h"

namespace dwjobs {
namespace {

// Builds the status pane texts of the layout in two steps. ReadLayoutFacts asks the engine for
// mode, first track and space, and ComputeStatus turns those facts into text without calling the
// engine again, so it works on whatever facts it is handed.
constexpr std::size_t kFigureWidth = 23;  // each figure is cut to this many characters

// Blocks here are amounts, not addresses, so absolute is true and no lead-in is added.
std::string Figure(int form, std::uint32_t blocks, bool withMegabytes) {
  return FormatPosition(form, static_cast<int32_t>(blocks), withMegabytes, true, true)
      .substr(0, kFigureWidth);
}

const char* ModeText(const LayoutFacts& facts) {
  switch (facts.mode) {
    case DM_AUDIO:
      return "Audio CD";
    case DM_CDROM:
      if (facts.hasTrack && facts.firstSource == TS_TREE)
        return facts.naming == NS_JOLIET ? "CD-ROM [Mode 1] Joliet" : "CD-ROM [Mode 1] ISO9660";
      return "CD-ROM [Mode 1]";
    case DM_MIXED:
      return "Mixed-Mode CD";
    case DM_XA:
      // The first track alone decides the form; without one the plain mode is shown.
      if (!facts.hasTrack || facts.firstSource == TS_IMG_M2) return "CD-ROM/XA [Mode 2]";
      if (facts.firstSource == TS_IMG_M2F1) return "CD-ROM/XA [Mode 2 Form 1]";
      return "CD-ROM/XA [Mode 2 Form 2]";
    default:
      return "Unknown";
  }
}

}  // namespace

LayoutFacts ReadLayoutFacts() {
  LayoutFacts facts;
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  facts.mode = session.eMode;
  facts.naming = session.eNaming;
  facts.trackCount = session.bLastTrack;
  facts.hasTrack = session.bLastTrack > session.bFirstTrack;
  if (facts.hasTrack) {
    _zezTrackProp_t track{};
    char source[260] = {};
    track.lpszSource = source;
    // If the call fails, firstSource keeps its initial value.
    if (zezGetTrackProp(0, &track, sizeof source) == 0) facts.firstSource = track.eSource;
  }
  zezGetSpace(&facts.capacity, &facts.used);
  return facts;
}

StatusTexts ComputeStatus(const LayoutFacts& facts, int positionForm) {
  StatusTexts texts;
  // Unsigned subtraction would wrap on an overfull layout: 340000 used of 330000 gives 0 free, and
  // the used figure below is capped at 330000.
  const std::uint32_t free = facts.used > facts.capacity ? 0 : facts.capacity - facts.used;
  const std::uint32_t used = facts.used < facts.capacity ? facts.used : facts.capacity;
  // "%d %s, %s %s, %s %s"
  texts.pane2 = std::to_string(facts.trackCount) + " " + text::kTracks + ", " +
                Figure(positionForm, used, false) + " " + text::kUsed + ", " +
                Figure(positionForm, free, true) + " " + text::kFree;
  texts.spaceExhausted = free == 0;
  texts.pane1 = ModeText(facts);
  return texts;
}

}  // namespace dwjobs
