// Questions that must not be left to their default button.
#include "dwjobs/questions.h"

namespace dwjobs {

bool DefaultLosesData(const std::string& text) {
  static const char kLastSessionWarning[] =
      "Warning : You have not loaded content of last session.";
  return text.rfind(kLastSessionWarning, 0) == 0;
}

bool DefaultLosesData(dwhost::EngineDialog::Kind kind) {
  return kind == dwhost::EngineDialog::Kind::ConfirmFileReplace ||
         kind == dwhost::EngineDialog::Kind::ConfirmFolderReplace;
}

}  // namespace dwjobs
