// Status bar texts (see status_text.h).
#include "status_text.h"

#include "dwjobs/position.h"
#include "res/string_table.h"

namespace dwgui {
namespace {

// Turns the engine's layout into the two status bar texts. ReadLayoutFacts queries the engine and
// copies what it needs into a plain LayoutFacts; ComputeStatus then works from that struct without
// asking the engine again, so any layout can be tried by filling the struct by hand.
constexpr int kFigureWidth = 23;  // each figure is cut to this many characters

QString Figure(int form, uint32_t blocks, bool withMegabytes) {
  return QString::fromStdString(
             dwjobs::FormatPosition(form, static_cast<int32_t>(blocks), withMegabytes, true, true))
      .left(kFigureWidth);
}

QString ModeText(const LayoutFacts& facts) {
  switch (facts.mode) {
    case DM_AUDIO:
      return Text(IDS_MODE_AUDIO);
    case DM_CDROM:
      // firstSource starts out as TS_TREE, so hasTrack has to be tested too; without it an empty
      // layout would be named as a Joliet or ISO disc.
      if (facts.hasTrack && facts.firstSource == TS_TREE) {
        return Text(facts.naming == NS_JOLIET ? IDS_MODE_CDROM_JOLIET : IDS_MODE_CDROM_ISO);
      }
      return Text(IDS_MODE_CDROM);
    case DM_MIXED:
      return Text(IDS_MODE_MIXED);
    case DM_XA:
      if (!facts.hasTrack || facts.firstSource == TS_IMG_M2) return Text(IDS_MODE_XA_MODE2);
      if (facts.firstSource == TS_IMG_M2F1) return Text(IDS_MODE_XA_FORM1);
      return Text(IDS_MODE_XA_FORM2);
    default:
      return Text(IDS_MODE_UNKNOWN);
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
  // The last track works as an exclusive end: 0 and 0 mean no track, 0 and 1 mean one.
  facts.hasTrack = session.bLastTrack > session.bFirstTrack;
  if (facts.hasTrack) {
    _zezTrackProp_t track{};
    char source[260] = {};
    track.lpszSource = source;
    if (zezGetTrackProp(0, &track, sizeof source) == 0) facts.firstSource = track.eSource;
  }
  zezGetSpace(&facts.capacity, &facts.used);
  return facts;
}

StatusTexts ComputeStatus(const LayoutFacts& facts, int positionForm) {
  StatusTexts texts;
  // The figures are unsigned, so a plain subtraction would wrap for an overfull layout. With
  // capacity 100 and used 130, free becomes 0 and used is shown as 100.
  const uint32_t free = facts.used > facts.capacity ? 0 : facts.capacity - facts.used;
  const uint32_t used = facts.used < facts.capacity ? facts.used : facts.capacity;
  // "%d %s, %s %s, %s %s"
  texts.pane2 = QStringLiteral("%1 %2, %3 %4, %5 %6")
                    .arg(facts.trackCount)
                    .arg(Text(IDS_TRACKS), Figure(positionForm, used, false), Text(IDS_USED),
                         Figure(positionForm, free, true), Text(IDS_FREE));
  texts.spaceExhausted = free == 0;
  texts.pane1 = ModeText(facts);
  return texts;
}

}  // namespace dwgui
