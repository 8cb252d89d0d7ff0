// Fuzz target: dwcli's command line. The input is the arguments, separated by NUL bytes. They go
// through the global options, the lookup in the real command table and that command's option
// parser, as the program takes them (only usage errors may be thrown); every operand and option
// value is then read as a tree path, which must start at the root and hold no empty component.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/command.h"
#include "app/tree_path.h"

namespace {

void CheckTreePath(const std::string& typed) {
  const std::string path = dwcli::TreePath(typed);
  if (path.empty() || path[0] != '\\') std::abort();
  if (path.size() > 1 && (path.back() == '\\' || path.find("\\\\") != std::string::npos))
    std::abort();
  std::string parent, name;
  dwcli::SplitTreePath(path, &parent, &name);
  if (parent.empty() || parent[0] != '\\') std::abort();
  if (path != "\\" && (name.empty() || (parent == "\\" ? "\\" : parent + "\\") + name != path))
    std::abort();
}

const dwcli::CommandInfo* Find(std::vector<std::string>& args) {
  if (args.size() >= 2)
    for (const dwcli::CommandInfo& command : dwcli::AllCommands())
      if (command.name == args[0] + " " + args[1]) {
        args.erase(args.begin(), args.begin() + 2);
        return &command;
      }
  if (!args.empty())
    for (const dwcli::CommandInfo& command : dwcli::AllCommands())
      if (command.name == args[0]) {
        args.erase(args.begin());
        return &command;
      }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  try {
    dwcli::TakeGlobalOptions(args);
    const dwcli::CommandInfo* command = Find(args);
    if (!command) return 0;
    const dwcli::ParsedArgs parsed = dwcli::ParseArgs(args, command->options);
    for (const std::string& operand : parsed.operands) CheckTreePath(operand);
    for (const auto& [name, values] : parsed.options) {
      for (const std::string& value : values) CheckTreePath(value);
      parsed.Number(name, 0, -1000, 1000);
    }
  } catch (const dwcli::UsageError&) {
  }
  return 0;
}
