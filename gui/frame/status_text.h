// The texts of the status bar's panes 1 and 2, computed from the layout's facts so that they
// can be judged without a window.
#pragma once

#include <QString>

#include <cstdint>

#include <dwlayout.h>

namespace dwgui {

struct LayoutFacts {
  eDiscMode mode = DM_CDROM;
  eNamingStd naming = NS_JOLIET;
  int trackCount = 0;  // the session's bLastTrack
  bool hasTrack = false;
  eTrackSource firstSource = TS_TREE;  // track 0's source when there is one
  uint32_t capacity = 0;
  uint32_t used = 0;
};

struct StatusTexts {
  QString pane1;        // kind of disc
  QString pane2;        // tracks and space
  bool spaceExhausted;  // free is 0: the space message follows
};

// Reads the facts from the engine.
LayoutFacts ReadLayoutFacts();
StatusTexts ComputeStatus(const LayoutFacts& facts, int positionForm);

}  // namespace dwgui
