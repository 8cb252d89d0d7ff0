// CListView: the contents list pane on the right of the main window. It lists what the tree
// pane has selected: the session's tracks, or the entries of the data track's current folder,
// in one of four forms (large icons, small icons, list, details), sorted by any column. Here
// the user renames and deletes entries and tracks, makes folders, edits file properties and
// changes the order of entries or tracks on the CD (Move, then Put Before or Put After).
//
// list_view.cpp: the views, forms, hints, commands and context menus; list_fill.cpp: columns,
// filling and sorting; list_edit.cpp: renaming, deleting, new folders, properties and moves.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "panes/pane_view.h"

class QAbstractItemView;
class QListView;
class QMenu;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;
class CLabelDelegate;

class CListView : public CPaneView {
  Q_OBJECT
 public:
  enum Scheme { kTracks, kFolder, kCleared };

  // One line of the list: a track of the session or an entry of the current folder.
  struct Entry {
    QString name;
    // Tracks.
    int track = -1;
    uint32_t length = 0;
    uint32_t start = 0;
    int mode = 0;
    uint32_t option1 = 1;
    // Folder entries.
    int kind = 0;  // 0 folder, 1 file
    uint32_t size = 0;
    int32_t time = -1;
    uint32_t position = 0;
    bool local = true;
  };

  CListView(CMainFrame& frame, CZezDoc& doc, QWidget* parent = nullptr);
  void OnUpdate(int hint, const QVariant& argument) override;
  void OnPositionFormChanged() override;
  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, dwgui::CmdUI& ui) override;

  // The current form as the View command id: 32780 large icons .. 32783 details.
  int Form() const { return form_; }
  void SetForm(int commandId);
  Scheme CurrentScheme() const { return scheme_; }
  int SortKey() const { return sortKey_; }
  bool MoveArmed() const { return moveArmed_; }

  // The entries in list order, and the text of a cell as the list shows it.
  const std::vector<Entry>& Entries() const { return entries_; }
  QString CellText(int row, int column) const;
  int RowCount() const;
  // Selection by list rows (what a user's clicks do).
  void SelectRows(const QList<int>& rows);
  QList<int> SelectedRows() const;
  // Sorts with a key (a column header click or an Arrange Icons command).
  void Sort(int key);
  // The context menu for the present selection (menu resource 1271), or nullptr for none.
  QMenu* CreateContextMenu();
  // Starts editing the label of a row.
  void StartLabelEdit(int row);

  QStandardItemModel* Model() const { return model_; }
  QTreeView* DetailsView() const { return details_; }
  QListView* IconView() const { return icons_; }
  QAbstractItemView* ActiveView() const;

  // The date and time text of the folder scheme for a time (seconds since 1970, -1 none).
  static QString DateTimeText(int32_t time);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // list_fill.cpp
  void SetupColumns(Scheme scheme);
  void FillTracks();
  void FillFolder();
  void Refill();
  void ShowEntries();
  QString EntryText(const Entry& entry, int column) const;
  int IconOf(const Entry& entry) const;

  // list_edit.cpp
  void EndLabelEdit(int row, const QString& text);
  void DeleteSelected();
  void NewFolder();
  void Properties();
  void ArmMove();
  void Put(bool after);
  void MoveTracks(int target, bool after);
  void MoveFolderEntries(int target, bool after);
  bool PutAllowed() const;
  bool MoveAllowed() const;

  QStandardItemModel* model_;
  QStackedWidget* stack_;
  QListView* icons_;
  QTreeView* details_;
  CLabelDelegate* delegate_;
  QList<QIcon> smallIcons_, largeIcons_;
  std::vector<Entry> entries_;
  Scheme scheme_ = kFolder;
  int form_ = 32783;
  int sortKey_ = 4;
  int treeTrack_ = -1;
  QList<int> moveRows_;  // list positions stored by Move
  bool moveArmed_ = false;
};
