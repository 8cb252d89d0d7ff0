// CZezDoc (see zez_doc.h).
#include "zez_doc.h"

#include <QFile>
#include <QFileInfo>

#include <dwhost/platform.h>
#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/file_dialogs.h"
#include "app/modal_host.h"
#include "dialogs/create_image_dlg.h"
#include "frame/command_ids.h"
#include "frame/engine_state.h"
#include "frame/main_frame.h"
#include "res/own_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Runs the document commands against the single layout that the engine holds, and keeps the path,
// the modified flag and the undo history in step with it. NewDocumentFile and OpenDocumentFile
// first go through SaveModified, which may end the action, and then change the layout through
// OnNewDocument or OnOpenDocument. Views learn of changes through the Update signal: HINT_CLEAR
// goes out before a layout is replaced by opening or undoing, HINT_REBUILD after a new layout or
// an undo step. OnCommand and OnUpdateCommand map menu ids to these methods and return false for
// ids they don't handle.
bool HasCdxExtension(const QString& path) {
  return QFileInfo(path).suffix().compare(QLatin1String("cdx"), Qt::CaseInsensitive) == 0;
}

FileDialogSpec IndexDialog(bool save) {
  FileDialogSpec spec;
  spec.objectName = save ? QStringLiteral("saveIndexDialog") : QStringLiteral("openIndexDialog");
  spec.filter = RawText(IDS_INDEX_FILTER);
  spec.defaultExtension = QStringLiteral("cdx");
  spec.save = save;
  spec.mustExist = !save;
  return spec;
}

}  // namespace

CZezDoc::CZezDoc(QObject* parent) : QObject(parent) {}

// Records a step even when the flag is already set. ChangeModified returns early in that case, so
// recording there would lose each edit after the first.
void CZezDoc::SetModifiedFlag(bool modified) {
  if (modified) history_.Record();
  ChangeModified(modified);
}

void CZezDoc::ChangeModified(bool modified) {
  if (modified_ == modified) return;
  modified_ = modified;
  emit TitleChanged(Title());
}

// The views are cleared before the history changes the layout and rebuilt afterwards, also when
// the step failed. The failure message comes last, when views and title are up to date again.
void CZezDoc::StepHistory(bool back) {
  UpdateAllViews(HINT_CLEAR);
  const int result = back ? history_.Undo() : history_.Redo();
  UpdateAllViews(HINT_REBUILD);
  // The flag follows the position in the history rather than being set outright, so undoing back
  // to the saved step makes the document unmodified again.
  ChangeModified(!history_.AtSaved());
  if (result != 0)
    ShowMessage(Text(IDS_UNDO_FAILED, QString::number(result)), Text(IDS_APP_NAME),
                MB_OK | MB_ICONEXCLAMATION);
}

QString CZezDoc::Title() const {
  return path_.isEmpty() ? Text(IDS_UNTITLED) : QFileInfo(path_).fileName();
}

void CZezDoc::SetPathName(const QString& path) {
  path_ = path;
  emit TitleChanged(Title());
}

void CZezDoc::UpdateAllViews(int hint, const QVariant& argument) { emit Update(hint, argument); }

bool CZezDoc::OnNewDocument() {
  // The first request of a run makes the default layout without asking.
  // New data tracks carry Rock Ridge (rationalised): Linux readers see modes, names and links.
  if (firstNew_ == 0) {
    zezNew(DM_CDROM, 1);
    zezSetRockRidge(1);
    ChangeModified(false);
    firstNew_ = 1;
    // The panes may show a layout opened from the command line.
    UpdateAllViews(HINT_REBUILD);
    // Reset takes the engine's present layout as its starting point, so it must come after zezNew
    // and the settings that follow it.
    history_.Reset();
    return true;
  }
  // Both settings are read before zezNew can replace the layout; the Cancel path below puts them
  // back.
  const eNamingStd naming = zezGetNamingStd();
  const int rockRidge = zezGetRockRidge();
  CCreateImageDlg dialog(dwhost::PlatformKind(), DialogParent());
  if (RunModal(dialog) == QDialog::Accepted) {
    zezNew(dialog.Mode(), dialog.WithTree());
    if (dialog.WithTree() == 1) {
      zezSetNamingStd(dialog.Naming() == 1 ? NS_JOLIET : NS_ISO9660);
      zezSetRockRidge(1);
    }
  } else {
    // Cancel empties the layout and keeps its kind.
    _zezSessionProp_t session{};
    zezGetSessionProp(0, &session);
    // The kind alone is enough to recreate these layouts empty. A CD-ROM needs a closer look,
    // because it may have no track, a tree or an image.
    if (session.eMode != DM_CDROM) {
      zezNew(session.eMode, dialog.WithTree());
    } else if (session.bLastTrack == session.bFirstTrack) {
      zezNew(DM_CDROM, 0);
    } else {
      _zezTrackProp_t track{};
      char source[260] = {};
      track.lpszSource = source;
      zezGetTrackProp(session.bFirstTrack, &track, sizeof source);
      if (track.eSource == TS_TREE) {
        // The settings are restored after zezNew, since they belong to the layout it has just
        // made.
        zezNew(DM_CDROM, 1);
        zezSetNamingStd(naming);
        zezSetRockRidge(rockRidge);
      }
      // An image track stays as it is.
    }
  }
  ChangeModified(false);
  UpdateAllViews(HINT_REBUILD);
  history_.Reset();
  return true;
}

