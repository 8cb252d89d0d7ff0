// The list of all commands, gathered from the command groups.
#include <cstdio>

#include "commands/commands.h"
#include "terminal/console.h"

namespace dwcli {

const std::vector<CommandInfo>& AllCommands() {
  // The list is built on the first call and kept for the rest of the run, so the CommandInfo
  // pointers that FindCommand returns stay valid.
  static const std::vector<CommandInfo> all = [] {
    std::vector<CommandInfo> list;
    // One group a line, so that a new group is one added line.
    // clang-format off
    for (auto group : {
             LayoutCommands,
             VolumeCommands,
             BootCommands,
             AddCommands,
             ImageCommands,
             BurnCommands,
             CompareCommands,
             DiscCommands,
             CopyCommands,
             VirtualCommands,
         }) {
      // clang-format on
      std::vector<CommandInfo> some = group();
      // Groups are appended in the order of the braces, which is also the order of the command
      // list in the help.
      list.insert(list.end(), some.begin(), some.end());
    }
    return list;
  }();
  return all;
}

namespace {
// Holds the latest failure only; Run reads it to fill the error object of a JSON document. A code
// of -1 means that none was given.
FailureReport lastFailure;
}

const FailureReport& LastFailure() { return lastFailure; }

// The result is kExitFailure and not the code, so a command can end with "return Failure(...)".
int Failure(const std::string& message, int code) {
  lastFailure = {message, code};
  Console::Get().Line("dwcli: " + PlainText(message) + " (code " + std::to_string(code) + ")");
  return kExitFailure;
}

int Failure(const std::string& message) {
  lastFailure = {message, -1};
  Console::Get().Line("dwcli: " + PlainText(message));
  return kExitFailure;
}

void NeedOperands(const ParsedArgs& args, std::size_t min, std::size_t max,
                  const std::string& what) {
  if (args.operands.size() < min) throw UsageError("missing " + what);
  // Since the size exceeds max here, operands[max] exists and is the first surplus operand.
  if (args.operands.size() > max) throw UsageError("too many operands: " + args.operands[max]);
}

}  // namespace dwcli
