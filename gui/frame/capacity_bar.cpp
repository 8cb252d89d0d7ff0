// CCapacityBar (see capacity_bar.h).
#include "capacity_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "dwjobs/disc_jobs.h"
#include "res/own_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

constexpr int kBlocksPerSecond = 75;
// Being a double, it makes Megabytes multiply in floating point; in 32-bit integers the product
// would overflow from 2,097,152 blocks on.
constexpr double kBlockBytes = 2048.0;
constexpr int kBarHeight = 18;

// "12:34" for a count of blocks at 75 a second.
QString Minutes(std::uint32_t blocks) {
  // A part second is dropped: 56,600 blocks are 754.67 seconds, counted as 754 and shown as 12:34.
  const std::uint32_t seconds = blocks / kBlocksPerSecond;
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Rounds down to whole megabytes of 1024 * 1024 bytes, so 512 blocks make one: 333,000 blocks are
// 650.39 and show as 650.
QString Megabytes(std::uint32_t blocks) {
  return QString::number(static_cast<qint64>(blocks * kBlockBytes / (1024.0 * 1024.0)));
}

}  // namespace

CCapacityBar::CCapacityBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("capacityBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 2, 4, 2);
  layout->addStretch(1);  // the bar is painted over the room left of the target text
  target_ = new QLabel;
  target_->setObjectName(QStringLiteral("capacityTarget"));
  layout->addWidget(target_);
  setMinimumHeight(kBarHeight + 4);
}

QSize CCapacityBar::sizeHint() const { return {400, kBarHeight + 4}; }

// A new target text can change the label's width and with it the bar's, since BarRect measures
// from the label; the repaint is therefore requested last.
void CCapacityBar::SetSpace(std::uint32_t capacity, std::uint32_t used) {
  capacity_ = capacity;
  used_ = used;
  target_->setText(TargetText());
  setToolTip(Text(IDS_CAPACITY_TIP, QString::number(used), QString::number(capacity)));
  update();
}

QString CCapacityBar::UsedText() const {
  return Text(IDS_CAPACITY_USED).arg(Minutes(used_), Megabytes(used_));
}

QString CCapacityBar::RestText() const {
  // The values are unsigned, so the comparison picks the order of subtraction that can't wrap
  // around. A layout that fits exactly counts as free, with 0:00 left.
  if (used_ > capacity_)
    return Text(IDS_CAPACITY_OVER).arg(Minutes(used_ - capacity_), Megabytes(used_ - capacity_));
  return Text(IDS_CAPACITY_FREE).arg(Minutes(capacity_ - used_), Megabytes(capacity_ - used_));
}

QString CCapacityBar::TargetText() const {
  // Zero stands for no standard size. Only an exact match names a disc; a capacity one block off
  // is shown as measured.
  int minutes = 0;
  if (capacity_ == dwjobs::k63MinuteBlocks) minutes = 63;
  if (capacity_ == dwjobs::k74MinuteBlocks) minutes = 74;
  if (capacity_ == dwjobs::k80MinuteBlocks) minutes = 80;
  if (minutes != 0)
    return Text(IDS_CAPACITY_TARGET).arg(QString::number(minutes), Megabytes(capacity_));
  return Text(IDS_CAPACITY_MEASURED).arg(Minutes(capacity_), Megabytes(capacity_));
}

QRect CCapacityBar::BarRect() const {
  // Leaves 6 pixels before the label and 4 at the left edge; a widget too narrow for both gives
  // width 0, not a negative one.
  const int right = target_->geometry().left() - 6;
  return {4, (height() - kBarHeight) / 2, std::max(0, right - 4), kBarHeight};
}

void CCapacityBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect bar = BarRect();
  // The outline takes one pixel on each side, so at this width there is no inside to fill.
  if (bar.width() <= 2) return;
  // The scale reaches the target, or the layout when it is bigger.
  const double scale = std::max<double>({1.0, double(capacity_), double(used_)});
  const int inner = bar.width() - 2;
  // The blue part stops at the capacity and the red part goes on from there. With 400 pixels
  // inside, a capacity of 300,000 and 400,000 used, the scale is 400,000: blue covers 300 pixels
  // and red the last 100. The scale is at least 1, so an empty state doesn't divide by zero.
  const int usedEnd = static_cast<int>(inner * std::min(used_, capacity_) / scale);
  const int targetEnd = static_cast<int>(inner * capacity_ / scale);
  const int overEnd = static_cast<int>(inner * used_ / scale);
  const QPalette& pal = palette();
  painter.fillRect(bar, pal.base());
  const QRect in = bar.adjusted(1, 1, -1, -1);
  painter.fillRect(QRect(in.left(), in.top(), usedEnd, in.height()), QColor(70, 130, 200));
  if (used_ > capacity_)
    painter.fillRect(QRect(in.left() + targetEnd, in.top(), overEnd - targetEnd, in.height()),
                     QColor(210, 50, 40));
  painter.setPen(pal.color(QPalette::Mid));
  // With a one-pixel pen drawRect reaches one pixel beyond the given width and height, so the
  // rectangle is shrunk to keep the outline within the bar.
  painter.drawRect(bar.adjusted(0, 0, -1, -1));
  // Both figures on the bar, from its left end.
  painter.setPen(pal.color(QPalette::Text));
  const QString text = UsedText() + QStringLiteral("  \u2013  ") + RestText();
  // Drawn last so that the figures lie on top of the coloured parts.
  painter.drawText(in.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}
