// The base of the main window's panes: a view of the document that receives its update hints
// and takes part in command routing while it is the active pane. What both layout panes do
// alike lives here: sending hints (the sender does not receive its own), the label limit of
// the naming standard, the folder depth rule of New Directory, walking the current folder, the
// local paths of a drop and the context menus built from the frame's actions.
#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "frame/command_target.h"

class CMainFrame;
class CZezDoc;
class QMenu;
class QMimeData;
struct _vfsfinddata_t;

class CPaneView : public QWidget, public dwgui::CommandTarget {
  Q_OBJECT
 public:
  CPaneView(CMainFrame& frame, CZezDoc& doc, QWidget* parent = nullptr)
      : QWidget(parent), frame_(frame), doc_(doc) {}
  // The document's update hints.
  virtual void OnUpdate(int hint, const QVariant& argument) = 0;
  // The position form of the View options changed.
  virtual void OnPositionFormChanged() {}

  bool OnCommand(int) override { return false; }
  bool OnUpdateCommand(int, dwgui::CmdUI&) override { return false; }

  // The local files of a drop's file URLs (text/uri-list); empty when it carries none.
  static QStringList LocalPaths(const QMimeData* mime);
  // The longest label the naming standard allows in the label editors (0: no limit).
  static int LabelLimit();
  // New Directory's depth rule for the current folder of a tree track: ISO 9660 stops at
  // level 8, Joliet does not.
  static bool FolderDepthAllowsNewFolder(int treeTrack);
  // Visits every entry of a tree track's current folder in the layout's order, with its name.
  static void ForEachEntry(int treeTrack,
                           const std::function<void(const QString&, const _vfsfinddata_t&)>& visit);

 protected:
  CMainFrame& Frame() const { return frame_; }
  CZezDoc& Doc() const { return doc_; }
  // Sends a hint to every view; this pane does not receive it (see IsOwnHint).
  void SendHint(int hint, const QVariant& argument = {});
  // True while the hint is the one this pane is sending.
  bool IsOwnHint(int hint) const { return hint == sendingHint_; }
  void UpdateStatus();
  // Appends the frame's actions of the command ids to a context menu, 0 for a separator.
  void AddCommands(QMenu& menu, const QList<int>& ids) const;
  // Shows a context menu at a screen position until it closes, then deletes it; nullptr shows
  // nothing.
  static void PopUp(QMenu* menu, const QPoint& globalPos);

 private:
  CMainFrame& frame_;
  CZezDoc& doc_;
  int sendingHint_ = 0;
};

// A plain view with no behaviour of its own; it exists and is not shown.
class CZezView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
};
