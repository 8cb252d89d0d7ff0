// The base of the dialogs that fill their controls before they show: DoModal runs
// OnInitDialog, then the dialog itself through the installed modal host (so scripted tests
// answer it like any other dialog).
#pragma once

#include <QDialog>

class CInitDialog : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
  // Fills the controls from the engine and the drive; tests call it to see a dialog as it opens.
  virtual void OnInitDialog() = 0;
  int DoModal();
};
