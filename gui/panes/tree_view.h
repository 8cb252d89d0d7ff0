// CTreeView: the layout tree pane on the left of the main window. It shows the session, its
// tracks and the data track's whole folder hierarchy; the selected item decides what the list
// pane shows and which commands are available. Files and folders dropped on it become tracks
// (on the session) or entries of the data track (on the data track or a folder). It renames
// folders in place, deletes tracks and folders, makes folders and opens the property sheets.
//
// tree_view.cpp: building, selection, hints, commands and context menus; tree_drop.cpp: the
// drops; tree_edit.cpp: renaming and deleting.
#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include <cstdint>

#include "panes/pane_view.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class CLabelDelegate;

class CTreeView : public CPaneView {
  Q_OBJECT
 public:
  // Item kinds (the item data): what the availability rules test.
  enum ItemKind {
    kSession = 1,
    kAudio = 6,
    kImage1 = 7,
    kImage2 = 8,
    kDataTrack = 9,
    kFolder = 10,
    kMediumFolder = 11
  };

  CTreeView(CMainFrame& frame, CZezDoc& doc, QWidget* parent = nullptr);
  void OnUpdate(int hint, const QVariant& argument) override;
  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, dwgui::CmdUI& ui) override;

  // Index of the layout's tree track, -1 when there is none.
  int TreeTrackIndex() const { return treeTrack_; }
  // Kind of the selected item, 0 when nothing is selected.
  int SelectedKind() const;
  // Rebuilds the tree from the layout and selects as the layout asks; `announce` false keeps
  // the selection's hints back (the caller selects afterwards).
  void BuildTree(bool announce = true);
  QTreeWidget* Tree() const { return tree_; }

  // The layout path of an item: "\" for the data track, "\A\B\" for the folder B in A; empty
  // when the item is not part of the data track or the path is too long.
  QString ItemPath(const QTreeWidgetItem* item) const;
  // Files and folders dropped on the pane (or passed on by the list pane), as local paths.
  void DropFiles(const QStringList& paths);
  // The item that receives a drop; the selection when none is set.
  QTreeWidgetItem* DropTarget() const { return dropTarget_; }
  void SetDropTarget(QTreeWidgetItem* item);
  // The context menu for the selected item (menu resource 129), or nullptr for no menu.
  QMenu* CreateContextMenu();
  // Starts editing the selected item's label.
  void StartLabelEdit();

 signals:
  // A track item was inserted during a drop (before the tree is rebuilt): its text and kind.
  void TrackItemAdded(const QString& text, int kind);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class DropFeedback;
  // tree_view.cpp
  void OnSelect(QTreeWidgetItem* item);
  void FillFolders(QTreeWidgetItem* folder);
  QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const QString& text, int kind);
  QTreeWidgetItem* SessionItem() const;
  QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& name) const;
  QTreeWidgetItem* FindByPath(const QString& path) const;
  int TrackIndexOf(const QTreeWidgetItem* item) const;
  bool SessionLocked() const;
  void Properties();
  void MarkModified();

  // tree_edit.cpp
  void EndLabelEdit(QTreeWidgetItem* item, const QString& text);
  void DeleteSelected();
  void NewDirectory();

  // tree_drop.cpp
  void AddTrackFile(const QString& path);
  void AddToFolder(QTreeWidgetItem* target, const QStringList& paths);
  void KeepAlive(bool force);

  QTreeWidget* tree_;
  CLabelDelegate* delegate_;
  bool imagesLoaded_ = false;
  int treeTrack_ = -1;
  QTreeWidgetItem* dropTarget_ = nullptr;
  QTreeWidgetItem* lastInserted_ = nullptr;
  QString oldName_;  // the label being edited, as it was
  bool dragOver_ = false;
  // A drop in progress.
  qint64 lastKeepAlive_ = 0;
};
