// The program's side of the host layer: message boxes and engine dialogs shown as Qt dialogs,
// progress and text controls over Qt widgets, window handles over QObjects, and the message
// pump that long engine operations call to keep the window alive.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <cstdint>
#include <functional>

#include <dwhost/controls.h>
#include <dwhost/pump.h>
#include <dwhost/ui.h>
#include <dwhost/window.h>

#include "dwjobs/progress.h"

namespace dwgui {

class QtUiHost : public dwhost::UiHost {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  int ShowEngineDialog(dwhost::EngineDialog& dialog) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void Beep() override;
};

// Processes pending Qt events; reports a quit once the main window has been closed.
class QtMessagePump : public dwhost::MessagePump {
 public:
  bool PumpPending() override;
  // Set when the main window closes while an engine operation runs.
  void RequestQuit() { quit_ = true; }
  void ClearQuit() { quit_ = false; }
  bool QuitPending() const { return quit_; }

 private:
  bool quit_ = false;
};

// A progress bar the engine draws into. Every change is painted at once; paint and other
// non-input events are let through so the window stays drawn during a recording.
// The program's view of the progress model: a progress bar with the figures that say how long
// ("42%  4.0x  600 KB/s  1:05 left") on the bar, or in a label beside it where the bar is
// narrow; the same figures are its tool tip.
class QtProgressCtrl : public dwjobs::ProgressModel {
 public:
  explicit QtProgressCtrl(QProgressBar* bar, QLabel* figures = nullptr);
  // The work in blocks of `blockBytes`, so that the figures tell the speed.
  void SetWorkBlocks(std::uint64_t blocks, unsigned blockBytes);
  // The figures of the present state.
  QString Figures() const;

 protected:
  void Changed() override;

 private:
  QPointer<QProgressBar> bar_;
  QPointer<QLabel> figures_;
  unsigned blockBytes_ = 2048;
};

// A text field the engine writes into: a line edit or a plain text edit.
class QtEdit : public CEdit {
 public:
  explicit QtEdit(QWidget* edit);
  void SetWindowText(const std::string& text) override;
  std::string GetWindowText() const override;
  void SetSel(int start, int end) override;
  void ReplaceSel(const std::string& text) override;

 private:
  QPointer<QWidget> edit_;
};

// A window handle over a QObject: the engine's notifications arrive at `handler`.
class QtWindow : public dwhost::Window {
 public:
  using Handler = std::function<std::intptr_t(UINT, WPARAM, LPARAM)>;
  explicit QtWindow(Handler handler);
  ~QtWindow() override;
  HWND Handle() const { return handle_; }
  std::intptr_t OnMessage(UINT msg, WPARAM wparam, LPARAM lparam) override;
  void SetWaitCursor(bool wait) override;

 private:
  Handler handler_;
  HWND handle_;
};

// Installs the program's UI host and pump into the host layer (kept for the process's life).
void InstallQtHost();
QtMessagePump& Pump();

}  // namespace dwgui
