// CPropFilePage and its up-down control (see prop_file_page.h).
#include "prop_file_page.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/help.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// Shows one file's name, source, date, time and hidden flag, and lets the user change all but the
// first two. LoadFindData copies a find record into the m_ values, OnInitDialog puts them into the
// fields, and SaveFindData writes time and flag back into a record. The date and time fields are
// read-only and are stepped by two CUpDownCtrl objects, one for each row. AttachSpin moves a row's
// control to the field that has the focus, so the control's buddy and range change as the user
// moves about.
constexpr unsigned kTemplateId = 192;  // the file page's template (help context)
constexpr uint8_t kHiddenBit = 0x01;   // the ISO 9660 existence bit: hidden from directory listings

// Day range by the month field's value; false when the month is out of 1..12.
bool DayRange(int month, int& upper) {
  switch (month) {
    case 2:
      // The year isn't looked at, so 29 is offered in any year; in a common year mktime turns 29
      // February into 1 March when the record is saved.
      upper = 29;
      return true;
    case 4:
    case 6:
    case 9:
    case 11:
      upper = 30;
      return true;
    default:
      // upper is left untouched here, so the caller must test the result.
      if (month < 1 || month > 12) return false;
      upper = 31;
      return true;
  }
}
}  // namespace

CUpDownCtrl::CUpDownCtrl(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_ = new QToolButton;
  up_->setArrowType(Qt::UpArrow);
  up_->setObjectName(QStringLiteral("up"));
  down_ = new QToolButton;
  down_->setArrowType(Qt::DownArrow);
  down_->setObjectName(QStringLiteral("down"));
  for (QToolButton* b : {up_, down_}) {
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);  // the buddy keeps the focus, as with the old control
    b->setFixedSize(16, 11);
    layout->addWidget(b);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDownCtrl::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
}

// Steps wrap round at both ends: in 0..59, 59 goes up to 0 and 0 goes down to 59. A value already
// outside the range is pulled in: with 1..30, a day of 31 goes up to 1 and down to 30.
void CUpDownCtrl::Step(int delta) {
  if (buddy_ == nullptr) return;
  int value = buddy_->text().toInt() + delta;
  if (value > upper_) value = lower_;
  if (value < lower_) value = upper_;
  buddy_->setText(QString::number(value));
}

CPropFilePage::CPropFilePage(QWidget* parent)
    : CPropPage(IDS_PAGE_GENERAL, kHelpResourceBase + kTemplateId, parent) {
  setObjectName(QStringLiteral("fileProperties"));
  auto* grid = new QGridLayout(this);
  nameEdit_ = new QLineEdit;
  nameEdit_->setObjectName(QStringLiteral("name"));
  nameEdit_->setReadOnly(true);
  grid->addWidget(new QLabel(Text(IDS_FILE_NAME_LABEL)), 0, 0);
  grid->addWidget(nameEdit_, 0, 1, 1, 2);

  // The order must match Field, which indexes fields_ elsewhere.
  const char* names[kFieldCount] = {"month", "day", "year", "hour", "minute", "second"};
  for (int i = 0; i < kFieldCount; ++i) {
    fields_[i] = new QLineEdit;
    fields_[i]->setObjectName(QString::fromLatin1(names[i]));
    fields_[i]->setReadOnly(true);  // changed through the up-down control only
    fields_[i]->setAlignment(Qt::AlignRight);
    fields_[i]->setFixedWidth(fields_[i]->fontMetrics().horizontalAdvance(
                                  i == kYear ? QStringLiteral("00000") : QStringLiteral("000")) +
                              12);
    // Focus and key events reach the page's eventFilter through this; without it the up-down
    // controls would stay on month and hour.
    fields_[i]->installEventFilter(this);
  }
  dateSpin_ = new CUpDownCtrl;
  dateSpin_->setObjectName(QStringLiteral("dateSpin"));
  timeSpin_ = new CUpDownCtrl;
  timeSpin_->setObjectName(QStringLiteral("timeSpin"));
  // Takes three neighbouring fields starting at first, so month, day and year must stay together
  // in Field, and so must hour, minute and second.
  auto row = [this](int first, const QString& separator, CUpDownCtrl* spin, int hint) {
    auto* box = new QHBoxLayout;
    box->setSpacing(3);
    for (int i = first; i < first + 3; ++i) {
      box->addWidget(fields_[i]);
      if (i < first + 2) box->addWidget(new QLabel(separator));
    }
    box->addWidget(spin);
    box->addSpacing(8);
    box->addWidget(new QLabel(Text(hint)));
    box->addStretch(1);
    return box;
  };
  grid->addWidget(new QLabel(Text(IDS_DATE_LABEL)), 1, 0);
  grid->addLayout(row(kMonth, QStringLiteral("/"), dateSpin_, IDS_DATE_HINT), 1, 1, 1, 2);
  grid->addWidget(new QLabel(Text(IDS_TIME_LABEL)), 2, 0);
  grid->addLayout(row(kHour, QStringLiteral(":"), timeSpin_, IDS_TIME_HINT), 2, 1, 1, 2);
  hidden_ = new QCheckBox(Text(IDS_HIDDEN));
  hidden_->setObjectName(QStringLiteral("hidden"));
  grid->addWidget(hidden_, 3, 1);
  sourceEdit_ = new QLineEdit;
  sourceEdit_->setObjectName(QStringLiteral("source"));
  sourceEdit_->setReadOnly(true);
  grid->addWidget(new QLabel(Text(IDS_SOURCE_LABEL)), 4, 0);
  grid->addWidget(sourceEdit_, 4, 1, 1, 2);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(5, 1);
  // Keeps m_hidden current by itself, which is why ReadBack covers just the date and time.
  connect(hidden_, &QCheckBox::toggled, this, [this](bool on) { m_hidden = on; });
}

