// CVDDatePage (see vd_date_page.h).
#include "vd_date_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cstring>
#include <ctime>

#include "app/help.h"
#include "dwjobs/volume_fields.h"
#include "pages/vd_name_page_field.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

// Each of the four volume dates is handled as two strings of eight digits, one for the date and
// one for the time. LoadVolDesc cuts them out of the descriptor and proposes the present moment
// for unset halves, and SaveVolDesc passes each pair on to be written. Between the two, a
// CVDFieldSet links the edits to m_date and m_time by address, so those arrays are the page's real
// state.
constexpr unsigned kTemplateId = 194;  // the dates page's template (help context)
constexpr int kHalf = 8;               // digits of a date or a time half
constexpr int kFieldWidth = 17;        // 16 digits and the offset from Greenwich

// The order of this array must match the page's Row enum, because the row number is the index;
// there is no range check.
char* DateField(tagIsoVolumeDescriptor& d, int row) {
  char* fields[] = {d.szCreationDate, d.szModificationDate, d.szExpirationDate, d.szEffectiveDate};
  return fields[row];
}

// The descriptor dates are written with offset 0 from Greenwich, so the proposal is UTC: local
// time there would be read back off by the user's offset.
QString Now(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // The _r form fills the caller's struct instead of a shared static one.
  gmtime_r(&now, &utc);
  char text[32] = {};
  std::strftime(text, sizeof text, format, &utc);
  return QString::fromLatin1(text);
}

}  // namespace

CVDDatePage::CVDDatePage(QWidget* parent)
    : CPropPage(IDS_PAGE_DATE_TIME, kHelpResourceBase + kTemplateId, parent) {
  setObjectName(QStringLiteral("datesPage"));
  check_ = new CVDFieldSet(this);
  auto* grid = new QGridLayout(this);
  QFont fixed(QStringLiteral("monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  auto heading = [&](int text) {
    auto* label = new QLabel(RawText(text));
    label->setFont(fixed);
    return label;
  };
  grid->addWidget(heading(IDS_DATE_HEADING), 0, 1);
  grid->addWidget(heading(IDS_TIME_HEADING), 0, 2);
  const int labels[kRowCount] = {IDS_CREATION, IDS_MODIFICATION, IDS_EXPIRY, IDS_EFFECTIVE};
  const char* names[kRowCount] = {"creation", "modification", "expiry", "effective"};
  for (int row = 0; row < kRowCount; ++row) {
    auto* label = new QLabel(Text(labels[row]));
    grid->addWidget(label, row + 1, 0);
    dateEdits_[row] = new QLineEdit;
    // The object names are built from the row's word: row 0 gives "creationDate" and
    // "creationTime".
    dateEdits_[row]->setObjectName(QStringLiteral("%1Date").arg(QLatin1String(names[row])));
    timeEdits_[row] = new QLineEdit;
    timeEdits_[row]->setObjectName(QStringLiteral("%1Time").arg(QLatin1String(names[row])));
    for (QLineEdit* edit : {dateEdits_[row], timeEdits_[row]}) {
      edit->setFont(fixed);
      // Nine zeros plus 14 pixels leave room for the eight digits and a little more.
      edit->setFixedWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("000000000")) + 14);
    }
    // The set receives the address of the array element, so m_date and m_time must stay in place
    // while it is in use.
    check_->Add(dateEdits_[row], &m_date[row], kHalf, dwjobs::kDigits, IDS_DIGITS_ONLY, false);
    check_->Add(timeEdits_[row], &m_time[row], kHalf, dwjobs::kDigits, IDS_DIGITS_ONLY, false);
    label->setBuddy(dateEdits_[row]);
    grid->addWidget(dateEdits_[row], row + 1, 1);
    grid->addWidget(timeEdits_[row], row + 1, 2);
  }
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(kRowCount + 1, 1);
}

void CVDDatePage::LoadVolDesc(const tagIsoVolumeDescriptor& desc) {
  // DateField returns a writable pointer because saving uses it too; here the descriptor is just
  // read.
  auto& d = const_cast<tagIsoVolumeDescriptor&>(desc);
  for (int row = 0; row < kRowCount; ++row) {
    const char* field = DateField(d, row);
    // The explicit length matters: the date half is followed directly by the time half, with no
    // terminator between them. "2024013112304500" splits into "20240131" and "12304500".
    const QString date = QString::fromLatin1(field, kHalf);
    const QString time = QString::fromLatin1(field + kHalf, kHalf);
    // All zero digits: the date is not specified; today and now are offered.
    m_date[row] = date == QLatin1String("00000000") ? Now("%Y%m%d") : date;
    // The format repeats the seconds to reach eight digits: 14:05:09 gives "14050909".
    m_time[row] = time == QLatin1String("00000000") ? Now("%H%M%S%S") : time;
  }
}

void CVDDatePage::OnInitDialog() { check_->Refresh(); }

void CVDDatePage::SaveVolDesc(tagIsoVolumeDescriptor& desc) {
  for (int row = 0; row < kRowCount; ++row) {
    // Proposed values are saved like typed ones, so OK without an edit gives an unset date the
    // time of loading.
    dwjobs::WriteVolumeDate(DateField(desc, row), m_date[row].toLatin1().toStdString(),
                            m_time[row].toLatin1().toStdString());
  }
}
