// Edit, Add Files, Add Folder and Paste: other ways in besides a drop. They add what the user
// chose (or what a file manager copied, text/uri-list on the clipboard) to the item selected
// in the tree pane exactly as a drop on that item does: files as tracks on the session, files
// and folder trees into the data track or one of its folders.
#pragma once

class CMainFrame;

namespace dwgui {

// True for the three commands; `enabled` tells whether the tree's selection takes them now.
bool IsAddCommand(int id);
bool AddCommandEnabled(const CMainFrame& frame, int id);
// Asks for the files or the folder (or reads the clipboard), then adds them.
void RunAddCommand(CMainFrame& frame, int id);

}  // namespace dwgui
