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

#include "app/modal_host.h"
#include "frame/main_frame.h"
#include "frame/status_text.h"
#include "app/zez_app.h"
#include "frame/zez_doc.h"
#include "panes/tree_view.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

constexpr uint32_t kPregapBlocks = 150;
constexpr int kPathLengthLimit = 240;
constexpr int kNameBuffer = 512;
constexpr qint64 kKeepAliveMs = 150;

// The "Add Track Error" texts by result; `fromAdd` tells zezAddTrack's results from the typing's.
int AddTrackErrorText(int result, bool fromAdd) {
  switch (result) {
    case ZEZ_TRACK_TOO_SHORT:
      return IDS_TRACK_TOO_SHORT;
    case ZEZ_TOO_MANY_TRACKS:
      return IDS_TOO_MANY_TRACKS;
    case ZEZ_DEST_NO_SPACE:
      return IDS_DISK_SPACE;
    case ZEZ_MIXED_ONE_DATA:
      return IDS_MIXED_ONE_DATA;
    case ZEZ_FIRST_MUST_BE_DATA:
      return IDS_FIRST_MUST_BE_DATA;
    case ZEZ_WAV_NOT_CD_AUDIO:
      return IDS_WAV_NOT_44K;
    default:
      break;
  }
  if (fromAdd) return result == ZEZ_MEDIUM_NO_SPACE ? IDS_SPACE_NOT_ENOUGH : IDS_APPLICATION_ERROR;
  switch (result) {
    case ZEZ_NOT_FOUND:
      return IDS_SOURCE_NOT_FOUND;
    case ZEZ_EXT_WAV_ONLY:
      return IDS_EXT_WAV_ONLY;
    case ZEZ_EXT_ISO_ONLY:
      return IDS_EXT_ISO_ONLY;
    case ZEZ_EXT_ISO_OR_WAV:
      return IDS_EXT_ISO_OR_WAV;
    case ZEZ_IMAGE_NOT_MODE1:
      return IDS_ISO_NOT_MODE1;
    case ZEZ_IMAGE_NOT_MODE2:
      return IDS_ISO_NOT_MODE2;
    case ZEZ_SECOND_IMAGE:
      return IDS_ONE_ISO_TRACK;
    case ZEZ_IMAGE_NOT_MODE1_M2F1:
      return IDS_ISO_NOT_MODE1_M2F1;
    default:
      return IDS_APPLICATION_ERROR;
  }
}

void SpaceMessage() {
  ShowMessage(RawText(IDS_SPACE_NOT_ENOUGH), Text(IDS_APP_NAME),
              MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_SETFOREGROUND);
}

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
  QByteArray source = path.toLocal8Bit();
  _zezTrackProp_t record{};
  record.dwOption1 = 1;
  record.dwOption2 = 1;
  record.dwEmphasis = 0;  // a WAV carries no emphasis
  record.bWriteSpeed = 2;
  record.lpszSource = source.data();
  eTrackSource kind = TS_TREE;
  unsigned char mode = 0;
  eBlockSize blockSize = BS_2048;
  int result = zezGetTrackType(source.data(), &kind, &mode, &blockSize);
  bool fromAdd = false;
  if (result == 0) {
    record.eSource = kind;
    record.bMode = mode;
    record.eBlkSize = blockSize;
    result = zezAddTrack(&record);
    fromAdd = true;
  }
  if (result == 0) {
    const int itemKind = mode == TM_CDDA ? kAudio : mode == TM_M2F2 ? kImage1 : kImage2;
    const QString text = QFileInfo(path).fileName();
    InsertItem(SessionItem(), text, itemKind);
    emit TrackItemAdded(text, itemKind);
    return;
  }
  const int text = AddTrackErrorText(result, fromAdd);
  ShowMessage(text == IDS_SOURCE_NOT_FOUND ? Text(text, path) : RawText(text),
              Text(IDS_ADD_TRACK_ERROR), MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

void CTreeView::AddToFolder(QTreeWidgetItem* target, const QStringList& paths) {
  uint32_t capacity = 0, used = 0;
  zezGetSpace(&capacity, &used);
  freeBlocks_ = used > capacity ? 0 : capacity - used;
  tooDeep_ = false;
  lastKeepAlive_ = 0;
  vfsChangeDir(treeTrack_, ItemPath(target).toLocal8Bit().constData());
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.exists()) break;
    if (info.isDir()) {
      Frame().CreatePaneTextBox();
      if (info.fileName().isEmpty()) break;  // a drive's root has no name of its own
      const int result = AddFolder(target, info.absoluteFilePath());
      ResetAutoConvert();
      if (result == 0) break;
    } else if (AddOneFile(info.absoluteFilePath()) == 0) {
      break;
    }
  }
  replaceAll_ = false;
  Frame().RemovePaneControl();
}

