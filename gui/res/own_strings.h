// Texts of what dwright adds to the program it follows: the Add, Paste, Undo and Redo commands,
// the capacity bar, the progress figures, the per-track switches, Verify after writing and the
// lines that say what the Linux program does where an older text speaks of another system. They
// belong to the one string table (res/string_table.h): Text(), RawText() and MenuText() find them
// by number.
#pragma once

#include <QString>

namespace dwgui {

enum OwnStringId : int {
  IDS_ADD_FILES_TITLE = 4000,  // the file dialogs of Add Files and Add Folder
  IDS_ADD_FOLDER_TITLE,
  IDS_ADD_FILTER,
  IDS_CAPACITY_USED,  // the capacity bar under the panes
  IDS_CAPACITY_FREE,
  IDS_CAPACITY_OVER,
  IDS_CAPACITY_TARGET,
  IDS_CAPACITY_MEASURED,
  IDS_CAPACITY_TIP,
  IDS_PROGRESS_LEFT,   // the progress figures: " %1 left"
  IDS_TRACK_EMPHASIS,  // the track page's switches
  IDS_TRACK_COPY,
  IDS_TGT_80,  // Target CD-R Size: an 80-minute disc
  IDS_NOTICE_LINUX_AUTO_INSERT,
  IDS_LAUNCH_LINUX,
  IDS_UNDO_FAILED,
  IDS_WR_VERIFY_AFTER,  // Write CD-R: the disc compared with the layout after a recording
  IDS_WR_VERIFYING,
  IDS_WR_VERIFIED,
  IDS_WR_VERIFY_FAILED,
};

// The stored text of one of the ids above, of an added command's prompt or empty.
QString OwnRawText(int id);
// The menu entry of an added command, empty for the others.
QString OwnMenuText(int commandId);

}  // namespace dwgui
