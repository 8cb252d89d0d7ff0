// A UI host for tests: records every message box and engine dialog and answers from a script
// (one queue shared by both, in the order the prompts come). With the script used up, a box
// answers with its default button and a dialog with its kind's default, unless a default answer
// was set.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dwhost/ui.h"

namespace dwtesting {

struct MessageBoxCall {
  std::string text;
  std::string caption;
  unsigned style = 0;
  int answer = 0;
};

struct DialogCall {
  dwhost::EngineDialog dialog;  // as the engine showed it
  int answer = 0;
};

class ScriptedUiHost : public dwhost::UiHost {
 public:
  // Queues the answer of the next prompt.
  void Answer(int code);
  // Queues the answer of the next prompt; for a dialog, also the name it hands back.
  void AnswerWithName(int code, std::string name);
  // The answer once the script is used up (nullopt: each prompt's default).
  void SetDefaultAnswer(std::optional<int> code);
  std::size_t PendingAnswers() const;

  int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  int ShowEngineDialog(dwhost::EngineDialog& dialog) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void Beep() override;

  std::vector<MessageBoxCall> boxes() const;
  std::vector<DialogCall> dialogs() const;
  // Texts of every box, in order (handy for EXPECT_THAT).
  std::vector<std::string> BoxTexts() const;
  int waitCursorDepth() const;
  int beeps() const;
  void Clear();

 private:
  struct Scripted {
    int code;
    std::optional<std::string> name;
  };
  std::optional<Scripted> Next();

  mutable std::mutex mutex_;
  std::deque<Scripted> script_;
  std::optional<int> defaultAnswer_;
  std::vector<MessageBoxCall> boxes_;
  std::vector<DialogCall> dialogs_;
  int waitDepth_ = 0;
  int beeps_ = 0;
};

// Installs a UI host for its lifetime and puts the previous one back. Made without an
// argument it installs a ScriptedUiHost of its own, reached through host() or ->.
class ScopedUiHost {
 public:
  ScopedUiHost();
  explicit ScopedUiHost(dwhost::UiHost& host);
  ~ScopedUiHost();
  ScopedUiHost(const ScopedUiHost&) = delete;
  ScopedUiHost& operator=(const ScopedUiHost&) = delete;

  // The owned scripted host; only for the argument-less form.
  ScriptedUiHost& host() { return *owned_; }
  ScriptedUiHost* operator->() { return owned_.get(); }

 private:
  std::unique_ptr<ScriptedUiHost> owned_;
  dwhost::UiHost* previous_;
};

}  // namespace dwtesting
