// What disc-at-once writes beyond the samples, planned from the layout before anything is
// written: each track's gaps, index points and ISRC, the catalogue number and the CD-TEXT
// packs, or why the recorder cannot write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recording/cue_sheet.h"

class CDiscLayout;

namespace dwengine {

struct DaoPlan {
  std::vector<CueTrack> tracks;
  std::string catalog;
  std::vector<std::uint8_t> cdTextPacks;
};

// True when the layout asks for anything the recorder's own form lacks: CD-TEXT, a pre-gap
// other than 150 blocks of silence before the first track and none between tracks (150 before
// every track track-at-once), index points, an ISRC or a catalogue number.
bool LayoutHasAudioMarks(CDiscLayout& layout, bool trackAtOnce = false);

// The plan. A model-1 recorder (mmcWriter false) gets the recorder's own form, and a layout with
// marks is refused (ZEZ_REC_AUDIO_MARKS_REFUSED). A quick test keeps the recorder's own gaps
// (it writes only the first batches of each track). copyPermitted marks every track copy
// permitted, beside those the layout marks. Returns 0, ZEZ_REC_MARK_PAST_TRACK or
// ZEZ_REC_CDTEXT_TOO_LONG.
int PlanDiscAtOnce(CDiscLayout& layout, bool mmcWriter, bool quickTest, bool copyPermitted,
                   int firstTrack, DaoPlan& plan);

}  // namespace dwengine
