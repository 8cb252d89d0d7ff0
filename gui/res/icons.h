// The icon set of the layout panes, drawn in code so that it stays crisp at any display scale:
// folders and files (added in this layout, or read from the medium's last session), audio,
// data and other tracks (each also in the form of a track whose first option is off), the
// session and the data track. Every picture is drawn on a 32-unit grid; 16 x 16 and 32 x 32
// are the sizes the panes ask for.
#pragma once

#include <QIcon>
#include <QList>

namespace dwgui {

// The tree pane's image list: a (normal, selected) pair per item kind 0 to 11, 24 icons in
// all. Folder kinds show a closed folder, and an open one when selected.
QList<QIcon> TreeImageList();
inline constexpr int kTreeImageCount = 24;

// The list pane's image list: 10 icons, by these indexes. `size` is 16 or 32.
enum ListIcon : int {
  kIconFolder = 0,        // a folder added in this layout
  kIconMediumFolder = 1,  // a folder read from the medium
  kIconFile = 2,
  kIconMediumFile = 3,
  kIconDataTrack = 4,  // Mode 1 and Mode 2 Form 1 tracks
  kIconAudioTrack = 5,
  kIconOtherTrack = 6,    // Mode 2 and Mode 2 Form 2 tracks
  kIconDataTrackOff = 7,  // the same three for a track whose first option word is 0
  kIconAudioTrackOff = 8,
  kIconOtherTrackOff = 9,
};
QList<QIcon> ListImageList(int size);
inline constexpr int kListImageCount = 10;

}  // namespace dwgui
