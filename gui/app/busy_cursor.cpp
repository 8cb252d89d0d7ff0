// CBusyCursor (see busy_cursor.h).
#include "busy_cursor.h"

#include <QApplication>

namespace {
int gActive = 0;
}

CBusyCursor::CBusyCursor(QWidget* window) : window_(window) {
  if (window == nullptr) return;
  active_ = true;
  ++gActive;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The capture keeps clicks from reaching other windows while the step runs; a window that is
  // not on screen cannot take it.
  if (window->isVisible()) window->grabMouse(Qt::WaitCursor);
}

CBusyCursor::~CBusyCursor() {
  if (!active_) return;
  --gActive;
  if (window_ && QWidget::mouseGrabber() == window_.data()) window_->releaseMouse();
  QApplication::restoreOverrideCursor();
}

bool CBusyCursor::Active() { return gActive > 0; }
