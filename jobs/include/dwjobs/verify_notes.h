// Verify Source: what each of the engine's notifications means for the window that shows the
// check (the dialog's list and "Verify:" box, or dwcli's lines and live line).
#pragma once

#include <string>

#include "dwjobs/export.h"

namespace dwjobs {

struct VerifyNote {
  enum Kind { kNone, kProblem, kChecking } kind = kNone;
  std::string text;  // a problem line ("[File not found]PATH"), or the file being checked
};

DWJOBS_API VerifyNote ReadVerifyNote(unsigned message, const char* sourcePath);

}  // namespace dwjobs
