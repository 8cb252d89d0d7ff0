// CTreeView, the frame's seam for the layout tree pane (see tree_view.h).
#include "tree_view.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <dwlayout.h>

#include "frame/command_ids.h"
#include "frame/document_actions.h"
#include "frame/main_frame.h"
#include "frame/zez_doc.h"

using namespace dwgui;

CTreeView::CTreeView(CMainFrame& frame, CZezDoc& doc, QWidget* parent) : CPaneView(frame, doc, parent) {
  setObjectName(QStringLiteral("treePane"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeWidget;
  tree_->setObjectName(QStringLiteral("treeControl"));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  layout->addWidget(tree_);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { Frame().UpdateCommandUI(); });
}

int CTreeView::SelectedKind() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  return item != nullptr ? item->data(0, Qt::UserRole).toInt() : 0;
}

void CTreeView::BuildTree() {
  tree_->clear();
  treeTrack_ = -1;
  const int sessions = zezGetNrSession();
  QTreeWidgetItem* selection = nullptr;
  for (int s = 0; s < sessions; ++s) {
    _zezSessionProp_t session{};
    if (zezGetSessionProp(s, &session) != 0) continue;
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("SESSION")});
    root->setData(0, Qt::UserRole, kSession);
    selection = root;
    for (int t = session.bFirstTrack; t < session.bLastTrack; ++t) {
      _zezTrackProp_t track{};
      char source[260] = {};
      track.lpszSource = source;
      if (zezGetTrackProp(t, &track, sizeof source) != 0) continue;
      int kind = kImage2;
      QString text = QFileInfo(QString::fromLocal8Bit(source)).fileName();
      switch (track.eSource) {
        case TS_TREE: kind = kDataTrack; text = QStringLiteral("Index File "); treeTrack_ = t; break;
        case TS_WAV: kind = kAudio; break;
        case TS_ISO_M1:
        case TS_IMG_M2F1: kind = kImage1; break;
        default: kind = kImage2; break;
      }
      auto* item = new QTreeWidgetItem(root, {text});
      item->setData(0, Qt::UserRole, kind);
      selection = kind == kDataTrack ? item : root;
    }
    root->setExpanded(true);
  }
  if (selection != nullptr) tree_->setCurrentItem(selection);
}

void CTreeView::OnUpdate(int hint, const QVariant& argument) {
  switch (hint) {
    case HINT_OPEN_INDEX:
      if (OpenIndexFile(Frame(), argument.toString()) == 0) {
        BuildTree();
        Frame().UpdateStatus();
      } else {
        tree_->clear();
        treeTrack_ = -1;
      }
      break;
    case HINT_REBUILD:
      BuildTree();
      Frame().UpdateStatus();
      break;
    case HINT_CLEAR:
      tree_->clear();
      treeTrack_ = -1;
      break;
    case HINT_WRITE_ISO:
      WriteIsoImage(Frame(), treeTrack_);
      break;
    case HINT_REFRESH_STATUS:
      Frame().UpdateStatus();
      break;
    default:
      break;
  }
  Frame().UpdateCommandUI();
}

bool CTreeView::OnCommand(int id) {
  if (id == ID_WRITE_ISO) {
    WriteIsoImage(Frame(), treeTrack_);
    return true;
  }
  return false;
}

bool CTreeView::OnUpdateCommand(int id, CmdUI& ui) {
  if (id == ID_WRITE_ISO) {
    ui.enabled = Frame().CanWriteIsoImage();
    return true;
  }
  return false;
}
