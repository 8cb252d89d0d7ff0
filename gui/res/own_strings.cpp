// The added texts (see own_strings.h).
#include "own_strings.h"

#include <QHash>

#include <iterator>

#include "frame/command_ids.h"

namespace dwgui {
namespace {

// Looks up the added texts by number, in one hash for strings and command prompts and another for
// menu entries. Each accessor builds its hash from the constant array on its first call and only
// reads it afterwards, so no set-up call is needed. An id without an entry gives an empty string,
// which lets a caller go on to another source.
struct Entry {
  int id;
  const char* text;
};

// clang-format off
const Entry kStrings[] = {
  {IDS_ADD_FILES_TITLE, "Add Files"},
  {IDS_ADD_FOLDER_TITLE, "Add Folder"},
  {IDS_ADD_FILTER, "All Files (*)|*|"},
  {IDS_CAPACITY_USED, "%1 min, %2 MB used"},
  {IDS_CAPACITY_FREE, "%1 min, %2 MB free"},
  {IDS_CAPACITY_OVER, "%1 min, %2 MB over"},
  {IDS_CAPACITY_TARGET, "Target: %1-min CD-R, %2 MB"},
  {IDS_CAPACITY_MEASURED, "Target: %1 min (measured), %2 MB"},
  {IDS_CAPACITY_TIP, "%1 of %2 blocks used"},
  {IDS_PROGRESS_LEFT, "%1 left"},
  {IDS_TRACK_EMPHASIS, "Pre-&emphasis"},
  {IDS_TRACK_COPY, "Digital &copy permitted"},
  {IDS_TGT_80, "New &80-min CD-R Disc"},
  {IDS_NOTICE_LINUX_AUTO_INSERT, "On Linux: Discwright checks this setting in its own settings for the selected recorder. Turn off the desktop's automatic opening and mounting of inserted discs yourself while you record."},
  {IDS_LAUNCH_LINUX, "On Linux both open the working directory in the desktop's file manager."},
  {IDS_UNDO_FAILED, "The layout could not be restored (error %1)."},
  {IDS_WR_VERIFY_AFTER, "&Verify after writing"},
  {IDS_WR_VERIFYING, "Comparing the disc with the layout ..."},
  {IDS_WR_VERIFIED, "Verified: %1"},
  {IDS_WR_VERIFY_FAILED, "Verify after writing failed: %1"},

  // Command prompts: "status-bar prompt\ntool tip", under the command's id.
  {ID_EDIT_ADD_FILES, "Add files to the selected folder or as tracks to the session\nAdd Files"},
  {ID_EDIT_ADD_FOLDER, "Add a folder and everything in it to the selected folder\nAdd Folder"},
  {ID_EDIT_PASTE, "Add the files copied in a file manager\nPaste"},
  {ID_EDIT_UNDO, "Undo the last change of the layout\nUndo"},
  {ID_EDIT_REDO, "Redo the change undone last\nRedo"},
};

// Kept apart from kStrings because both are keyed by the same command ids and a hash holds one
// text per id. ID_EDIT_UNDO has its prompt there and "&Undo\tCtrl+Z" here, with the shortcut after
// the tab.
const Entry kMenuTexts[] = {
  {ID_EDIT_ADD_FILES, "Add &Files ...\tCtrl+Shift+F"},
  {ID_EDIT_ADD_FOLDER, "Add F&older ...\tCtrl+Shift+D"},
  {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
  {ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
  {ID_EDIT_REDO, "&Redo\tCtrl+Y"},
};
// clang-format on

QHash<int, QString> Table(const Entry* entries, std::size_t count) {
  // Returned by value, so the static in each accessor owns its hash. A repeated id would keep the
  // text of its last entry.
  QHash<int, QString> table;
  for (std::size_t i = 0; i < count; ++i)
    table.insert(entries[i].id, QString::fromUtf8(entries[i].text));
  return table;
}

}  // namespace

QString OwnRawText(int id) {
  static const QHash<int, QString> table = Table(kStrings, std::size(kStrings));
  // value() gives a default QString for a missing id and does not add it to the hash.
  return table.value(id);
}

QString OwnMenuText(int commandId) {
  static const QHash<int, QString> table = Table(kMenuTexts, std::size(kMenuTexts));
  return table.value(commandId);
}

}  // namespace dwgui
