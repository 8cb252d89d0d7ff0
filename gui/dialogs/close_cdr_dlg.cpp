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

#include "app/busy_cursor.h"
#include "app/modal_host.h"
#include "res/drive_strings.h"
#include "res/string_table.h"

using namespace dwgui;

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
  connect(session_, &QRadioButton::clicked, this, [this] { m_disc = 0; });
  connect(disc_, &QRadioButton::clicked, this, [this] { m_disc = 1; });
  connect(start_, &QPushButton::clicked, this, &CCloseCdrDlg::OnStart);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString CCloseCdrDlg::Status() const { return status_->text(); }

void CCloseCdrDlg::ShowStatus(const QString& text) {
  status_->setText(text);
  status_->repaint();
}

void CCloseCdrDlg::ShowReadiness(int noMediumText) {
  if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
  (m_disc == 1 ? disc_ : session_)->setChecked(true);
  ShowStatus(QString());
  const int ready = vcdrTestUnitReady();
  switch (ready) {
    case 0:
      ShowStatus(Text(IDS_DRV_READY));
      break;
    case 100:
      ShowStatus(Text(IDS_DRV_NOT_READY));
      break;
    case 102:
      ShowStatus(Text(noMediumText));
      break;
    default:
      break;
  }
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
  ShowMessage(RawText(IDS_CLOSE_WARNING), Text(IDS_APP_NAME), MB_OK | MB_ICONEXCLAMATION);
  ShowReadiness(IDS_CLOSE_NO_MEDIUM);
}

void CCloseCdrDlg::OnStart() {
  vcdrTestUnitReady();
  _cdrMedium_t medium{};
  int refused = 0;
  if (cdrGetMedium(&medium) != CDR_OK) {
    refused = IDS_DRV_GENERAL_ERROR;
  } else if (medium.bNotCdr == 1) {
    refused = IDS_CLOSE_NO_MEDIUM;
  } else if (medium.bAppendable == 0) {
    refused = IDS_DRV_NOT_WRITABLE;
  }
  if (refused != 0) {
    QApplication::beep();
    ShowStatus(Text(refused));
    return;
  }
  CBusyCursor busy(this);
  ShowWorking(Text(IDS_CLOSE_CLOSING));
  vcdrTestUnitReady();
  cdrSetTestMode(0);
  vcdrTestUnitReady();
  const uint32_t result = cdrCloseSession(m_disc == 0 ? 1 : 0, 1);
  QString text;
  if (result == CDR_OK) {
    cdrUnloadDisc(0);
    text = Text(IDS_DRV_COMPLETED);
  } else {
    const uint32_t error = GetCDRError();
    text = Text(IDS_DRV_CLOSE_FAILED) +
           RawText(IDS_DRV_CODE).arg(error >> 8 & 0xFFu).arg(error & 0xFFu);
  }
  QApplication::beep();
  ShowStatus(text);
}
