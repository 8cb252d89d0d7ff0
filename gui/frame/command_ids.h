// Command ids of the menus, tool bar, accelerators and context menus. Each id is the identity
// of one QAction; help ids of commands are 65536 + the id.
#pragma once

namespace dwgui {

enum CommandId : int {
  ID_FILE_NEW = 57600,        // File, Create CD Image
  ID_FILE_OPEN = 57601,       // File, Open Index
  ID_FILE_SAVE = 57603,       // File, Save Index
  ID_FILE_SAVE_AS = 57604,    // File, Save Index As
  ID_FILE_MRU_FIRST = 57616,  // File, recent files 57616..57619
  ID_FILE_MRU_LAST = 57619,
  ID_APP_EXIT = 57665,   // File, Exit
  ID_WRITE_ISO = 32798,  // File, Write ISO Image
  ID_EDIT_UNDO = 57643,  // Edit, Undo and Redo of layout edits
  ID_EDIT_REDO = 57644,
  ID_EDIT_PASTE = 57637,       // Edit, Paste: files copied in a file manager
  ID_EDIT_ADD_FILES = 32870,   // Edit, Add Files
  ID_EDIT_ADD_FOLDER = 32871,  // Edit, Add Folder
  ID_EDIT_DELETE = 32779,
  ID_EDIT_RENAME = 32795,
  ID_EDIT_NEW_DIRECTORY = 32796,
  ID_PROPERTIES = 32778,
  ID_TARGET_SIZE = 32808,     // Edit, Target CD-R Size
  ID_CDR_PROPERTIES = 32812,  // Edit, CD-R Properties
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
  ID_VIEW_LARGE_ICONS = 32780,
  ID_VIEW_SMALL_ICONS = 32781,
  ID_VIEW_LIST = 32782,
  ID_VIEW_DETAILS = 32783,
  ID_VIEW_OPTIONS = 32807,
  ID_VERIFY_SOURCE = 32777,     // Tools, Verify Source
  ID_LAUNCH_OPTIONS = 32772,    // Tools, Launch Options
  ID_VIRTUAL_RECORDER = 32850,  // Tools, Virtual Recorder (the embedded emulated recorder)
  ID_READ_CDR = 32773,
  ID_WRITE_CDR = 32774,
  ID_CLOSE_CDR = 32813,
  ID_BLANK_CDRW = 32851,
  ID_EJECT = 32860,       // CD-R, Eject
  ID_CLOSE_TRAY = 32861,  // CD-R, Close Tray
  ID_SELECT_DRIVE = 32809,
  ID_ABOUT_CDR = 32775,
  ID_MOVE = 32792,
  ID_PUT_AFTER = 32793,
  ID_PUT_BEFORE = 32794,
  ID_ARRANGE_FIRST = 32802,  // Arrange Icons 32802..32806
  ID_ARRANGE_LAST = 32806,
  ID_HELP_INDEX = 57666,  // Help, Using Discwright
  ID_CONTEXT_HELP = 57668,
  ID_HELP_TIPS = 32811,  // Help, Tips of Recording
  ID_APP_ABOUT = 57664,
  ID_HELP = 57670,       // F1: help for the current task
  ID_NEXT_PANE = 59680,  // F6
  ID_PREV_PANE = 59681,  // Shift+F6
};

// The message that refreshes the status bar.
inline constexpr unsigned WM_UPDATESTATUS = 1056;

}  // namespace dwgui
