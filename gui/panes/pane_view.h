// The base of the main window's panes: a view of the document that receives its update hints
// and takes part in command routing while it is the active pane.
#pragma once

#include <QVariant>
#include <QWidget>

#include "frame/command_target.h"

class CMainFrame;
class CZezDoc;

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

 protected:
  CMainFrame& Frame() const { return frame_; }
  CZezDoc& Doc() const { return doc_; }

 private:
  CMainFrame& frame_;
  CZezDoc& doc_;
};

// A plain view with no behaviour of its own; it exists and is not shown.
class CZezView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
};
