// Command-line arguments: the global options every command takes, and a small parser for each
// command's own options and operands.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "terminal/console.h"

namespace dwcli {

// A wrong command line: exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DriveAddress {
  std::uint8_t host = 0, target = 0, lun = 0;
  std::uint32_t Id() const {
    return static_cast<std::uint32_t>(host) << 24 | static_cast<std::uint32_t>(target) << 16 |
           static_cast<std::uint32_t>(lun) << 8 | 0xFFu;
  }
};

struct GlobalOptions {
  std::string virtualDir;             // --virtual DIR
  std::optional<DriveAddress> drive;  // --drive HOST:TARGET:LUN
  std::string driveDevice;            // --drive /dev/sr0 (a device name or a link to one)
  Answer answer = Answer::Ask;        // --yes / --no
  bool quiet = false;
  bool force = false;   // --force: allow what would otherwise be refused as a loss
  bool strict = false;  // --strict: an entry left out is a failure
  bool help = false;
  bool version = false;
};

// Takes the global options out of args (wherever they stand before "--") and returns them.
GlobalOptions TakeGlobalOptions(std::vector<std::string>& args);

struct OptionSpec {
  std::string name;   // "--to"
  std::string value;  // name of the value ("TREE-PATH"), empty for a switch
  std::string help;
  bool repeatable = false;
  bool optionalValue = false;  // the value only as --name=VALUE; bare --name gives ""
};

class ParsedArgs {
 public:
  std::vector<std::string> operands;
  // How many operands stood before a "--" (all of them when there was none).
  std::size_t operandsBeforeLiteral = static_cast<std::size_t>(-1);
  std::map<std::string, std::vector<std::string>> options;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Value(const std::string& name, const std::string& def = {}) const;
  const std::vector<std::string>& Values(const std::string& name) const;
  // An integer option; UsageError when it is not a number in [min, max].
  long Number(const std::string& name, long def, long min, long max) const;
};

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

}  // namespace dwcli
