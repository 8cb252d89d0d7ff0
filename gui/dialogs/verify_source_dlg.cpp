// The Verify Source dialog (see verify_source_dlg.h).
#include "verify_source_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <dwlayout.h>

#include "dwjobs/texts.h"
#include "dwjobs/verify_notes.h"

#include "app/qt_host.h"
#include "app/work_input.h"
#include "frame/main_frame.h"
#include "res/drive_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Runs the engine's source check and shows its progress and findings in a modeless dialog.
// RunVerification replaces the previous dialog, shows a new one and calls Verify, which stays in
// the engine call while notifications come back through window_ to OnNotify and fill the file box
// and the list. The dialog can be destroyed during that call, so both functions hold a QPointer
// and test it before they touch the dialog again.
constexpr int kPathLimit = 260;  // characters box 1000 shows
QPointer<CVerifySourceDlg> gCurrent;

}  // namespace

CVerifySourceDlg::CVerifySourceDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("verifySourceDialog"));
  setWindowTitle(Text(IDS_VS_CAPTION));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(Text(IDS_VS_VERIFY)));
  file_ = new QLineEdit;
  file_->setObjectName(QStringLiteral("file"));
  file_->setReadOnly(true);
  file_->setMaxLength(kPathLimit);
  top->addWidget(file_, 1);
  layout->addLayout(top);
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("problems"));
  list_->setMinimumSize(420, 140);
  layout->addWidget(list_, 1);
  button_ = new QPushButton(Text(IDS_BTN_CANCEL));
  button_->setObjectName(QStringLiteral("button"));
  button_->setDefault(true);
  layout->addWidget(button_, 0, Qt::AlignHCenter);
  connect(button_, &QPushButton::clicked, this, &CVerifySourceDlg::OnButton);
  // The button stops a running verification.
  MarkLiveDuringWork(button_);
  window_ = std::make_unique<QtWindow>([this](UINT msg, WPARAM, LPARAM lparam) -> std::intptr_t {
    return OnNotify(msg, reinterpret_cast<const char*>(lparam));
  });
}

// Defined here because unique_ptr needs the complete QtWindow type to delete it, and the header
// only declares that type.
CVerifySourceDlg::~CVerifySourceDlg() = default;

void* CVerifySourceDlg::Handle() const { return window_->Handle(); }

std::intptr_t CVerifySourceDlg::OnNotify(unsigned msg, const char* text) {
  const dwjobs::VerifyNote note = dwjobs::ReadVerifyNote(msg, text);
  switch (note.kind) {
    case dwjobs::VerifyNote::kProblem:
      list_->addItem(QString::fromLocal8Bit(note.text.c_str()));
      break;
    case dwjobs::VerifyNote::kChecking:
      // Cut to the box's own limit: a path of 300 characters keeps its first 260, and Verify later
      // puts back the same text.
      fileText_ = QString::fromLocal8Bit(note.text.c_str()).left(kPathLimit);
      file_->setText(fileText_);
      break;
    default:
      return 0;
  }
  return 1;
}

bool CVerifySourceDlg::Verify() {
  list_->clear();
  QPointer<CVerifySourceDlg> self(this);
  const int result = zezVerifySource(static_cast<HWND>(Handle()), nullptr);
  // Once the dialog is gone only the local result may be used; every member access below would
  // touch freed memory.
  if (!self) return result == 0;
  allPresent_ = result == 0;
  if (allPresent_) list_->addItem(QString::fromUtf8(dwjobs::text::kVerifyOk));
  file_->setText(fileText_);
  button_->setText(Text(IDS_BTN_OK));
  return allPresent_;
}

// Serves as Cancel during the run and as OK after it. The dialog is hidden, not deleted, so
// CurrentVerifySourceDlg still finds it.
void CVerifySourceDlg::OnButton() {
  zezEnableBkground(0);
  stopped_ = true;
  hide();
}

namespace dwgui {

CVerifySourceDlg* CurrentVerifySourceDlg() { return gCurrent.data(); }

int RunVerification(CMainFrame& frame, bool closeWhenAllPresent) {
  if (gCurrent) delete gCurrent.data();
  auto* dialog = new CVerifySourceDlg(&frame);
  gCurrent = dialog;
  dialog->adjustSize();
  // Centred over the main window when it appears.
  dialog->move(frame.geometry().center() - dialog->rect().center());
  dialog->show();
  dialog->raise();
  QPointer<CVerifySourceDlg> guard(dialog);
  const bool all = dialog->Verify();
  // The frame is brought up to date before the guard is tested, so this happens even when the
  // dialog was destroyed meanwhile.
  frame.FinishBackgroundOperation();
  frame.UpdateCommandUI();
  if (!guard) return all ? 1 : 0;
  // A stop by the user makes the verification fail, whatever the engine reported.
  const bool present = all && !guard->StoppedByUser();
  if (present && closeWhenAllPresent) delete guard.data();
  return present ? 1 : 0;
}

}  // namespace dwgui
