// CCloseCdrDlg (see close_cdr_dlg.h).
#include "close_cdr_dlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <dwdrive.h>
#include <dwhost/ui.h>
#include <dwlayout.h>

#include "dwjobs/disc_jobs.h"
#include "dwjobs/drive_check.h"
#include "dwjobs/texts.h"

#include "app/busy_cursor.h"
#include "app/modal_host.h"
#include "res/drive_strings.h"
#include "res/string_table.h"

using namespace dwgui;

// Shows a status line, two choices and a Start button, and closes the session or the whole disc.
// OnInitDialog gives a warning and then lets ShowReadiness test the drive; OnStart tests the
// medium, closes it and writes the outcome to the status line. m_disc carries the choice between
// the radio buttons and OnStart. The second constructor builds the controls, so a derived dialog
// can reuse them with its own texts.
CCloseCdrDlg::CCloseCdrDlg(QWidget* parent)
    : CCloseCdrDlg(parent, QStringLiteral("closeCdrDialog"), Text(IDS_CLS_CAPTION),
                   Text(IDS_WR_CLOSE_SESSION), Text(IDS_WR_CLOSE_DISC)) {}

CCloseCdrDlg::CCloseCdrDlg(QWidget* parent, const QString& name, const QString& caption,
                           const QString& first, const QString& second)
    : CInitDialog(parent) {
  setObjectName(name);
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  status_ = new QLineEdit;
  status_->setObjectName(QStringLiteral("status"));
  status_->setReadOnly(true);
  status_->setMinimumWidth(380);
  layout->addWidget(status_);
  auto* frame = new QGroupBox;
  auto* radios = new QVBoxLayout(frame);
  session_ = new QRadioButton(first);
  session_->setObjectName(QStringLiteral("closeSession"));
  disc_ = new QRadioButton(second);
  disc_->setObjectName(QStringLiteral("closeDisc"));
  radios->addWidget(session_);
  radios->addWidget(disc_);
  layout->addWidget(frame);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  start_ = new QPushButton(Text(IDS_BTN_START));
  start_->setObjectName(QStringLiteral("start"));
  start_->setDefault(true);
  auto* cancel = new QPushButton(Text(IDS_BTN_CANCEL));
  cancel->setObjectName(QStringLiteral("cancel"));
  buttons->addWidget(start_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Reacts to clicked, which setChecked does not emit, so presetting a button in ShowReadiness
  // leaves m_disc alone.
  connect(session_, &QRadioButton::clicked, this, [this] { m_disc = 0; });
  connect(disc_, &QRadioButton::clicked, this, [this] { m_disc = 1; });
  // OnStart is virtual, so the button runs the derived class's action where there is one.
  connect(start_, &QPushButton::clicked, this, &CCloseCdrDlg::OnStart);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString CCloseCdrDlg::Status() const { return status_->text(); }

void CCloseCdrDlg::ShowStatus(const QString& text) {
  status_->setText(text);
  // Paints at once, because a blocking drive call that follows would keep the event loop from
  // doing it.
  status_->repaint();
}

void CCloseCdrDlg::ShowReadiness(const char* noMediumText) {
  adjustSize();  // centred by its laid-out size, not the size before its first show
  // Without a parent the position is left alone. With an owner at (100,100) of 800 by 600 the
  // centre is (499,399); a 400 by 200 dialog has its own centre at (199,99) and so moves to
  // (300,300).
  if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
  (m_disc == 1 ? disc_ : session_)->setChecked(true);
  ShowStatus(QString());
  std::string status;
  // CheckDrive may supply a text whatever it returns, so the text is shown when there is one,
  // while the beep depends only on the result.
  const int ready = dwjobs::CheckDrive(&status, noMediumText);
  if (!status.empty()) ShowStatus(QString::fromStdString(status));
  if (ready != 0) QApplication::beep();
}

void CCloseCdrDlg::ShowWorking(const QString& text) {
  // Visible during the call: the whole text is selected and replaced.
  status_->selectAll();
  status_->insert(text);
  status_->end(false);
  status_->repaint();
}

void CCloseCdrDlg::OnInitDialog() {
  if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
  // The drive is tested only after the user has dismissed this warning.
  ShowMessage(RawText(IDS_CLOSE_WARNING), Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
  ShowReadiness(dwjobs::text::kNoCdrMedium);
}

void CCloseCdrDlg::OnStart() {
  std::string refusal;
  // A refusal ends here, before the busy cursor and before anything is sent to close the disc.
  if (dwjobs::CheckMediumForClosing(&refusal) != ZEZ_OK) {
    QApplication::beep();
    ShowStatus(QString::fromStdString(refusal));
    return;
  }
  CBusyCursor busy(this);
  ShowWorking(Text(IDS_CLOSE_CLOSING));
  std::string text;
  // The text CloseSession fills in replaces the working text as the final status.
  dwjobs::CloseSession(m_disc != 0, &text);
  QApplication::beep();
  ShowStatus(QString::fromStdString(text));
}
