// CBusyCursor: made with a window, it shows the wait cursor and captures the mouse for that
// window until it ends, then restores the cursor and releases the capture. Made without a
// window it does nothing. Dialogs hold one for the length of a step that takes a while.
#pragma once

#include <QPointer>
#include <QWidget>

class CBusyCursor {
 public:
  explicit CBusyCursor(QWidget* window);
  ~CBusyCursor();
  CBusyCursor(const CBusyCursor&) = delete;
  CBusyCursor& operator=(const CBusyCursor&) = delete;

  // True while a busy cursor made with a window is alive (for tests).
  static bool Active();

 private:
  QPointer<QWidget> window_;
  bool active_ = false;
};
