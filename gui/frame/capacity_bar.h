// CCapacityBar: the bar under the panes that shows how much of the target CD-R the layout
// takes: the used part, the free part, and in red the part that no longer fits, each in
// minutes and MB, beside the target size (a 63-, 74- or 80-minute disc, or measured).
#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;

class CCapacityBar : public QWidget {
  Q_OBJECT
 public:
  explicit CCapacityBar(QWidget* parent = nullptr);

  // Capacity and use in 2048-byte blocks, as zezGetSpace gives them.
  void SetSpace(std::uint32_t capacity, std::uint32_t used);
  std::uint32_t Capacity() const { return capacity_; }
  std::uint32_t Used() const { return used_; }
  // The texts shown: "12:34 min, 108 MB used", "61:26 min, 542 MB free" (or "... over") and
  // the target's "Target: 74-min CD-R, 650 MB".
  QString UsedText() const;
  QString RestText() const;
  QString TargetText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize sizeHint() const override;

 private:
  QRect BarRect() const;

  std::uint32_t capacity_ = 0;
  std::uint32_t used_ = 0;
  QLabel* target_;
};
