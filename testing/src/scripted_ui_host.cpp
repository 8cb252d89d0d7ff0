// The scripted UI host and its installer.
#include "dwtesting/scripted_ui_host.h"

namespace dwtesting {

// Stands in for the user in tests: it answers message boxes and dialogs from a queue filled
// beforehand and records what was shown. Answers are used up in the order they were queued, by
// boxes and dialogs alike. ScopedUiHost installs such a host and puts the previous one back at the
// end of its scope. mutex_ guards the queue, the records and the counters.
void ScriptedUiHost::Answer(int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.push_back({code, std::nullopt});
}

void ScriptedUiHost::AnswerWithName(int code, std::string name) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.push_back({code, std::move(name)});
}

void ScriptedUiHost::SetDefaultAnswer(std::optional<int> code) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaultAnswer_ = code;
}

std::size_t ScriptedUiHost::PendingAnswers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return script_.size();
}

// Takes no lock itself: the caller must already hold mutex_, which cannot be locked twice by one
// thread. An empty queue gives nullopt, which sends the caller to its fallbacks.
std::optional<ScriptedUiHost::Scripted> ScriptedUiHost::Next() {
  if (script_.empty()) return std::nullopt;
  Scripted next = std::move(script_.front());
  script_.pop_front();
  return next;
}

int ScriptedUiHost::MessageBox(const std::string& text, const std::string& caption,
                               unsigned style) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<Scripted> next = Next();
  // A queued answer comes first, then the default set by the test, and last the answer derived
  // from the box style.
  int answer = next             ? next->code
               : defaultAnswer_ ? *defaultAnswer_
                                : dwhost::DefaultButtonAnswer(style);
  boxes_.push_back({text, caption, style, answer});
  return answer;
}

int ScriptedUiHost::ShowEngineDialog(dwhost::EngineDialog& dialog) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<Scripted> next = Next();
  int answer = next             ? next->code
               : defaultAnswer_ ? *defaultAnswer_
                                : dwhost::DefaultDialogAnswer(dialog.kind);
  // The call is recorded before a scripted name is written into the caller's dialog.
  dialogs_.push_back({dialog, answer});
  if (next && next->name) dialog.name = *next->name;
  return answer;
}

void ScriptedUiHost::BeginWaitCursor() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++waitDepth_;
}

void ScriptedUiHost::EndWaitCursor() {
  std::lock_guard<std::mutex> lock(mutex_);
  --waitDepth_;
}

void ScriptedUiHost::Beep() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++beeps_;
}

std::vector<MessageBoxCall> ScriptedUiHost::boxes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

std::vector<DialogCall> ScriptedUiHost::dialogs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dialogs_;
}

std::vector<std::string> ScriptedUiHost::BoxTexts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> texts;
  for (const MessageBoxCall& box : boxes_) texts.push_back(box.text);
  return texts;
}

int ScriptedUiHost::waitCursorDepth() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waitDepth_;
}

int ScriptedUiHost::beeps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return beeps_;
}

// Resets the queue, records and counters but leaves defaultAnswer_ as it was.
void ScriptedUiHost::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.clear();
  boxes_.clear();
  dialogs_.clear();
  waitDepth_ = 0;
  beeps_ = 0;
}

ScopedUiHost::ScopedUiHost()
    : owned_(std::make_unique<ScriptedUiHost>()), previous_(dwhost::InstalledUiHost()) {
  dwhost::InstallUiHost(owned_.get());
}

// owned_ stays empty here, so the caller keeps ownership and host must outlive this object.
ScopedUiHost::ScopedUiHost(dwhost::UiHost& host) : previous_(dwhost::InstalledUiHost()) {
  dwhost::InstallUiHost(&host);
}

// The previous host returns before owned_ is destroyed, so the installed pointer never refers to a
// freed host. Nested scopes must end in reverse order.
ScopedUiHost::~ScopedUiHost() { dwhost::InstallUiHost(previous_); }

}  // namespace dwtesting
