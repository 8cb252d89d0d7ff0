// CCloseCdrDlg: "Close CD-R", closes the last session (or the session and the disc) of a medium
// whose recording was left open.
#pragma once

#include "dialogs/init_dialog.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class CCloseCdrDlg : public CInitDialog {
  Q_OBJECT
 public:
  explicit CCloseCdrDlg(QWidget* parent = nullptr);

  // 0: close the session only (the default); 1: close the session and the disc.
  int m_disc = 0;

  // What happens when the dialog is shown: message 340, the radio button of m_disc, and the
  // drive's readiness in the status field.
  void OnInitDialog() override;
  // "&Start": checks the medium, then closes it under the busy cursor. The dialog stays open.
  void OnStart();

  QString Status() const;
  QPushButton* StartButton() const { return start_; }
  QRadioButton* SessionButton() const { return session_; }
  QRadioButton* DiscButton() const { return disc_; }

 private:
  void ShowStatus(const QString& text);

  QLineEdit* status_;
  QRadioButton* session_;
  QRadioButton* disc_;
  QPushButton* start_;
};
