// CZezDoc: the document that stands for the one layout the engine holds. It creates layouts
// through the Create CD Image dialogs, opens and saves index files, carries the modified flag
// and tells the panes about changes through update hints. It keeps no layout data itself.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "frame/command_target.h"
#include "frame/layout_history.h"

class CMainFrame;

// The document update hints.
enum UpdateHint : int {
  HINT_OPEN_INDEX = 1,  // argument: index file path
  HINT_REBUILD = 2,
  HINT_CLEAR = 3,
  HINT_WRITE_ISO = 4,
  HINT_SHOW_SESSION = 10,  // argument: session name
  HINT_SHOW_TRACK = 11,    // argument: track index
  HINT_SHOW_FOLDER = 13,   // argument: track index
  HINT_NEW_FOLDER = 14,
  HINT_FOLDER_PROPERTIES = 15,
  HINT_DROPPED_FILES = 20,
  HINT_RENAMED = 21,  // argument: old name, "\", new name
  HINT_DELETE_FOLDER = 22,
  HINT_TRACK_PROPERTIES = 23,
  HINT_FOLDER_MADE = 24,
  HINT_TRACK_DELETED = 25,
  HINT_OPEN_FOLDER = 26,
  HINT_REFRESH_STATUS = 27,
  HINT_SESSION_PROPERTIES = 28,
};

class CZezDoc : public QObject, public dwgui::CommandTarget {
  Q_OBJECT
 public:
  explicit CZezDoc(QObject* parent = nullptr);

  void SetFrame(CMainFrame* frame) { frame_ = frame; }
  CMainFrame* Frame() const { return frame_; }

  // The framework's parts of a document.
  bool IsModified() const { return modified_; }
  // Setting the flag after an edit also makes the edit a step of Undo.
  void SetModifiedFlag(bool modified = true);
  // The layout no longer belongs to its index file (a loaded session): Save asks for a name.
  void ForgetPathName() { SetPathName(QString()); }
  QString PathName() const { return path_; }
  QString Title() const;
  bool FirstNewDone() const { return firstNew_ != 0; }
  // Undo and Redo start afresh from the engine's layout (a layout loaded from a disc).
  void ResetHistory() { history_.Reset(!modified_); }

  // File, Create CD Image (the framework has asked to save and cleared the path already).
  bool OnNewDocument();
  // Opening an index file (after the framework asked to save a modified layout).
  bool OnOpenDocument(const QString& path);
  // Saving to a path: zezSave and its messages.
  bool OnSaveDocument(const QString& path);
  // Save (57603) and Save As (57604).
  bool DoFileSave();
  bool DoSave(const QString& path, bool replace = true);
  // Asks whether to save a modified layout; false when the user cancelled.
  bool SaveModified();
  // Opens a path the way the framework does for File Open, recent files and the command line.
  bool OpenDocumentFile(const QString& path);
  // Makes a new document the way the framework does for File New.
  bool NewDocumentFile();

  void UpdateAllViews(int hint, const QVariant& argument = {});

  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, dwgui::CmdUI& ui) override;

 signals:
  void Update(int hint, const QVariant& argument);
  void TitleChanged(const QString& title);
  void PathSaved(const QString& path);

 private:
  void SetPathName(const QString& path);
  // The flag without a step of Undo; the title follows it.
  void ChangeModified(bool modified);
  // Edit, Undo and Redo: the layout of the step before or after.
  void StepHistory(bool back);

  CMainFrame* frame_ = nullptr;
  bool modified_ = false;
  QString path_;
  int firstNew_ = 0;
  CLayoutHistory history_;
};
