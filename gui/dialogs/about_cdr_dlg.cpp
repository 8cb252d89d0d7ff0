// CAboutCdrDlg (see about_cdr_dlg.h).
#include "about_cdr_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <dwdrive.h>

#include "dialogs/dialog_parts.h"
#include "res/drive_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Object names of the six value labels, for tests and screenshots.
const char* const kValueNames[6] = {"vendor",   "product",        "deviceType",
                                    "revision", "driverRevision", "configuration"};
// Runs parallel to kValueNames and values_: index i picks the label, the object name and the value
// of one row, so a reordering must touch all three and the fixed indexes in OnInitDialog.
constexpr int kLabelIds[6] = {IDS_ABT_VENDOR,   IDS_ABT_PRODUCT, IDS_ABT_DEVTYPE,
                              IDS_ABT_REVISION, IDS_ABT_DRIVER,  IDS_ABT_CONFIG};

// A fixed-width field of the unit information, copied unchanged (trailing spaces included) and
// ended after its length even when the drive sent no zero byte.
QString FixedField(const void* bytes, int length) {
  const char* text = static_cast<const char*>(bytes);
  // The length test comes first, so a field that fills its whole width without a zero byte is
  // never read past its end; with a length of 8 the scan stops at 8 at the latest.
  int end = 0;
  while (end < length && text[end] != '\0') ++end;
  return QString::fromLatin1(text, end);
}

}  // namespace

// Builds six rows of label and empty value beside the program icon; the values stay blank until
// OnInitDialog asks the drive. The bus address is only stored here, for the last row.
CAboutCdrDlg::CAboutCdrDlg(uint8_t host, uint8_t target, uint8_t lun, QWidget* parent)
    : CInitDialog(parent), host_(host), target_(target), lun_(lun) {
  setObjectName(QStringLiteral("aboutCdrDialog"));
  setWindowTitle(RawText(IDS_ABT_CAPTION));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(ProgramIconLabel(32));
  auto* grid = new QGridLayout;
  for (int i = 0; i < 6; ++i) {
    grid->addWidget(new QLabel(Text(kLabelIds[i])), i, 0);
    values_[i] = new QLabel;
    values_[i]->setObjectName(QString::fromLatin1(kValueNames[i]));
    // Lets the user copy what the drive reported.
    values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values_[i]->setMinimumWidth(170);
    grid->addWidget(values_[i], i, 1);
  }
  layout->addLayout(grid, 1);
  connect(AddButtonColumn(*this, *layout, false).ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutCdrDlg::OnInitDialog() {
  // Clearing first means a failed query leaves blanks, not the texts of an earlier run.
  for (QLabel* value : values_) value->clear();
  _cdrUnitInfo_t info{};
  if (cdrGetUnitInfo(&info) != CDR_OK) return;
  values_[0]->setText(FixedField(info.strVendorId, sizeof info.strVendorId));
  values_[1]->setText(FixedField(info.strProductId, sizeof info.strProductId));
  // Only types 4 and 5 have a text; another type appears as its plain number, so 7 shows "7".
  switch (info.bDeviceType) {
    case 4:
      values_[2]->setText(Text(IDS_DEVTYPE_WORM));
      break;
    case 5:
      values_[2]->setText(Text(IDS_DEVTYPE_CDROM));
      break;
    default:
      values_[2]->setText(QString::number(info.bDeviceType));
      break;
  }
  values_[3]->setText(FixedField(info.strRevision, sizeof info.strRevision));
  // The 14 bytes after the revision level (bytes 31 to 44 of the record).
  values_[4]->setText(FixedField(info.bVendorSpecific, 14));
  // The address comes from the constructor, not from the drive. Host 0, target 3, unit 0 gives the
  // three bus texts followed by 0, 3 and 0, separated by commas.
  values_[5]->setText(QStringLiteral("%1 %2, %3 %4, %5 %6")
                          .arg(Text(IDS_BUS_HOST))
                          .arg(host_)
                          .arg(Text(IDS_BUS_TARGET))
                          .arg(target_)
                          .arg(Text(IDS_BUS_LUN))
                          .arg(lun_));
}

// An index outside 0 to 5 gives an empty string, the same as a row that was not filled.
QString CAboutCdrDlg::Value(int index) const {
  return index >= 0 && index < 6 ? values_[index]->text() : QString();
}
