// CTreeView: the layout tree pane on the left of the main window. This is the frame's seam for
// the pane: it shows the session and its tracks and carries out the document's hints that the
// frame depends on (open an index file, rebuild, clear, Write ISO Image). The full pane with
// its folders, drops, renaming and property sheets lands in its own files.
#pragma once

#include "panes/pane_view.h"

class QTreeWidget;

class CTreeView : public CPaneView {
  Q_OBJECT
 public:
  // Item kinds (the item data): what the availability rules test.
  enum ItemKind { kSession = 1, kAudio = 6, kImage1 = 7, kImage2 = 8, kDataTrack = 9, kFolder = 10, kMediumFolder = 11 };

  CTreeView(CMainFrame& frame, CZezDoc& doc, QWidget* parent = nullptr);
  void OnUpdate(int hint, const QVariant& argument) override;
  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, dwgui::CmdUI& ui) override;

  // Index of the layout's tree track, -1 when there is none.
  int TreeTrackIndex() const { return treeTrack_; }
  // Kind of the selected item, 0 when nothing is selected.
  int SelectedKind() const;
  // Rebuilds the tree from the layout.
  void BuildTree();
  QTreeWidget* Tree() const { return tree_; }

 private:
  QTreeWidget* tree_;
  int treeTrack_ = -1;
};
