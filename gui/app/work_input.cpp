// The input filter of long work (see work_input.h).
#include "work_input.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace dwgui {
namespace {

// Delivers Qt events in the middle of long work while dropping user input that could start
// something else. PumpWorkEvents puts an application-wide filter in place for the length of one
// processEvents call. The filter asks IsLive about each input event, and IsLive reads the dynamic
// properties set by the two Mark functions, so controls have to be marked before the work pumps.
constexpr char kLiveProperty[] = "dwLiveDuringWork";

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

constexpr char kEscapeLiveProperty[] = "dwEscapeLiveDuringWork";

bool IsLive(QWidget* target, QEvent* event) {
  // Climbing through the parents makes a mark on a container count for everything inside it.
  for (QWidget* widget = target; widget != nullptr; widget = widget->parentWidget()) {
    if (widget->property(kLiveProperty).toBool()) return true;
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
      event->type() != QEvent::ShortcutOverride)
    return false;
  // The cast is valid because only the three key event types get this far. The Escape mark is
  // looked up on the top-level window, not on the focused widget.
  return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
         target->window()->property(kEscapeLiveProperty).toBool();
}

class WorkInputFilter : public QObject {
 public:
  bool eventFilter(QObject* target, QEvent* event) override {
    // Input reaches a window first and is then passed to its widget: the widget decides.
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr || !IsUserInput(event->type())) return false;
    // Returning true makes Qt drop the event.
    return !IsLive(widget, event);
  }
};

}  // namespace

void PumpWorkEvents() {
  static WorkInputFilter filter;
  static int depth = 0;
  if (QCoreApplication::instance() == nullptr) return;
  // Pumping can nest when a delivered event pumps again. Only the outermost call installs and
  // removes the filter: an inner call takes depth from 1 to 2 and back, so the filter stays for
  // the rest of the outer one.
  if (depth++ == 0) QCoreApplication::instance()->installEventFilter(&filter);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (--depth == 0) QCoreApplication::instance()->removeEventFilter(&filter);
}

void MarkLiveDuringWork(QWidget* control) {
  if (control != nullptr) control->setProperty(kLiveProperty, true);
}

void MarkEscapeLiveDuringWork(QWidget* window) {
  if (window != nullptr) window->setProperty(kEscapeLiveProperty, true);
}

}  // namespace dwgui
