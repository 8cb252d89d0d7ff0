// CBlankCdrwDlg: "Blank CD-RW", erases a rewritable disc quickly (its table of contents) or
// wholly, in the frame of Close CD-R.
#pragma once

#include "dialogs/close_cdr_dlg.h"

class CBlankCdrwDlg : public CCloseCdrDlg {
  Q_OBJECT
 public:
  explicit CBlankCdrwDlg(QWidget* parent = nullptr);

  // m_disc (of the frame): 0 blank quickly (the default), 1 blank the whole disc.
  void OnInitDialog() override;
  // "&Start": asks, then blanks under the busy cursor. The dialog stays open.
  void OnStart() override;
};
