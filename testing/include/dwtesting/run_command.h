// Runs outside programs (isoinfo, xorriso, bsdtar, our own command-line tools) without a
// shell, capturing their output, and tells whether a tool is installed.
#pragma once

#include <string>
#include <vector>

namespace dwtesting {

struct CommandResult {
  int exitCode = -1;  // the exit status; 128 + signal when killed; -1 when it could not start
  std::string out;    // standard output
  std::string err;    // standard error
};

struct CommandOptions {
  std::string input;             // written to the program's standard input
  std::vector<std::string> env;  // extra or replaced "NAME=value" entries
  std::string workdir;           // folder to run in (empty: the current one)
};

// argv[0] is looked up in PATH unless it holds a '/'.
CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options = {});
// True when name is an executable file in PATH (or at the given path).
bool HaveTool(const std::string& name);

}  // namespace dwtesting
