// A layout from a cue sheet or a toc file (burn disc.cue, new LAYOUT --from disc.toc, File ▸
// Open): one layout track per sheet track with the sheet's pre-gaps, index points, ISRC,
// catalogue number and CD-TEXT.
#pragma once

#include <string>
#include <vector>

#include "dwjobs/export.h"

namespace dwjobs {

struct DWJOBS_API SheetLayout {
  std::vector<std::string> notes;     // what of the sheet the layout does not keep, a line each
  std::vector<std::string> cutFiles;  // the files made in the cut folder
};

// True for a name ending in .cue or .toc (any case).
DWJOBS_API bool IsSheetFile(const std::string& path);

// Makes the current layout (zezNew and one track per sheet track) from the sheet at
// sheetPath. A track whose blocks are a whole audio or image file is taken from that file;
// every other track is cut into a new file of cutFolder (made when needed): "NN.wav" (CD
// audio) or "NN.iso" (data). An audio track's pre-gap in its file (INDEX 00 to 01, behind any
// PREGAP silence) becomes the layout's pre-gap taken from the source; PREGAP alone a pre-gap of
// silence; no gap at all a gapless join (pre-gap 0); POSTGAP silence ends the track. The first
// track keeps the disc's own 150 silent blocks unless its gap is longer. False with *error,
// before any file is cut and with the layout untouched, when the sheet is faulty, names a file
// that cannot be read, or holds what a layout cannot (a mode or order of tracks the recorders
// do not write, four-channel audio). What the recorder then cannot write (marks on a model-1
// recorder, gaps in track-at-once) the recording refuses before anything is written.
DWJOBS_API bool LayoutFromSheet(const std::string& sheetPath, const std::string& cutFolder,
                                SheetLayout* layout, std::string* error);

}  // namespace dwjobs
