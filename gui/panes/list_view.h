// CListView: the contents list pane on the right of the main window. This is the frame's seam
// for the pane: it holds the list control and its current form (View menu); the tracks and
// folder listings, renaming, moving and sorting land in its own files.
#pragma once

#include "panes/pane_view.h"

class QTreeWidget;

class CListView : public CPaneView {
  Q_OBJECT
 public:
  CListView(CMainFrame& frame, CZezDoc& doc, QWidget* parent = nullptr);
  void OnUpdate(int hint, const QVariant& argument) override;

  // The current form as the View command id: 32780 large icons .. 32783 details.
  int Form() const { return form_; }
  void SetForm(int commandId);
  QTreeWidget* List() const { return list_; }

 private:
  QTreeWidget* list_;
  int form_ = 32783;
};