// The path is cleared after the save question, which still needs it for the title and for saving.
// It stays cleared when the user cancels the dialog in OnNewDocument, because that too returns
// true.
bool CZezDoc::NewDocumentFile() {
  if (!SaveModified()) return false;
  // The first new document of a run counts even when an index file came from the command line.
  SetPathName(QString());
  return OnNewDocument();
}

// Does not read the index itself: it hands the path to the views with HINT_OPEN_INDEX. The result
// true means that the hints were sent; false means the engine was busy and nothing was touched.
bool CZezDoc::OnOpenDocument(const QString& path) {
  if (EngineBusy()) return false;
  UpdateAllViews(HINT_CLEAR);
  UpdateAllViews(HINT_OPEN_INDEX, path);
  return true;
}

bool CZezDoc::OpenDocumentFile(const QString& path) {
  if (!SaveModified()) return false;
  // The framework opens the file for reading first; its failure is its own message.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowMessage(QStringLiteral("Cannot open %1.").arg(path), Text(IDS_APP_NAME),
                MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  file.close();
  if (!OnOpenDocument(path)) return false;
  history_.Reset();
  ChangeModified(false);
  SetPathName(path);
  emit PathSaved(path);  // the recent-file list takes opened files too
  return true;
}

bool CZezDoc::OnSaveDocument(const QString& path) {
  // The converted path is a temporary that lives until the call returns, so the pointer must not
  // be stored for later use.
  const int result = zezSave(path.toLocal8Bit().constData());
  switch (result) {
    case 0:
      history_.MarkSaved();
      ChangeModified(false);
      return true;
    case 9:
      ShowMessage(RawText(IDS_CANNOT_OPEN_WRITING), path, MB_OK | MB_ICONEXCLAMATION);
      return false;
    case 10:
      ShowMessage(RawText(IDS_DISK_SPACE), path, MB_OK | MB_ICONEXCLAMATION);
      return false;
    default:
      ShowMessage(Text(IDS_SAVE_FAILED_OTHER, QString::number(result)), path,
                  MB_OK | MB_ICONEXCLAMATION);
      return false;
  }
}

// An empty path means Save As. With replace false the document keeps its own path, while PathSaved
// still reports the file written.
bool CZezDoc::DoSave(const QString& path, bool replace) {
  QString target = path;
  if (target.isEmpty()) {
    // Save As: the dialog opens again until a .cdx name is given or it is cancelled.
    for (;;) {
      target = RunFileDialog(IndexDialog(true));
      if (target.isEmpty()) return false;
      // The test ignores case, so DISC.CDX passes and disc.iso brings the dialog back. A path
      // handed in by the caller skips this test.
      if (HasCdxExtension(target)) break;
      ShowMessage(RawText(IDS_NOT_INDEX_SAVE), Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
    }
  }
  if (!OnSaveDocument(target)) return false;
  if (replace) SetPathName(target);
  emit PathSaved(target);
  return true;
}

bool CZezDoc::DoFileSave() { return DoSave(path_); }

// Yes on an untitled layout leads to the Save As dialog; cancelling that, or a failed save, also
// returns false and so stops the caller's action. No returns true and leaves the flag set.
bool CZezDoc::SaveModified() {
  if (!modified_) return true;
  const int answer = ShowMessage(Text(IDS_SAVE_CHANGES, Title()), Text(IDS_APP_NAME),
                                 MB_YESNOCANCEL | MB_ICONEXCLAMATION);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) return DoFileSave();
  return true;
}

bool CZezDoc::OnCommand(int id) {
  switch (id) {
    case ID_FILE_SAVE:
      // The result is dropped on purpose of the return value: true tells the caller that the id
      // was handled, not that a file was saved.
      DoFileSave();
      return true;
    case ID_FILE_SAVE_AS:
      DoSave(QString());
      return true;
    case ID_WRITE_ISO:
      // Reached when the list pane is active: the tree pane runs it.
      UpdateAllViews(HINT_WRITE_ISO);
      return true;
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
      StepHistory(id == ID_EDIT_UNDO);
      return true;
    default:
      return false;
  }
}

bool CZezDoc::OnUpdateCommand(int id, CmdUI& ui) {
  switch (id) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
      ui.enabled = !EngineBusy();
      return true;
    case ID_WRITE_ISO:
      ui.enabled = frame_ != nullptr && frame_->CanWriteIsoImage();
      return true;
    case ID_EDIT_UNDO:
      ui.enabled = !EngineBusy() && history_.CanUndo();
      return true;
    case ID_EDIT_REDO:
      ui.enabled = !EngineBusy() && history_.CanRedo();
      return true;
    default:
      return false;
  }
}