void CPropFilePage::LoadFindData(const _vfsfinddata_t& data) {
  const char* name = data.lpszName;  // copies: the record is packed
  m_name = name != nullptr ? QString::fromLocal8Bit(name) : QString();
  // Unlike localtime, localtime_r is not required to set up the time zone, so it is done here
  // first.
  tzset();
  const std::time_t when = data.tmTime;
  std::tm local{};
  // If the conversion fails, m_time keeps its earlier value.
  if (localtime_r(&when, &local) != nullptr) m_time = local;
  m_hidden = (data.bFlags & kHiddenBit) != 0;
  const char* source = data.lpszSource;
  m_source = source != nullptr ? QString::fromLocal8Bit(source) : QString();
}

void CPropFilePage::OnInitDialog() {
  nameEdit_->setText(m_name);
  sourceEdit_->setText(m_source);
  sourceEdit_->setCursorPosition(0);
  // The tm structure counts months from 0 and years from 1900, so a tm_mon of 1 and a tm_year of
  // 124 show as 2 and 2024. ReadBack reverses both offsets.
  fields_[kMonth]->setText(QString::number(m_time.tm_mon + 1));
  fields_[kDay]->setText(QString::number(m_time.tm_mday));
  fields_[kYear]->setText(QString::number(m_time.tm_year + 1900));  // no thousands separator
  fields_[kHour]->setText(QString::number(m_time.tm_hour));
  fields_[kMinute]->setText(QString::number(m_time.tm_min));
  fields_[kSecond]->setText(QString::number(m_time.tm_sec));
  hidden_->setChecked(m_hidden);
  // Gives each control a buddy and range from the start, so its buttons work before any field has
  // had the focus.
  AttachSpin(kMonth);
  AttachSpin(kHour);
}

// Relies on the date fields coming before the time fields in Field: those up to kYear use the date
// control, the rest the time control.
void CPropFilePage::AttachSpin(Field field) {
  CUpDownCtrl* spin = field <= kYear ? dateSpin_ : timeSpin_;
  spin->SetBuddy(fields_[field]);
  switch (field) {
    case kMonth:
      spin->SetRange(1, 12);
      break;
    case kDay: {
      int upper = 31;
      // The range is worked out from the month at the moment the day field is attached. Changing
      // the month later leaves the day's text as it is, so April can still show 31 until the day
      // is stepped.
      if (DayRange(fields_[kMonth]->text().toInt(), upper)) spin->SetRange(1, upper);
      break;
    }
    case kYear:
      // The time is stored in 32 signed bits, which run out in January 2038; 2037 is the last full
      // year that fits.
      spin->SetRange(1980, 2037);
      break;
    case kHour:
      spin->SetRange(0, 23);
      break;
    case kMinute:
    case kSecond:
      spin->SetRange(0, 59);
      break;
    default:
      break;
  }
}

bool CPropFilePage::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < kFieldCount; ++i) {
    if (watched != fields_[i]) continue;
    // The event is passed on after this, so the field still handles its focus as usual.
    if (event->type() == QEvent::FocusIn) AttachSpin(static_cast<Field>(i));
    // The arrow keys work the row's up-down control, as they did on the old one.
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // Attaching again makes sure that the step hits this field with its current range.
        AttachSpin(static_cast<Field>(i));
        (i <= kYear ? dateSpin_ : timeSpin_)->Step(key == Qt::Key_Up ? 1 : -1);
        // Marks the key as used, so the field and the sheet don't act on it as well.
        return true;
      }
    }
  }
  return CPropPage::eventFilter(watched, event);
}

// Just these six members are replaced; the rest of m_time stays as LoadFindData left it.
void CPropFilePage::ReadBack() {
  m_time.tm_mon = fields_[kMonth]->text().toInt() - 1;
  m_time.tm_mday = fields_[kDay]->text().toInt();
  m_time.tm_year = fields_[kYear]->text().toInt() - 1900;
  m_time.tm_hour = fields_[kHour]->text().toInt();
  m_time.tm_min = fields_[kMinute]->text().toInt();
  m_time.tm_sec = fields_[kSecond]->text().toInt();
}

void CPropFilePage::SaveFindData(_vfsfinddata_t& data) {
  ReadBack();
  // mktime normalises combinations such as 31 February into the following month.
  std::tm local = m_time;
  // mktime rewrites the structure it is given, so it works on the copy and m_time goes on matching
  // the fields.
  data.tmTime = static_cast<int32_t>(std::mktime(&local));
  // Changes the hidden bit alone: flags of 0x06 become 0x07 when the box is checked, and 0x07
  // becomes 0x06 when it isn't.
  data.bFlags = static_cast<uint8_t>((data.bFlags & ~kHiddenBit) | (m_hidden ? kHiddenBit : 0));
}
