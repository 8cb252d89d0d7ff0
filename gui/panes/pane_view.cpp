// What both layout panes do alike (see pane_view.h).
#include "pane_view.h"

#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <dwlayout.h>

#include "frame/main_frame.h"
#include "frame/zez_doc.h"

namespace {
// Gives both panes their shared tools: rules taken from the naming standard, a walk over the
// current folder, hint sending and context menus. The folder functions work on the layout
// library's current directory of a track, so callers must have set it beforehand.
constexpr int kJolietLabelLimit = 64;
constexpr int kMaxIsoLevel = 8;
constexpr int kNameBuffer = 256;
}  // namespace

QStringList CPaneView::LocalPaths(const QMimeData* mime) {
  QStringList paths;
  if (mime == nullptr || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

int CPaneView::LabelLimit() { return zezGetNamingStd() == NS_JOLIET ? kJolietLabelLimit : 0; }

bool CPaneView::FolderDepthAllowsNewFolder(int treeTrack) {
  int level = 0;
  // level is preset to 0, so a call that leaves it unset counts as the top level.
  vfsGetDirectoryLevel(treeTrack, ".", &level);
  return zezGetNamingStd() == NS_JOLIET || level < kMaxIsoLevel;
}

void CPaneView::ForEachEntry(
    int treeTrack, const std::function<void(const QString&, const _vfsfinddata_t&)>& visit) {
  char name[kNameBuffer] = {};
  _vfsfinddata_t data{};
  // The library writes each name into this one buffer, so the visitor gets a QString copy that
  // outlives the next step.
  data.lpszName = name;
  data.lpszSource = nullptr;
  for (int r = vfsGetFirst(treeTrack, ".", &data, kNameBuffer, 0); r == 0;
       r = vfsGetNext(treeTrack, &data, kNameBuffer, 0)) {
    visit(QString::fromLocal8Bit(name), data);
  }
  vfsGetClose(treeTrack);
}

void CPaneView::SendHint(int hint, const QVariant& argument) {
  // Saving the outer hint lets a view send another hint while handling one: the inner send ends by
  // restoring the outer mark, not by clearing it.
  const int outer = sendingHint_;
  sendingHint_ = hint;
  Doc().UpdateAllViews(hint, argument);
  sendingHint_ = outer;
}

void CPaneView::UpdateStatus() { Frame().UpdateStatus(); }

void CPaneView::PopUp(QMenu* menu, const QPoint& globalPos) {
  if (menu == nullptr) return;
  menu->exec(globalPos);
  delete menu;
}

void CPaneView::AddCommands(QMenu& menu, const QList<int>& ids) const {
  for (int id : ids) {
    if (id == 0) {
      menu.addSeparator();
    } else if (QAction* action = Frame().Action(id)) {
      menu.addAction(action);
    }
  }
}
