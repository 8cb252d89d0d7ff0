// The terminal forms of the system's message boxes and of the engine's own dialogs (Invalid
// Name, Confirm File Replace, Confirm Folder Replace). A question is asked on a terminal; else
// --yes or --no answer it; else the default button answers, and question and answer are shown.
#pragma once

#include <map>
#include <string>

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

 private:
  int InvalidName(dwhost::EngineDialog& dialog);
  int Replace(dwhost::EngineDialog& dialog);
  int AskReplace(dwhost::EngineDialog& dialog);

  std::map<std::string, int> presets_;
  int keptFiles_ = 0;
};

// Installs the terminal host for the life of the process.
TerminalUiHost& InstallTerminalUiHost();

}  // namespace dwcli
