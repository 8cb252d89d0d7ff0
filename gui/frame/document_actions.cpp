// Long operations of the document (see document_actions.h).
#include "document_actions.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>

#include <dwhost/ui.h>
#include <dwlayout.h>

#include "dwjobs/disc_jobs.h"

#include "app/file_dialogs.h"
#include "app/modal_host.h"
#include "app/qt_host.h"
#include "frame/dialog_seams.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"
#include "panes/tree_view.h"
#include "res/string_table.h"

namespace dwgui {
namespace {

constexpr int kLoadButton = 1039;  // the Read CD-R dialog's Load button
constexpr int kFilterLimit = 64;   // characters of a file dialog filter that are used
constexpr int kIsoProgressRight = 150;

// The wait cursor for the length of a step.
class WaitCursor {
 public:
  // Qt stacks override cursors, so each one set must be restored once; the destructor does this
  // however the scope is left.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// The text box over the status pane exists only during the load and is removed before a failure is
// reported, so it doesn't stay behind the message.
int OpenIndexFile(CMainFrame& frame, const QString& path) {
  QtEdit status(frame.CreatePaneTextBox());
  // The converted path is a temporary that lives until the end of this statement, long enough for
  // the call but not for a pointer kept afterwards.
  const int result = zezOpen(path.toLocal8Bit().constData(), &status);
  frame.RemovePaneControl();
  if (result != 0) {
    ShowMessage(RawText(IDS_ERROR_CODE).replace(QLatin1String("%d"), QString::number(result)), path,
                MB_OK);
  }
  return result;
}

// Runs in a fixed order: check the sources, show the property sheet, ask for the file, write,
// report. A negative track index means there is no tree track, and nothing happens.
void WriteIsoImage(CMainFrame& frame, int treeTrack) {
  if (treeTrack < 0) return;
  // The sources first: a missing one stops here.
  if (Seams().verifySource && Seams().verifySource(frame, true) != 1) return;
  if (Seams().trackProperties) Seams().trackProperties(frame, 0);

  FileDialogSpec spec;
  spec.objectName = QStringLiteral("writeIsoDialog");
  spec.title = Text(IDS_WRITE_ISO);
  spec.defaultExtension = QStringLiteral("iso");
  spec.defaultName = Text(IDS_UNTITLED);
  spec.save = true;
  // The naming standard is read after the property sheet has closed, so the filter follows the
  // standard in force by then.
  spec.filter = RawText(zezGetNamingStd() == NS_JOLIET ? IDS_ISO_FILTER_JOLIET : IDS_ISO_FILTER_ISO)
                    .left(kFilterLimit);
  const QString path = RunFileDialog(spec);
  if (path.isEmpty()) return;

  // repaint() draws at once, whereas update() would wait for the event loop, which the write below
  // may hold up.
  if (frame.ActivePane() != nullptr) frame.ActivePane()->repaint();
  int result = 0;
  {
    // The inner scope restores the normal cursor before the result message appears.
    WaitCursor wait;
    QProgressBar* bar = frame.CreatePaneProgress(kIsoProgressRight);
    QtProgressCtrl progress(bar, frame.PaneProgressFigures());
    _zezTrackProp_t track{};
    // The track length gives the progress display its total in 2048-byte blocks; if it can't be
    // read, the image is still written.
    if (zezGetTrackProp(treeTrack, &track, 0) == 0) progress.SetWorkBlocks(track.dwLength, 2048);
    result = vfsWriteIso(treeTrack, path.toLocal8Bit().constData(), &progress, nullptr);
    frame.RemovePaneControl();
  }
  const QString text = QString::fromLocal8Bit(
      dwjobs::WriteIsoResultText(result, path.toLocal8Bit().toStdString()).c_str());
  if (result == ZEZ_OK) {
    ShowMessage(text, Text(IDS_WRITE_ISO), MB_OK);
    return;
  }
  // A failure for which there is no text ends without a message.
  if (!text.isEmpty()) ShowMessage(text, Text(IDS_WRITE_ISO), MB_OK | MB_ICONEXCLAMATION);
}

void ReadCdr(CMainFrame& frame) {
  if (!Seams().readCdr) return;
  int chosen = 0;
  const bool hasTree = frame.TreePane() != nullptr && frame.TreePane()->TreeTrackIndex() >= 0;
  // Any result other than Load leaves the current layout as it is.
  if (Seams().readCdr(&frame, hasTree, chosen) == kLoadButton) LoadSession(frame, chosen);
}

// The current layout is discarded before loading starts, and a failed load doesn't bring it back.
void LoadSession(CMainFrame& frame, int chosenTrack) {
  CZezDoc& doc = frame.Doc();
  zezNew(DM_CDROM, 1);
  doc.ForgetPathName();
  doc.SetModifiedFlag(false);
  doc.UpdateAllViews(HINT_REBUILD);
  doc.ResetHistory();
  // Read after the rebuild, so that the index belongs to the new layout and not to the one just
  // replaced.
  const int treeTrack = frame.TreePane()->TreeTrackIndex();
  QtEdit status(frame.CreatePaneTextBox());
  const int result = vfsLoadTrack(treeTrack, static_cast<unsigned char>(chosenTrack), &status);
  frame.RemovePaneControl();
  if (result == 0) {
    frame.TreePane()->BuildTree();
    frame.UpdateStatus();
    // The loaded layout is in no index file yet, so it counts as modified. The history is reset
    // again after the load, so that it starts from the loaded session.
    doc.SetModifiedFlag(true);
    doc.ResetHistory();
  } else {
    const QString message = QString::fromStdString(dwjobs::LoadSessionFailureText(result));
    ShowMessage(message, Text(IDS_APP_NAME), MB_OK | MB_ICONSTOP);
  }
  // Reached after success and failure alike.
  frame.FinishBackgroundOperation();
}

}  // namespace dwgui

void TargetCdrSize(CMainFrame& frame, int& choice) {
  using namespace dwgui;
  // The drive must be ready before the dialog opens; result 102 selects the message about a
  // missing disc, other failures the general one.
  const int ready = vcdrTestUnitReady();
  if (ready != 0) {
    ShowWarning(Text(ready == 102 ? IDS_NO_CD_INSERTED : IDS_DRIVE_NOT_READY));
    return;
  }
  uint32_t capacity = 0;
  uint32_t used = 0;
  zezGetSpace(&capacity, &used);
  if (!Seams().targetSize) return;
  // The dialog works on copies, so closing it without OK changes neither the remembered choice nor
  // the engine's target.
  int newChoice = choice;
  uint32_t newCapacity = capacity;
  if (Seams().targetSize(&frame, capacity, newChoice, newCapacity) == IDOK) {
    zezSetTargetSpace(newCapacity);
    frame.UpdateStatus();
    choice = newChoice;
  }
}
