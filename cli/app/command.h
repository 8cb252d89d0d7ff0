// What every command is: its name, synopsis, options and handler; the context it runs in; and
// the exit statuses (0 success, 1 failure with the system's message and code, 2 usage error,
// 3 a question needs an answer, 4 done with entries left out; 128 + N after signal N).
#pragma once

#include <string>
#include <vector>

#include "app/arguments.h"
#include "terminal/ui_host.h"

namespace dwcli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNeedsAnswer = 3;  // a question that would lose data, not answered
inline constexpr int kExitSkipped = 4;      // done, with entries left out

struct Context {
  GlobalOptions global;
  TerminalUiHost* ui = nullptr;
};

using CommandHandler = int (*)(Context& context, const ParsedArgs& args);

struct CommandInfo {
  std::string name;      // "add", or "virtual create"
  std::string synopsis;  // operands and options after the name
  std::string summary;   // one line
  std::vector<OptionSpec> options;
  CommandHandler run = nullptr;
  std::string details;  // further lines of help, may be empty
};

// Every command of the program, in the order the help lists them.
const std::vector<CommandInfo>& AllCommands();

// Prints "dwcli: <message> (code <code>)" on standard error and gives exit status 1.
int Failure(const std::string& message, int code);
// The same without a code (failures of the front end itself, such as a missing file).
int Failure(const std::string& message);
// The last failure printed (its code -1 when it had none): the error of a JSON document.
struct FailureReport {
  std::string message;
  int code = -1;
};
const FailureReport& LastFailure();

// Operand count check; UsageError otherwise.
void NeedOperands(const ParsedArgs& args, std::size_t min, std::size_t max,
                  const std::string& what);

}  // namespace dwcli
