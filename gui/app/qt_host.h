// The program's side of the host layer: message boxes and engine dialogs shown as Qt dialogs,
// progress and text controls over Qt widgets, window handles over QObjects, and the message
// pump that long engine operations call to keep the window alive.
#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <functional>

#include <dwhost/controls.h>
#include <dwhost/pump.h>
#include <dwhost/ui.h>
#include <dwhost/window.h>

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
class QtProgressCtrl : public CProgressCtrl {
 public:
  explicit QtProgressCtrl(QProgressBar* bar);
  void SetRange(int lower, int upper) override;
  int SetPos(int pos) override;
  int GetPos() const override;
  int SetStep(int step) override;
  int StepIt() override;
  int OffsetPos(int offset) override;

 private:
  void Show();
  QPointer<QProgressBar> bar_;
  int lower_ = 0, upper_ = 100, pos_ = 0, step_ = 10;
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