int CTreeView::AddOneFile(const QString& path) {
  const QFileInfo info(path);
  const uint32_t blocks = static_cast<uint32_t>(info.size() / 2048 + 1);
  if (blocks + kPregapBlocks > freeBlocks_) {
    SpaceMessage();
    return ZEZ_MEDIUM_NO_SPACE;
  }
  freeBlocks_ -= blocks;
  const int result = vfsAddFile(treeTrack_, info.fileName().toLocal8Bit().constData(),
                                path.toLocal8Bit().constData(), 1, replaceAll_ ? 1 : 0, 1);
  KeepAlive(false);
  if (result == ZEZ_ANSWER_CANCEL || result == 205) return 0;
  if (result == ZEZ_ANSWER_YES_TO_ALL) replaceAll_ = true;
  return 1;
}

int CTreeView::AddFolder(QTreeWidgetItem* parent, const QString& path) {
  const QFileInfo info(path);
  const QString diskName = info.fileName();
  // The folder's path in the layout: its parent's path with separators, then its own name.
  const int sum = static_cast<int>(ItemPath(parent).size() + diskName.size());
  if (sum > kPathLengthLimit) {
    ShowMessage(RawText(IDS_PATH_TOO_LONG), Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  char converted[kNameBuffer] = {};
  const QByteArray nameBytes = diskName.toLocal8Bit().left(kNameBuffer / 2);
  QString name = diskName;
  const int check = vfsCheckName(treeTrack_, nameBytes.constData(), converted, 1, tooDeep_ ? 0 : 1);
  if (check == 0 || check == ZEZ_ANSWER_RENAME_ALL) {
    name = QString::fromLocal8Bit(converted);
  } else if (check == ZEZ_TOO_DEEP) {
    tooDeep_ = true;
    return 1;
  } else if (check == ZEZ_ANSWER_SKIP) {
    return 1;
  } else if (check == ZEZ_ANSWER_CANCEL) {
    return 0;
  }
  const QByteArray layoutName = name.toLocal8Bit();
  const int made = vfsMakeDir(treeTrack_, layoutName.constData(), path.toLocal8Bit().constData(),
                              replaceAll_ ? 0 : 1);
  if (made == 0) {
    InsertItem(parent, name, kFolder);
  } else if (made == ZEZ_ANSWER_CANCEL) {
    return 0;
  } else if (made == ZEZ_ANSWER_YES_TO_ALL) {
    replaceAll_ = true;
  }
  // Into the folder (new or existing). An entry of that name that is a file is no folder to
  // fill: the dropped folder is skipped rather than poured into the parent.
  if (vfsChangeDir(treeTrack_, layoutName.constData()) != 0) return 1;
  QTreeWidgetItem* folder = ChildNamed(parent, name);
  if (folder == nullptr) folder = InsertItem(parent, name, kFolder);
  if (auto* box = Frame().findChild<QLineEdit*>(QStringLiteral("paneTextBox"))) {
    box->setText(Text(IDS_ADDING_DIRECTORY, QDir::toNativeSeparators(path)));
  }
  KeepAlive(false);

  const QFileInfoList entries = QDir(path).entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
      QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) {
      if (AddFolder(folder, entry.absoluteFilePath()) == 0) return 0;
    } else if (sum + entry.fileName().size() > kPathLengthLimit) {
      ShowMessage(RawText(IDS_PATH_TOO_LONG), Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
    } else {
      const int result = AddOneFile(entry.absoluteFilePath());
      if (result == 0 || result == ZEZ_MEDIUM_NO_SPACE) {
        vfsChangeDir(treeTrack_, "..");
        return 0;
      }
    }
  }
  vfsChangeDir(treeTrack_, "..");
  return 1;
}

void CTreeView::KeepAlive(bool force) {
  // Big folders take a while: the window is repainted and the space figures follow, without
  // letting the user change anything meanwhile.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (!force && now - lastKeepAlive_ < kKeepAliveMs) return;
  lastKeepAlive_ = now;
  if (CZezApp* app = ZezApp()) {
    const StatusTexts texts = ComputeStatus(ReadLayoutFacts(), app->PositionForm());
    Frame().SetPaneText(2, texts.pane2);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
