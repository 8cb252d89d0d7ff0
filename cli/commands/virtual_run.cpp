// virtual run: runs a program so that emulated drives appear to it as Linux optical drives
// (/dev/sr0, /dev/sg0 and their /sys and /proc entries), for outside burning and reading
// programs and for our own SG backend.
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "app/layout_file.h"
#include "commands/commands.h"
#include "dwsgdev/door.h"

namespace dwcli {
namespace {

std::uint32_t ParseBytes(const std::string& text) {
  // stoull stores here how many characters it read, so whatever follows the number can be taken as
  // the unit.
  std::size_t end = 0;
  unsigned long long value = 0;
  try {
    value = std::stoull(text, &end);
  } catch (const std::exception&) {
    // Text without a number and a number too large for the type both throw; setting end to 0 sends
    // both to the same usage error.
    end = 0;
  }
  if (end == 0)
    throw UsageError("--max-transfer takes a byte count such as 65536 or 64k, not " + text);
  // For "64k" end is 2 and the unit is "k", which gives 65536. The whole rest must match, so
  // "64kb" is refused.
  const std::string unit = text.substr(end);
  if (unit == "k" || unit == "K")
    value *= 1024;
  else if (unit == "m" || unit == "M")
    value *= 1024 * 1024;
  else if (!unit.empty())
    throw UsageError("--max-transfer takes a byte count such as 65536 or 64k, not " + text);
  // The limits apply to the number of bytes after the unit: "1k" is 1024 and too small, "2k" is
  // just enough. The upper limit of 16777216 also makes the cast below lossless.
  if (value < 2048 || value > 16u * 1024 * 1024)
    throw UsageError("--max-transfer takes 2048 bytes to 16M, not " + text);
  return static_cast<std::uint32_t>(value);
}

int RunVirtualRun(Context&, const ParsedArgs& args) {
  // The operands before "--" are drive folders and the rest is the program with its arguments. The
  // largest size_t value stands for a missing "--" and is tested next, so that this case gets its
  // own message.
  const std::size_t folders = std::min(args.operandsBeforeLiteral, args.operands.size());
  if (args.operandsBeforeLiteral == static_cast<std::size_t>(-1))
    throw UsageError("give the program after --");
  if (folders == 0) throw UsageError("missing DIR");
  if (folders == args.operands.size()) throw UsageError("missing the program after --");
  dwsgdev::DoorOptions options;
  for (std::size_t i = 0; i < folders; ++i)
    options.drives.push_back({AbsolutePath(args.operands[i]), dwsgdev::kDefaultMaxTransfer});
  if (args.Has("--drives")) {
    // The number creates no drives; it is only checked against the folders given.
    const auto count = static_cast<std::size_t>(args.Number("--drives", 1, 1, 8));
    if (count != options.drives.size())
      throw UsageError("--drives " + std::to_string(count) + " needs as many drive folders, " +
                       std::to_string(options.drives.size()) + " given");
  }
  const auto& limits = args.Values("--max-transfer");
  if (limits.size() > 1 && limits.size() != options.drives.size())
    throw UsageError("give one --max-transfer for all drives or one for each");
  // Without --max-transfer each drive keeps the default. One value serves all drives, while
  // several are matched by position, so with "64k" and "1m" the second folder gets 1048576 bytes.
  for (std::size_t i = 0; i < options.drives.size() && !limits.empty(); ++i)
    options.drives[i].maxTransfer = ParseBytes(limits[limits.size() == 1 ? 0 : i]);
  options.descriptorSense = args.Has("--descriptor-sense");
  options.hostsBefore = static_cast<int>(args.Number("--hosts-before", 0, 0, 32));
  if (const char* trace = std::getenv("DWRIGHT_SCSI_TRACE")) options.tracePath = trace;
  // Not empty, because the checks above require at least one operand after the folders.
  const std::vector<std::string> command(args.operands.begin() + static_cast<long>(folders),
                                         args.operands.end());
  try {
    // The result is passed on as the exit status; only an exception becomes an ordinary failure
    // with a message.
    return dwsgdev::RunDoor(options, command);
  } catch (const std::exception& e) {
    return Failure(e.what());
  }
}

}  // namespace

CommandInfo VirtualRunCommand() {
  return {"virtual run",
          "DIR [DIR ...] [--drives N] [--max-transfer BYTES]... [--descriptor-sense] "
          "[--hosts-before N] -- COMMAND [ARGS ...]",
          "run COMMAND with the emulated drives of DIR ... as /dev/sr0, /dev/sg0, ...",
          {{"--drives", "N", "the number of drives (as many as folders given)"},
           {"--max-transfer", "BYTES",
            "the most one command moves (64k as behind a USB bridge; default 1M); once for all "
            "drives or once per drive",
            true},
           {"--descriptor-sense", "", "sense data in descriptor format"},
           {"--hosts-before", "N", "N SCSI hosts with a disk each before the drives (sg0 ...)"}},
          RunVirtualRun,
          "Exits with COMMAND's status. With DWRIGHT_SCSI_TRACE=FILE every command and every "
          "refused call of the program adds a line to FILE (docs/virtual-run.md)."};
}

}  // namespace dwcli
