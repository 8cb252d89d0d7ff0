// CSelectCdrDlg (see select_cdr_dlg.h).
#include "select_cdr_dlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/drive_names.h"
#include "res/drive_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {
// Bounds the scan in LineFor, which therefore needs no zero byte after a full-length
// identification.
constexpr int kProductIdLength = 16;
}

// The list stays empty here, because the caller sets m_list and m_count only after construction;
// OnInitDialog fills it.
CSelectCdrDlg::CSelectCdrDlg(QWidget* parent) : CInitDialog(parent) {
  setObjectName(QStringLiteral("selectCdrDialog"));
  setWindowTitle(Text(IDS_SEL_CAPTION));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("driveList"));
  list_->setMinimumWidth(300);
  // Rows must keep the array order, since OnSelect uses the row as an index into m_list.
  list_->setSortingEnabled(false);
  layout->addWidget(list_);
  select_ = new QPushButton(Text(IDS_SEL_BUTTON));
  select_->setObjectName(QStringLiteral("select"));
  select_->setDefault(true);
  layout->addWidget(select_, 0, Qt::AlignHCenter);
  connect(select_, &QPushButton::clicked, this, &CSelectCdrDlg::OnSelect);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    list_->setCurrentItem(item);
    OnSelect();
  });
}

QString CSelectCdrDlg::LineFor(const _cdrDriveEntry_t& entry) {
  // The product identification ends at its first space or zero byte.
  int length = 0;
  while (length < kProductIdLength && entry.strProductId[length] != ' ' &&
         entry.strProductId[length] != '\0')
    ++length;
  const QString ownName = OwnDriveName(entry.dwDriveId);
  const QString product = QString::fromLatin1(entry.strProductId, length);
  // A name from OwnDriveName replaces both the maker and the product.
  const QString name = ownName.isEmpty() ? Text(IDS_MAKER) + QLatin1Char(' ') + product : ownName;
  // The id holds host, target and LUN in its top three bytes: 0x00040000 gives host 0, target 4,
  // LUN 0. The shift binds before the mask.
  return QStringLiteral("%1 : %2 %3, %4 %5, %6 %7")
      .arg(name, Text(IDS_BUS_HOST))
      .arg(entry.dwDriveId >> 24 & 0xFFu)
      .arg(Text(IDS_BUS_TARGET))
      .arg(entry.dwDriveId >> 16 & 0xFFu)
      .arg(Text(IDS_BUS_LUN))
      .arg(entry.dwDriveId >> 8 & 0xFFu);
}

void CSelectCdrDlg::OnInitDialog() {
  list_->clear();
  // A null m_list or a zero count leaves the list empty, with no line selected.
  for (int i = 0; i < m_count && m_list != nullptr; ++i) list_->addItem(LineFor(m_list[i]));
  if (list_->count() > 0) list_->setCurrentRow(0);
}

void CSelectCdrDlg::OnSelect() {
  // An empty list gives row -1. The dialog is still accepted then, with the bus position
  // unchanged, so the caller must check m_index before using it.
  const int row = list_->currentItem() != nullptr ? list_->currentRow() : -1;
  if (row >= 0 && row < m_count && m_list != nullptr) {
    const uint32_t id = m_list[row].dwDriveId;
    // Each cast keeps only the low byte: 0x01040200 gives 1, 4 and 2.
    m_host = static_cast<uint8_t>(id >> 24);
    m_target = static_cast<uint8_t>(id >> 16);
    m_lun = static_cast<uint8_t>(id >> 8);
  }
  m_index = row;
  accept();
}

void CSelectCdrDlg::showEvent(QShowEvent* event) {
  // Centred on its owner whenever it is shown.
  if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
  QDialog::showEvent(event);
}
