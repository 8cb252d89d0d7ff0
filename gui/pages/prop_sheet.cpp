// CPropSheet (see prop_sheet.h).
#include "prop_sheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <dwhost/ui.h>

#include "app/help.h"
#include "app/modal_host.h"
#include "res/string_table.h"

using namespace dwgui;

// The sheet holds its pages both as tabs and in pages_, the list it walks for its own calls. All
// pages must be added before DoModal, which lets each fill its controls and then runs the dialog.
// OK asks the pages in order whether the sheet may close, while Cancel closes it without asking.
// No values are copied back here: the caller reads them from the pages once DoModal returns IDOK.
CPropPage::CPropPage(int titleId, unsigned helpId, QWidget* parent)
    : QWidget(parent), titleId_(titleId), helpId_(helpId) {}

QString CPropPage::Title() const { return Text(titleId_); }

CPropSheet::CPropSheet(int captionId, QWidget* parent, int selectPage)
    : QDialog(parent), selectPage_(selectPage) {
  setObjectName(QStringLiteral("propSheet"));
  setWindowTitle(Text(captionId));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget;
  layout->addWidget(tabs_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // The four buttons of the sheet, with the program's own captions.
  ok_ = new QPushButton(Text(IDS_BTN_OK));
  ok_->setObjectName(QStringLiteral("ok"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(Text(IDS_BTN_CANCEL));
  cancel_->setObjectName(QStringLiteral("cancel"));
  apply_ = new QPushButton(Text(IDS_BTN_APPLY));
  apply_->setObjectName(QStringLiteral("apply"));
  apply_->setEnabled(false);  // no page of this program applies changes before OK
  help_ = new QPushButton(Text(IDS_BTN_HELP));
  help_->setObjectName(QStringLiteral("help"));
  for (QPushButton* b : {ok_, cancel_, apply_, help_}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &CPropSheet::PressOk);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_, &QPushButton::clicked, this, [this] {
    auto* page = qobject_cast<CPropPage*>(tabs_->currentWidget());
    if (page != nullptr) ShowContextHelp(page->HelpId());
  });
}

void CPropSheet::AddPage(CPropPage* page) {
  // The tab widget becomes the page's owner; pages_ just borrows the pointer.
  pages_.append(page);
  tabs_->addTab(page, page->Title());
}

void CPropSheet::PressOk() {
  for (CPropPage* page : pages_) {
    // The first page that refuses is brought to the front, and later pages are not asked until OK
    // is pressed again.
    if (!page->OnKillActive()) {
      tabs_->setCurrentWidget(page);
      return;
    }
  }
  accept();
}

int CPropSheet::DoModal() {
  for (CPropPage* page : pages_) page->OnInitDialog();
  // An index outside the tabs is ignored: 2 with two pages leaves the first tab selected.
  if (selectPage_ >= 0 && selectPage_ < tabs_->count()) tabs_->setCurrentIndex(selectPage_);
  return RunModal(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}
