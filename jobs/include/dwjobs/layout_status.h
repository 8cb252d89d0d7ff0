// The status bar's kind-of-disc and space texts of the layout in the engine, computed from the
// layout's facts so that they can be judged without a window. dwright's panes 1 and 2 and the
// lines dwcli prints after a layout command.
#pragma once

#include <cstdint>
#include <string>

#include "dwjobs/export.h"
#include "dwlayout.h"

namespace dwjobs {

struct LayoutFacts {
  eDiscMode mode = DM_CDROM;
  eNamingStd naming = NS_JOLIET;
  int trackCount = 0;  // the session's bLastTrack
  bool hasTrack = false;
  eTrackSource firstSource = TS_TREE;  // track 0's source when there is one
  std::uint32_t capacity = 0;
  std::uint32_t used = 0;
};

struct StatusTexts {
  std::string pane1;            // kind of disc
  std::string pane2;            // tracks and space
  bool spaceExhausted = false;  // free is 0: the space message follows
};

// Reads the facts from the engine.
DWJOBS_API LayoutFacts ReadLayoutFacts();
DWJOBS_API StatusTexts ComputeStatus(const LayoutFacts& facts, int positionForm);

}  // namespace dwjobs
