// The terminal forms of the system's message boxes and of the engine's own dialogs (Invalid
// Name, Confirm File Replace, Confirm Folder Replace). A question is asked on a terminal; else
// --yes or --no answer it; else the default button answers, and question and answer are shown,
// except for questions whose default would lose data: those stop the command.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dwhost/ui.h"

namespace dwcli {

class TerminalUiHost : public dwhost::UiHost {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  int ShowEngineDialog(dwhost::EngineDialog& dialog) override;
  void Beep() override {}

  // Questions with this caption get this answer (IDYES / IDNO) whoever asks; used for
  // command options that answer one particular question, such as mkiso --blank.
  void PresetAnswer(const std::string& caption, int answer) { presets_[caption] = answer; }

  // How many Confirm File Replace questions were answered No: the engine then keeps the old
  // entry and reports success, so a count of added files needs this to stay true.
  int keptFiles() const { return keptFiles_; }

  // The first question whose default would lose or hide data that came without a terminal and
  // without --yes/--no: it was answered with its safe choice (No, Cancel) and the command must
  // change nothing and exit 3. Empty when there was none.
  const std::string& unansweredQuestion() const { return unanswered_; }
  // Entries left out by an answer: a replace declined, a name skipped, a name renamed without a
  // person seeing it (--yes) ("NAME: why").
  const std::vector<std::string>& skippedByAnswer() const { return skipped_; }
  // Hands them over once (the command that lists them itself takes them).
  std::vector<std::string> TakeSkipped() { return std::exchange(skipped_, {}); }
  // Message boxes shown so far (opening a layout shows one for each entry it leaves out).
  int boxesShown() const { return boxesShown_; }

 private:
  int InvalidName(dwhost::EngineDialog& dialog);
  int Replace(dwhost::EngineDialog& dialog);
  int AskReplace(dwhost::EngineDialog& dialog);

  // The answer when nobody can be asked and the default would lose data; records the question.
  int Unanswered(const std::string& question, int safeAnswer);
  // A question asked again is a retry: after a few Yes answers without a person it is No.
  bool RetriedTooOften(const std::string& text);

  std::map<std::string, int> presets_;
  std::map<std::string, int> askedUnattended_;
  int keptFiles_ = 0;
  int boxesShown_ = 0;
  std::string unanswered_;
  std::vector<std::string> skipped_;
};

// Installs the terminal host for the life of the process.
TerminalUiHost& InstallTerminalUiHost();
// The installed terminal host, nullptr before InstallTerminalUiHost.
TerminalUiHost* InstalledTerminalUiHost();

}  // namespace dwcli
