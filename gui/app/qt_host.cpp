// Qt implementations of the host layer's interfaces (see qt_host.h).
#include "qt_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

#include "app/modal_host.h"
#include "app/work_input.h"
#include "dialogs/engine_dialogs.h"
#include "res/own_strings.h"
#include "res/string_table.h"

namespace dwgui {

// Connects the engine's abstract windows, controls and message pump to Qt. Engine text arrives as
// UTF-8 std::string, is converted to QString and is put into widgets held by QPointer, so a
// control whose widget has gone does nothing. Progress and text changes are painted at once and
// then pass through PumpWorkEvents, which keeps the window alive while the engine holds the
// thread. InstallQtHost has to run before the engine can reach the host object and the shared
// pump.
int QtUiHost::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return ShowMessage(QString::fromStdString(text), QString::fromStdString(caption), style);
}

int QtUiHost::ShowEngineDialog(dwhost::EngineDialog& dialog) { return RunEngineDialog(dialog); }

void QtUiHost::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void QtUiHost::EndWaitCursor() {
  // Override cursors form a stack, so each end removes one level. The check makes an end without a
  // matching begin harmless.
  if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}
void QtUiHost::Beep() { QApplication::beep(); }

bool QtMessagePump::PumpPending() {
  // Events are delivered before the flag is read, so a quit requested by one of them is reported
  // by this same call. The flag then stays set until ClearQuit.
  PumpWorkEvents();
  return !quit_;
}

QtProgressCtrl::QtProgressCtrl(QProgressBar* bar, QLabel* figures) : bar_(bar), figures_(figures) {
  if (bar_) bar_->setRange(Lower(), Upper());
}

void QtProgressCtrl::SetWorkBlocks(std::uint64_t blocks, unsigned blockBytes) {
  // A block size of 0 becomes 2048. It is stored first because the product below and the speed
  // figure both use it: 300 blocks of 2048 make 614400 bytes.
  blockBytes_ = blockBytes != 0 ? blockBytes : 2048;
  SetWorkBytes(blocks * blockBytes_);
}

QString QtProgressCtrl::Figures() const {
  const dwjobs::ProgressState state = State();
  // The cast cuts off the fraction, so 0.429 shows as 42% and 100% appears only when the work is
  // complete.
  QStringList figures{QStringLiteral("%1%").arg(static_cast<int>(state.fraction * 100.0))};
  if (state.bytesPerSecond > 0.0) {
    figures << QString::fromStdString(dwjobs::SpeedText(state.bytesPerSecond, blockBytes_))
            << QString::fromStdString(dwjobs::RateText(state.bytesPerSecond));
  }
  // Zero seconds left is still shown; a negative value means no estimate and leaves the part out.
  if (state.secondsLeft >= 0.0)
    figures << Text(IDS_PROGRESS_LEFT,
                    QString::fromStdString(dwjobs::DurationText(state.secondsLeft)));
  return figures.join(QStringLiteral("  "));
}

void QtProgressCtrl::Changed() {
  if (!bar_) return;
  // A range given upside down shows as empty, as the old control did.
  bar_->setRange(Lower(), std::max(Lower(), Upper()));
  // The value is set after the range because QProgressBar ignores a value outside its current
  // range.
  bar_->setValue(GetPos());
  const QString figures = Figures();
  if (figures_) {
    figures_->setText(figures);
    figures_->repaint();
  } else {
    // The format's placeholders are %p, %v and %m: the figures' "%" is always followed by a
    // blank or nothing, so they show as they are.
    bar_->setFormat(figures);
    bar_->setTextVisible(true);
  }
  bar_->setToolTip(figures);
  bar_->repaint();
  // Pumping comes last because a delivered event may destroy the bar, and nothing after this
  // touches it.
  PumpWorkEvents();
}

QtEdit::QtEdit(QWidget* edit) : edit_(edit) {}

void QtEdit::SetWindowText(const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (auto* line = qobject_cast<QLineEdit*>(edit_.data())) {
    line->setText(value);
    line->setCursorPosition(0);  // a long text shows from its start
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit_.data())) {
    plain->setPlainText(value);
  } else {
    // The field is gone or is of another kind, so there is nothing to repaint and no events are
    // pumped.
    return;
  }
  edit_->repaint();
  PumpWorkEvents();
}

std::string QtEdit::GetWindowText() const {
  if (auto* line = qobject_cast<QLineEdit*>(edit_.data())) return line->text().toStdString();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(edit_.data()))
    return plain->toPlainText().toStdString();
  return {};
}

// Follows the edit control convention: a negative start clears the selection, and a negative end
// means the end of the text, so (0, -1) selects everything.
void QtEdit::SetSel(int start, int end) {
  if (auto* line = qobject_cast<QLineEdit*>(edit_.data())) {
    if (start < 0) {
      line->deselect();
    } else {
      const int stop = end < 0 ? line->text().size() : end;
      // QLineEdit takes a length, not an end: (3, -1) on ten characters selects 7 from position 3.
      // An end before the start gives length 0.
      line->setSelection(start, std::max(0, stop - start));
    }
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit_.data())) {
    QTextCursor cursor = plain->textCursor();
    if (start < 0) {
      cursor.clearSelection();
    } else {
      const int length = plain->toPlainText().size();
      // The first call moves both anchor and position, the second only the position. Both are
      // clamped because QTextCursor refuses a position outside the document: (2, 9) on five
      // characters selects 2 to 5.
      cursor.setPosition(std::min(start, length));
      cursor.setPosition(end < 0 ? length : std::min(end, length), QTextCursor::KeepAnchor);
    }
    plain->setTextCursor(cursor);
  }
}

void QtEdit::ReplaceSel(const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (auto* line = qobject_cast<QLineEdit*>(edit_.data())) {
    // Inserting replaces the selection, or adds at the cursor when nothing is selected, so SetSel
    // decides where the text goes.
    line->insert(value);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit_.data())) {
    plain->insertPlainText(value);
  } else {
    return;
  }
  edit_->repaint();
  PumpWorkEvents();
}

QtWindow::QtWindow(Handler handler)
    : handler_(std::move(handler)), handle_(dwhost::MakeWindowHandle(this)) {}

QtWindow::~QtWindow() { dwhost::ReleaseWindowHandle(handle_); }

std::intptr_t QtWindow::OnMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  // Without a handler a message is answered with 0.
  return handler_ ? handler_(msg, wparam, lparam) : 0;
}

void QtWindow::SetWaitCursor(bool wait) {
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (QApplication::overrideCursor() != nullptr) {
    QApplication::restoreOverrideCursor();
  }
}

QtMessagePump& Pump() {
  static QtMessagePump pump;
  return pump;
}

void InstallQtHost() {
  // Static objects outlive every engine call, as the host layer is handed their addresses. A
  // second call installs the same two objects again.
  static QtUiHost host;
  dwhost::InstallUiHost(&host);
  dwhost::InstallMessagePump(&Pump());
}

}  // namespace dwgui
