// CInitDialog (see init_dialog.h).
#include "init_dialog.h"

#include "app/modal_host.h"

// Fills the controls, then runs the dialog and returns its code.
int CInitDialog::DoModal() {
  OnInitDialog();
  return dwgui::RunModal(*this);
}
