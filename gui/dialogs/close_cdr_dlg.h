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
  virtual void OnStart();

  QString Status() const;
  QPushButton* StartButton() const { return start_; }
  QRadioButton* SessionButton() const { return session_; }
  QRadioButton* DiscButton() const { return disc_; }

 protected:
  // The frame both drive actions share: a status line, two choices and Start/Cancel.
  CCloseCdrDlg(QWidget* parent, const QString& name, const QString& caption, const QString& first,
               const QString& second);
  void ShowStatus(const QString& text);
  // The drive's readiness in the status field, with a beep when it is not ready.
  void ShowReadiness(const char* noMediumText);
  // The busy text shown while the action runs.
  void ShowWorking(const QString& text);

 private:
  QLineEdit* status_;
  QRadioButton* session_;
  QRadioButton* disc_;
  QPushButton* start_;
};
