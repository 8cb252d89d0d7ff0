// Which property sheet opens for which item of the layout panes, and how it reads and writes
// the engine's records: the session sheet, a track's sheet, the data track's three-page sheet
// and the sheet of a folder or file of the data track.
#pragma once

#include <QString>

class CMainFrame;

namespace dwgui {

// The session's sheet; true when it was closed with OK.
bool SessionSheet();
// The sheet of track index t; a tree track gets the data track's sheet.
bool TrackSheet(int track);
// The data track's sheet: General, Names, Date & Time.
bool DataTrackSheet(int track);
// The sheet of an entry of the tree track's current folder (a name, or "." for the folder
// itself); false when the entry is not found or the sheet was cancelled.
bool FileSheet(int track, const QString& path);

}  // namespace dwgui
