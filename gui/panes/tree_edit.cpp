// CTreeView: renaming folders in place, deleting tracks and folders, new folders (see
// tree_view.h).
#include <QTimer>
#include <QTreeWidget>

#include <dwhost/ui.h>
#include <dwlayout.h>

#include "app/modal_host.h"
#include "dialogs/invalid_name_dlg.h"
#include "frame/zez_doc.h"
#include "panes/tree_view.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// Changes tracks and folders in the layout first and in the tree second, so an item is renamed or
// removed only after the library reports success. Renaming runs from StartLabelEdit through the
// editor to EndLabelEdit, which may start it again. NewDirectory works through the list pane by
// way of a hint.
constexpr int kNameBuffer = 512;
}

void CTreeView::StartLabelEdit() {
  QTreeWidgetItem* item = tree_->currentItem();
  const int kind = item != nullptr ? item->data(0, Qt::UserRole).toInt() : 0;
  if (kind != kFolder && kind != kMediumFolder) return;  // only folders are renamed
  oldName_ = item->text(0);
  tree_->scrollToItem(item);
  tree_->editItem(item, 0);
}

void CTreeView::EndLabelEdit(QTreeWidgetItem* item, const QString& typed) {
  if (item == nullptr || typed.isEmpty()) return;  // a cancelled edit
  const QString old = item->text(0);
  QString name = typed;
  char converted[kNameBuffer] = {};
  // At most 256 bytes are passed on, half the size of the buffer that receives the converted name.
  const QByteArray bytes = typed.toLocal8Bit().left(kNameBuffer / 2);
  const int check = vfsCheckName(treeTrack_, bytes.constData(), converted, 1, 0);
  if (check != 0) {
    CInvalidNameDlg dialog(typed, QString::fromLocal8Bit(converted), check, 1, treeTrack_,
                           DialogParent());
    // Any result but rename drops the edit before the layout or its current directory has been
    // touched.
    if (dialog.DoModal() != CInvalidNameDlg::kRenameResult) return;
    name = dialog.SuggestedName();
  } else {
    name = QString::fromLocal8Bit(converted);
  }
  // A name that differs only in case changes nothing in the layout, so the label keeps
  // showing the name the layout holds.
  if (name.compare(old, Qt::CaseInsensitive) == 0) return;
  // The current directory may be the folder being renamed, so the rename is done from its parent,
  // where the old name is an entry. The end of the function changes back by the path of the
  // current item.
  vfsChangeDir(treeTrack_, "..");
  const int result =
      vfsRename(treeTrack_, old.toLocal8Bit().constData(), name.toLocal8Bit().constData());
  if (result == 0) {
    item->setText(0, name);
    // The old and new names travel in one string joined by a backslash: renaming DOCS to TEXT
    // sends DOCS\TEXT.
    SendHint(HINT_RENAMED, old + QLatin1Char('\\') + name);
    UpdateStatus();
    MarkModified();
  } else if (result == ZEZ_NAME_EXISTS) {
    ShowMessage(Text(IDS_RENAME_EXISTS, old, name), Text(IDS_ERROR_RENAMING), MB_OK | MB_ICONSTOP);
    // The edit starts again once the closing editor is gone.
    QTimer::singleShot(0, this, [this] { StartLabelEdit(); });
  }
  const QString path = ItemPath(tree_->currentItem());
  if (!path.isEmpty()) vfsChangeDir(treeTrack_, path.toLocal8Bit().constData());
}

void CTreeView::DeleteSelected() {
  QTreeWidgetItem* item = tree_->currentItem();
  const int kind = item != nullptr ? item->data(0, Qt::UserRole).toInt() : 0;
  const unsigned question = MB_YESNO | MB_ICONQUESTION;
  // The range test relies on the image kinds lying between kAudio and kImage2 in the enumeration.
  if (kind >= kAudio && kind <= kImage2) {
    // The track index is taken while the item is still in the tree. Deleting the item afterwards
    // also removes it from the widget.
    if (ShowMessage(Text(IDS_DELETE_ONE, item->text(0)), Text(IDS_CONFIRM_DELETE), question) ==
            IDYES &&
        zezDeleteTrack(TrackIndexOf(item)) == 0) {
      delete item;
    }
  } else if (kind == kFolder || kind == kMediumFolder) {
    if (ShowMessage(Text(IDS_DELETE_FOLDER, item->text(0)), Text(IDS_CONFIRM_DELETE), question) ==
            IDYES &&
        vfsDeleteTree(treeTrack_, ItemPath(item).toLocal8Bit().constData()) == 0) {
      delete item;
    }
  }
  tree_->setFocus();
  UpdateStatus();
  MarkModified();
}

void CTreeView::NewDirectory() {
  // Cleared first so that a value after the hint can only come from this send. SendHint returns
  // when the views have been updated, and if no item was recorded there is nothing to rename.
  lastInserted_ = nullptr;
  SendHint(HINT_NEW_FOLDER);
  if (lastInserted_ == nullptr) return;
  tree_->setCurrentItem(lastInserted_);
  StartLabelEdit();
}
