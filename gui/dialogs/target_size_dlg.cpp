// CTargetSizeDlg (see target_size_dlg.h).
#include "target_size_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <dwdrive.h>
#include <dwlayout.h>

#include "app/busy_cursor.h"
#include "dwjobs/disc_jobs.h"
#include "dwjobs/drive_check.h"
#include "app/help.h"
#include "app/modal_host.h"
#include "dialogs/dialog_parts.h"
#include "res/drive_strings.h"
#include "res/own_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// Lets the user pick the capacity a layout is planned against and hands it back in m_capacity and
// m_choice. OnInitDialog shows the caller's m_choice. A click goes through Choose, which sets the
// capacity of a fixed size at once, and OnOK measures the disc for choice 2 before it accepts.
constexpr unsigned kHelpContext = 56;
}

CTargetSizeDlg::CTargetSizeDlg(QWidget* parent) : CInitDialog(parent) {
  setObjectName(QStringLiteral("targetSizeDialog"));
  setWindowTitle(Text(IDS_TGT_CAPTION));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(ProgramIconLabel(32));
  auto* middle = new QVBoxLayout;
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  status_->setMinimumHeight(2 * status_->fontMetrics().height());
  status_->setMinimumWidth(220);
  middle->addWidget(status_);
  // The 80-minute disc is our addition: it has the next number and its place after 74 minutes.
  const int texts[4] = {IDS_TGT_74, IDS_TGT_63, IDS_TGT_CALCULATE, IDS_TGT_80};
  const char* names[4] = {"new74", "new63", "calculate", "new80"};
  // The index is the m_choice value, so the buttons appear as 74, 80, 63 minutes and calculate
  // while their numbers stay 0, 3, 1, 2.
  for (int i : {0, 3, 1, 2}) {
    choices_[i] = new QRadioButton(Text(texts[i]));
    choices_[i]->setObjectName(QString::fromLatin1(names[i]));
    middle->addWidget(choices_[i]);
    // clicked is not emitted by setChecked, so the preselection in OnInitDialog leaves the
    // caller's m_capacity alone.
    connect(choices_[i], &QRadioButton::clicked, this, [this, i] { Choose(i); });
  }
  middle->addStretch(1);
  layout->addLayout(middle, 1);
  const ButtonColumn buttons = AddButtonColumn(*this, *layout, true);
  connect(buttons.ok, &QPushButton::clicked, this, &CTargetSizeDlg::OnOK);
  connect(buttons.help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpContext); });
}

QString CTargetSizeDlg::Status() const { return status_->text(); }

void CTargetSizeDlg::OnInitDialog() {
  // A value outside 1 to 3 selects the 74-minute button; 7, for example, gives index 0.
  const int checked = m_choice >= 1 && m_choice <= 3 ? m_choice : 0;
  choices_[checked]->setChecked(true);
  status_->clear();
}

void CTargetSizeDlg::Choose(int choice) {
  status_->clear();
  m_choice = choice;
  if (choice == 0) m_capacity = k74MinBlocks;
  if (choice == 1) m_capacity = k63MinBlocks;
  if (choice == 3) m_capacity = k80MinBlocks;
  // Choice 2 measures only on OK.
}

void CTargetSizeDlg::OnOK() {
  if (m_choice == 2) {
    CBusyCursor busy(this);
    const int ready = vcdrTestUnitReady();
    if (ready != 0) {
      status_->setText(Text(ready == dwjobs::kNoMedium ? IDS_DRV_NO_CD : IDS_DRV_NOT_READY));
      // Paints the text now, without waiting for the event loop, so it stands in the dialog before
      // the warning opens.
      status_->repaint();
      ShowWarning(status_->text());
    } else {
      status_->clear();
      m_capacity = dwjobs::MeasureTargetSize();
    }
  }
  accept();
}
