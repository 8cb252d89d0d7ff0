// CMainFrame: the main window. It holds the tool bar, the status bar and the two-pane splitter
// (layout tree left, contents list right), owns the drive selection, routes every command to
// the active pane, the document, itself and the application, decides when each command is
// available and keeps the status bar up to date.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <memory>

#include "frame/command_target.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;
class CCapacityBar;
class CListView;
class CPaneView;
class CTreeView;
class CZezApp;
class CZezDoc;

namespace dwgui {
class QtWindow;
}

class CMainFrame : public QMainWindow, public dwgui::CommandTarget {
  Q_OBJECT
 public:
  CMainFrame(CZezApp& app, CZezDoc& doc);
  ~CMainFrame() override;

  // Builds the window: splitter and panes, placement, tool bar, status bar, then the drive
  // initialisation. False when a bar could not be made.
  bool Create();

  // Drive selection (automatic: the first recorder found; manual: the user chooses).
  void SelectDrive(bool automatic);
  bool DriveSelected() const { return driveSelected_; }
  uint32_t DriveId() const;
  uint8_t Host() const { return host_; }
  uint8_t Target() const { return target_; }
  uint8_t Lun() const { return lun_; }

  // WM_UPDATESTATUS: refreshes panes 1 and 2 and the capacity bar.
  void UpdateStatus();
  // The capacity bar under the panes, from the engine's space figures.
  void RefreshCapacity();
  CCapacityBar* CapacityBar() const { return capacity_; }
  // The status bar's panes.
  QString PaneText(int pane) const;
  void SetPaneText(int pane, const QString& text);
  // Controls of long operations in pane 0: a progress bar from its left edge to x = width,
  // or a read-only text box over the whole pane. One at a time; removed by RemovePaneControl.
  QProgressBar* CreatePaneProgress(int width);
  QLineEdit* CreatePaneTextBox();
  // The label beside the pane's progress bar where its figures go (nullptr without a bar).
  QLabel* PaneProgressFigures() const;
  void RemovePaneControl();

  // Re-evaluates every command's availability.
  void UpdateCommandUI();
  // Runs a command through the routing chain (as a click on its menu entry would).
  bool RouteCommand(int id);
  QAction* Action(int id) const { return actions_.value(id); }

  CTreeView* TreePane() const { return tree_; }
  CListView* ListPane() const { return list_; }
  CPaneView* ActivePane() const;
  void SetActivePane(CPaneView* pane);
  QSplitter* Splitter() const { return splitter_; }
  QToolBar* ToolBar() const { return toolBar_; }
  CZezDoc& Doc() const { return doc_; }
  CZezApp& App() const { return app_; }
  // The frame's window handle for the engine's notifications.
  void* Handle() const;

  // Availability facts shared by the document and the panes.
  bool CanWriteIsoImage() const;
  // The position form changed: panes redraw positions, then the status bar.
  void PositionFormChanged();
  // After an engine operation that pumped messages: closes the window when the user asked to
  // quit meanwhile.
  void FinishBackgroundOperation();
  // Rebuilds the File menu's recent-file entries.
  void SetRecentFiles(const QStringList& files);

  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, dwgui::CmdUI& ui) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  bool CreateToolBar();
  bool CreateStatusBar();
  void PlaceWindow();
  void InitDrive();
  void TargetCdrSize();
  void UpdateTitle(const QString& documentTitle);
  // Widens the tree pane to its names until the user has moved the divider.
  void FitTreePane();

  CZezApp& app_;
  CZezDoc& doc_;
  QHash<int, QAction*> actions_;
  QList<QAction*> recentActions_;
  QToolBar* toolBar_ = nullptr;
  QSplitter* splitter_ = nullptr;
  CTreeView* tree_ = nullptr;
  CListView* list_ = nullptr;
  QPointer<CPaneView> active_;
  QLabel* panes_[3] = {};
  CCapacityBar* capacity_ = nullptr;
  bool treeWidthChosen_ = false;
  QPointer<QWidget> paneControl_;
  QPointer<QLabel> paneFigures_;
  std::unique_ptr<dwgui::QtWindow> window_;

  bool driveSelected_ = false;
  uint8_t host_ = 0, target_ = 0, lun_ = 0;
  int driveIndex_ = 0;
  int targetSizeChoice_ = 0;
  bool closing_ = false;
};
