// The Create CD Image dialogs (see create_image_dlg.h).
#include "create_image_dlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <dwhost/platform.h>

#include "app/help.h"
#include "app/modal_host.h"
#include "dialogs/dialog_parts.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Asks what kind of disc image to create and, for a CD-ROM, how to work and which naming to use.
// PressOk of the first dialog turns the selected row into a disc mode and, for a CD-ROM, runs the
// second dialog on top of itself. The second dialog's answers are copied into the first, so a
// caller needs to read only the first one after it is accepted.
constexpr int kCreateImageTemplate = 152;
// The template numbers serve only to find the help topic: AddButtons adds them to
// kHelpResourceBase.
constexpr int kFileCreateTemplate = 172;

// OK, Cancel and Help at the right; Help shows the dialog template's context help.
ButtonColumn AddButtons(QDialog& dialog, QBoxLayout& row, int helpTemplate) {
  // OK is left unconnected, since one dialog sends it to PressOk and the other straight to accept.
  const ButtonColumn buttons = AddButtonColumn(dialog, row, true);
  QObject::connect(buttons.help, &QPushButton::clicked, &dialog,
                   [helpTemplate] { ShowContextHelp(kHelpResourceBase + helpTemplate); });
  return buttons;
}

}  // namespace

CCreateImageDlg::CCreateImageDlg(int platform, QWidget* parent)
    : QDialog(parent), platform_(platform) {
  setObjectName(QStringLiteral("createImageDialog"));
  setWindowTitle(Text(IDS_CREATE_IMAGE_CAPTION));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(Text(IDS_DISC_TYPE_PROMPT)));
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("discList"));
  // The row order is a contract with the switch in PressOk, which goes by row number.
  for (int id : {IDS_DISC_AUDIO, IDS_DISC_CDROM, IDS_DISC_MIXED, IDS_DISC_XA})
    list_->addItem(Text(id));
  // Row 1, the CD-ROM, is the preset and matches the default case in PressOk.
  list_->setCurrentRow(1);
  list_->setMinimumWidth(220);
  list_->setSpacing(2);
  // Sized to show the four rows without scrolling; the 4 is the spacing of 2 above and below a
  // row. A row hint of 17 and a frame of 1 give 21 * 4 + 2 + 6 = 92 pixels.
  list_->setFixedHeight((list_->sizeHintForRow(0) + 4) * 4 + 2 * list_->frameWidth() + 6);
  left->addWidget(list_);
  left->addStretch(1);
  layout->addLayout(left, 1);
  // OK goes through PressOk so the follow-up dialog can run first.
  connect(AddButtons(*this, *layout, kCreateImageTemplate).ok, &QPushButton::clicked, this,
          &CCreateImageDlg::PressOk);
  // A double click on a row counts as choosing it and pressing OK.
  connect(list_, &QListWidget::itemDoubleClicked, this, &CCreateImageDlg::PressOk);
}

void CCreateImageDlg::PressOk() {
  switch (list_->currentRow()) {
    case 0:
      mode_ = DM_AUDIO;
      break;
    case 2:
      mode_ = DM_MIXED;
      break;
    case 3:
      mode_ = DM_XA;
      break;
    default:
      mode_ = DM_CDROM;
      break;  // row 1, or no selection
  }
  // Only the CD-ROM path can set this to 1, so it is cleared first for the other modes.
  withTree_ = 0;
  if (mode_ == DM_CDROM) {
    CFileCreateImageDlg files(platform_, this);
    if (RunModal(files) != QDialog::Accepted) {
      reject();  // its Cancel cancels this dialog too
      return;
    }
    // Work choice 1, the index file, asks for a tree track; choice 2, the image files, leaves it
    // out.
    withTree_ = files.WorkChoice() == 1 ? 1 : 0;
    naming_ = files.NamingChoice();
  }
  accept();
}

// Presets the index file and, by platform, the naming: Joliet on Windows 95, ISO 9660 on any
// other.
CFileCreateImageDlg::CFileCreateImageDlg(int platform, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fileCreateImageDialog"));
  setWindowTitle(Text(IDS_FILE_CREATE_CAPTION));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  indexFile_ = new QRadioButton(Text(IDS_CREATE_INDEX_FILE));
  indexFile_->setObjectName(QStringLiteral("indexFile"));
  isoFiles_ = new QRadioButton(Text(IDS_WORK_WITH_ISO));
  isoFiles_->setObjectName(QStringLiteral("isoFiles"));
  left->addWidget(indexFile_);
  auto* naming = new QGroupBox(Text(IDS_NAMING_GROUP));
  auto* namingLayout = new QVBoxLayout(naming);
  joliet_ = new QRadioButton(Text(IDS_JOLIET_NAMING));
  joliet_->setObjectName(QStringLiteral("joliet"));
  iso9660_ = new QRadioButton(Text(IDS_ISO_NAMING));
  iso9660_->setObjectName(QStringLiteral("iso9660"));
  namingLayout->addWidget(joliet_);
  namingLayout->addWidget(iso9660_);
  auto* indent = new QHBoxLayout;
  indent->addSpacing(20);
  indent->addWidget(naming);
  left->addLayout(indent);
  left->addWidget(isoFiles_);
  left->addStretch(1);
  layout->addLayout(left, 1);
  connect(AddButtons(*this, *layout, kFileCreateTemplate).ok, &QPushButton::clicked, this,
          &QDialog::accept);

  // The two groups of radio buttons are independent.
  auto* work = new QButtonGroup(this);
  work->addButton(indexFile_);
  work->addButton(isoFiles_);
  indexFile_->setChecked(true);
  (platform == dwhost::kPlatformWin95 ? joliet_ : iso9660_)->setChecked(true);
  // Naming matters only for an index file. Disabling the two buttons keeps their checked state, so
  // the earlier choice returns when the user switches back, and NamingChoice still gives 1 or 2
  // meanwhile.
  connect(isoFiles_, &QRadioButton::toggled, this, [this](bool iso) {
    joliet_->setEnabled(!iso);
    iso9660_->setEnabled(!iso);
  });
}

int CFileCreateImageDlg::WorkChoice() const { return indexFile_->isChecked() ? 1 : 2; }
int CFileCreateImageDlg::NamingChoice() const { return joliet_->isChecked() ? 1 : 2; }
