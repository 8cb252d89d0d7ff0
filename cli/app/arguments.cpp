// Parsing the command line.
#include "app/arguments.h"

#include <cstdlib>

namespace dwcli {
namespace {

// Splits a command line in two passes that share one argument vector. TakeGlobalOptions removes
// the global options and leaves the rest in order; ParseArgs then sorts that rest into operands
// and options by the given specs, and the ParsedArgs accessors read the result. The global pass
// has to come first, since ParseArgs rejects any option its specs don't name. Bad input ends in a
// UsageError at every stage.
std::uint8_t AddressPart(const std::string& text, const std::string& whole) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it can't use, so "4x" leaves *end set. Empty text would
  // otherwise pass as 0. The range check keeps the cast below from changing the value.
  if (text.empty() || *end || value < 0 || value > 255)
    throw UsageError("--drive takes HOST:TARGET:LUN or a device such as /dev/sr0, not " + whole);
  return static_cast<std::uint8_t>(value);
}

DriveAddress ParseDriveAddress(const std::string& text) {
  std::size_t a = text.find(':');
  std::size_t b = a == std::string::npos ? a : text.find(':', a + 1);
  if (a == std::string::npos || b == std::string::npos)
    throw UsageError("--drive takes HOST:TARGET:LUN or a device such as /dev/sr0, not " + text);
  DriveAddress address;
  address.host = AddressPart(text.substr(0, a), text);
  // For "1:4:0", a is 1 and b is 3, so this takes one character, "4". A third colon would land in
  // the last part and be refused there.
  address.target = AddressPart(text.substr(a + 1, b - a - 1), text);
  address.lun = AddressPart(text.substr(b + 1), text);
  return address;
}

}  // namespace

GlobalOptions TakeGlobalOptions(std::vector<std::string>& args) {
  GlobalOptions global;
  std::vector<std::string> rest;
  bool literal = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (literal) {
      rest.push_back(arg);
      continue;
    }
    auto value = [&](const std::string& name) {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      // Moving i here makes the loop skip the value, so it is not read as an option itself.
      return args[++i];
    };
    if (arg == "--") {
      literal = true;
      // The marker stays in the list because ParseArgs needs it to know where literal operands
      // begin.
      rest.push_back(arg);
    } else if (arg == "--virtual") {
      global.virtualDir = value(arg);
      if (global.virtualDir.empty()) throw UsageError("--virtual needs a folder");
    } else if (arg.rfind("--virtual=", 0) == 0) {
      global.virtualDir = arg.substr(10);
    } else if (arg == "--drive" || arg.rfind("--drive=", 0) == 0) {
      const std::string drive = arg == "--drive" ? value(arg) : arg.substr(8);
      if (!drive.empty() && drive[0] == '/')
        global.driveDevice = drive;
      else
        global.drive = ParseDriveAddress(drive);
    } else if (arg == "--yes" || arg == "-y") {
      if (global.answer == Answer::No) throw UsageError("--yes and --no exclude each other");
      global.answer = Answer::Yes;
    } else if (arg == "--force") {
      global.force = true;
    } else if (arg == "--strict") {
      global.strict = true;
    } else if (arg == "--no") {
      if (global.answer == Answer::Yes) throw UsageError("--yes and --no exclude each other");
      global.answer = Answer::No;
    } else if (arg == "--quiet" || arg == "-q") {
      global.quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      global.help = true;
    } else if (arg == "--version") {
      global.version = true;
    } else {
      rest.push_back(arg);
    }
  }
  // Replaced only after the loop, which reads args by reference; a throw above leaves the caller's
  // list as it was.
  args = rest;
  return global;
}

// The last occurrence wins. An option stored with an empty value returns that empty text, not def.
std::string ParsedArgs::Value(const std::string& name, const std::string& def) const {
  auto it = options.find(name);
  return it == options.end() || it->second.empty() ? def : it->second.back();
}

const std::vector<std::string>& ParsedArgs::Values(const std::string& name) const {
  // Static, so the reference returned for an absent option stays valid after the call.
  static const std::vector<std::string> kNone;
  auto it = options.find(name);
  return it == options.end() ? kNone : it->second;
}

long ParsedArgs::Number(const std::string& name, long def, long min, long max) const {
  // The default is returned without a range check, so a caller may pass one outside min and max to
  // mean "not given".
  if (!Has(name)) return def;
  const std::string text = Value(name);
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < min || value > max)
    throw UsageError(name + " takes a number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not " + text);
  return value;
}

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  ParsedArgs parsed;
  bool literal = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (literal || arg.size() < 2 || arg[0] != '-' || arg == "-") {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      literal = true;
      // For "a -- b" this is 1 while operands ends up with both. A second "--" is an ordinary
      // operand.
      parsed.operandsBeforeLiteral = parsed.operands.size();
      continue;
    }
    std::string inlineValue;
    bool hasInline = false;
    // Only the first "=" splits, so "--to=a=b" gives the value "a=b". Single-dash arguments are
    // not split.
    if (std::size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInline = true;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs)
      if (s.name == arg) spec = &s;
    if (!spec) throw UsageError("unknown option " + arg);
    if (!spec->repeatable && parsed.Has(arg)) throw UsageError(arg + " given twice");
    if (spec->value.empty()) {
      if (hasInline) throw UsageError(arg + " takes no value");
      parsed.options[arg].push_back("1");
    } else if (hasInline) {
      parsed.options[arg].push_back(inlineValue);
    } else if (spec->optionalValue) {
      // The next argument is not consumed, so it is parsed on its own.
      parsed.options[arg].push_back("");
    } else {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs " + spec->value);
      // Taken as it stands, even with a leading dash, which lets a negative number be a value.
      parsed.options[arg].push_back(args[++i]);
    }
  }
  return parsed;
}

}  // namespace dwcli
