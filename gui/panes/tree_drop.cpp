// CTreeView: files and folders dropped on the tree. On the session each file becomes a track;
// on the data track or a folder, files and whole folder trees are entered into the directory
// tree, counting the free space down as they go (see tree_view.h).
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <dwhost/ui.h>
#include <dwlayout.h>

#include "dwjobs/add_sources.h"

#include "app/modal_host.h"
#include "app/work_input.h"
#include "frame/main_frame.h"
#include "dwjobs/layout_status.h"
#include "app/zez_app.h"
#include "frame/zez_doc.h"
#include "panes/tree_view.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

constexpr qint64 kKeepAliveMs = 150;
// Skipped entries named in the message after a drop; the rest are counted.
constexpr int kSkippedNamed = 10;

}  // namespace

void CTreeView::DropFiles(const QStringList& paths) {
  QTreeWidgetItem* target = dropTarget_ != nullptr ? dropTarget_ : tree_->currentItem();
  if (target == nullptr) return;
  const int kind = target->data(0, Qt::UserRole).toInt();
  // Where the target is found again once the tree is rebuilt.
  const QString targetPath = ItemPath(target);
  tree_->setUpdatesEnabled(false);
  if (kind == kSession) {
    for (const QString& path : paths) AddTrackFile(path);
    zezRefreshPosition();
  } else if (kind == kDataTrack || kind == kFolder || kind == kMediumFolder) {
    vfsEnableAutoConvertName(0);
    AddToFolder(target, paths);
    zezRefreshPosition();
  }
  tree_->setUpdatesEnabled(true);
  // The tree and the list are refreshed once, here: the rebuilt tree selects the target.
  BuildTree(false);
  QTreeWidgetItem* again = kind == kSession ? SessionItem() : FindByPath(targetPath);
  if (again != nullptr) {
    if (tree_->currentItem() == again) {
      QSignalBlocker block(tree_);
      tree_->setCurrentItem(nullptr);
    }
    tree_->setCurrentItem(again);
    if (tree_->currentItem() != again) OnSelect(tree_->currentItem());  // a locked session
    SetDropTarget(again);
  }
  UpdateStatus();
  MarkModified();
}

void CTreeView::AddTrackFile(const QString& path) {
  const dwjobs::TrackAdded added = dwjobs::AddTrackFile(path.toLocal8Bit().toStdString());
  if (added.result == ZEZ_OK) {
    const int itemKind = added.mode == TM_CDDA ? kAudio : added.mode == TM_M2F2 ? kImage1 : kImage2;
    const QString text = QFileInfo(path).fileName();
    InsertItem(SessionItem(), text, itemKind);
    emit TrackItemAdded(text, itemKind);
    return;
  }
  QString text = QString::fromUtf8(dwjobs::AddTrackErrorText(added.result, added.fromTyping));
  if (text.contains(QLatin1String("%1"))) text = text.arg(path);
  ShowMessage(text, Text(IDS_ADD_TRACK_ERROR), MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

// The pane's view of a drop: the text box names the folder being added, and the window is
// kept alive while big folders are walked.
class CTreeView::DropFeedback : public dwjobs::DropView {
 public:
  explicit DropFeedback(CTreeView& view) : view_(view) {}
  void FolderStarted(const std::string& diskPath) override {
    view_.Frame().CreatePaneTextBox();
    if (auto* box = view_.Frame().findChild<QLineEdit*>(QStringLiteral("paneTextBox")))
      box->setText(Text(IDS_ADDING_DIRECTORY, QString::fromLocal8Bit(diskPath.c_str())));
    view_.KeepAlive(false);
  }
  void FileDone(std::uint64_t) override { view_.KeepAlive(false); }

 private:
  CTreeView& view_;
};

void CTreeView::AddToFolder(QTreeWidgetItem* target, const QStringList& paths) {
  lastKeepAlive_ = 0;
  std::vector<std::string> diskPaths;
  for (const QString& path : paths)
    diskPaths.push_back(QFileInfo(path).absoluteFilePath().toLocal8Bit().toStdString());
  DropFeedback feedback(*this);
  const dwjobs::DropOutcome outcome = dwjobs::AddToTreeFolder(
      treeTrack_, ItemPath(target).toLocal8Bit().toStdString(), diskPaths, feedback);
  Frame().RemovePaneControl();
  // Links back into a folder, special files and unreadable folders are named once, together.
  QStringList lines;
  int unnamed = 0;
  for (const dwjobs::SkippedEntry& entry : outcome.skipped) {
    if (entry.reason == dwjobs::SkipReason::kPathTooLong) continue;  // it had its message
    if (lines.size() < kSkippedNamed)
      lines << QString::fromLocal8Bit(dwjobs::SkipText(entry).c_str());
    else
      ++unnamed;
  }
  if (lines.isEmpty()) return;
  const int count = static_cast<int>(lines.size()) + unnamed;
  if (unnamed > 0) lines << QStringLiteral("... and %1 more").arg(unnamed);
  ShowMessage(
      QStringLiteral("%1 entries were not added:\n").arg(count) + lines.join(QLatin1Char('\n')),
      Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
}

void CTreeView::KeepAlive(bool force) {
  // Big folders take a while: the window is repainted and the space figures follow, without
  // letting the user change anything meanwhile.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (!force && now - lastKeepAlive_ < kKeepAliveMs) return;
  lastKeepAlive_ = now;
  if (CZezApp* app = ZezApp()) {
    const dwjobs::StatusTexts texts =
        dwjobs::ComputeStatus(dwjobs::ReadLayoutFacts(), app->PositionForm());
    Frame().SetPaneText(2, QString::fromStdString(texts.pane2));
  }
  Frame().RefreshCapacity();
  PumpWorkEvents();
}
