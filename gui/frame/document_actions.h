// The document's long operations that run through the panes and the status bar: opening an
// index file into the engine, Write ISO Image, loading a session read from a CD, and the
// target size of the CD-R.
#pragma once

#include <QString>

class CMainFrame;

namespace dwgui {

// Hint 1: loads the index file with a progress text box over status pane 0; 0 on success,
// else the engine's result after its message.
int OpenIndexFile(CMainFrame& frame, const QString& path);
// Write ISO Image of the tree track (command 32798 / hint 4).
void WriteIsoImage(CMainFrame& frame, int treeTrack);
// The Read CD-R dialog, followed by loading the chosen session when it closed with Load.
void ReadCdr(CMainFrame& frame);
// Loads the chosen data track of the CD's last session into a new layout.
void LoadSession(CMainFrame& frame, int chosenTrack);

}  // namespace dwgui

// Target CD-R Size (command 32808); `choice` is the dialog's remembered choice.
void TargetCdrSize(CMainFrame& frame, int& choice);
