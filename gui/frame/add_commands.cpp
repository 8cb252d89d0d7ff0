// Add Files, Add Folder and Paste (see add_commands.h).
#include "add_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTreeWidget>

#include "app/file_dialogs.h"
#include "frame/command_ids.h"
#include "frame/engine_state.h"
#include "frame/main_frame.h"
#include "panes/tree_view.h"
#include "res/own_strings.h"
#include "res/string_table.h"

namespace dwgui {
namespace {

// A session is left out because it takes files but no folders; AddCommandEnabled lets it in
// separately for the file commands.
bool TakesFolders(int kind) {
  return kind == CTreeView::kDataTrack || kind == CTreeView::kFolder ||
         kind == CTreeView::kMediumFolder;
}

// An empty list, also the result when there is no clipboard, keeps Paste disabled.
QStringList ClipboardPaths() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? CPaneView::LocalPaths(clipboard->mimeData()) : QStringList();
}

}  // namespace

bool IsAddCommand(int id) {
  return id == ID_EDIT_ADD_FILES || id == ID_EDIT_ADD_FOLDER || id == ID_EDIT_PASTE;
}

// The answer depends on the kind of the selected item, and nothing is available while the engine
// is busy or before the tree pane exists.
bool AddCommandEnabled(const CMainFrame& frame, int id) {
  const CTreeView* tree = frame.TreePane();
  if (tree == nullptr || EngineBusy()) return false;
  const int kind = tree->SelectedKind();
  const bool takesFiles = kind == CTreeView::kSession || TakesFolders(kind);
  switch (id) {
    case ID_EDIT_ADD_FILES:
      return takesFiles;
    case ID_EDIT_ADD_FOLDER:
      return TakesFolders(kind);
    case ID_EDIT_PASTE:
      // The clipboard is read last, so its contents matter only when the selection could take
      // files.
      return takesFiles && !ClipboardPaths().isEmpty();
    default:
      return false;
  }
}

void RunAddCommand(CMainFrame& frame, int id) {
  CTreeView* tree = frame.TreePane();
  // Availability is worked out afresh, so a selection, engine state or clipboard that changed
  // since the menu was updated stops the command here.
  if (tree == nullptr || !AddCommandEnabled(frame, id)) return;
  QStringList paths;
  if (id == ID_EDIT_PASTE) {
    paths = ClipboardPaths();
  } else {
    FileDialogSpec spec;
    const bool folder = id == ID_EDIT_ADD_FOLDER;
    spec.objectName = folder ? QStringLiteral("addFolderDialog") : QStringLiteral("addFilesDialog");
    spec.title = Text(folder ? IDS_ADD_FOLDER_TITLE : IDS_ADD_FILES_TITLE);
    if (!folder) spec.filter = RawText(IDS_ADD_FILTER);
    spec.folder = folder;
    spec.several = !folder;
    spec.mustExist = true;
    paths = RunFilesDialog(spec);
  }
  // A cancelled dialog ends here, before the tree's drop target is touched.
  if (paths.isEmpty()) return;
  // The selected item takes them, as when they are dropped on it.
  tree->SetDropTarget(tree->Tree()->currentItem());
  // DropFiles is given only the paths, so the target has to be set before this call.
  tree->DropFiles(paths);
}

}  // namespace dwgui
