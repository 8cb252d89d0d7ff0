// compare: the disc in the recorder against the layout's sources, the check `burn --verify`
// makes right after the recording, made later.
#include "commands/compare.h"

#include <string>
#include <vector>

#include "app/drive_session.h"
#include "app/layout_file.h"
#include "app/texts.h"
#include "app/verify_sources.h"
#include "commands/commands.h"
#include "commands/image_options.h"
#include "dwjobs/disc_compare.h"
#include "dwlayout.h"
#include "terminal/console.h"
#include "terminal/interrupt.h"
#include "terminal/progress.h"

namespace dwcli {

// Only the comparison itself runs with Ctrl-C set to cancel work: the mode ends with the inner
// block, before the bar is finished and the outcome is turned into text and an exit code.
int CompareDiscAndReport() {
  dwjobs::CompareResult result;
  TerminalProgress progress("verifying");
  {
    ScopedInterruptMode cancellable(InterruptMode::CancelsWork);
    // The cast comes before the multiplication so that the byte count is worked out in 64 bits:
    // 330,000 blocks of 2048 give 675,840,000.
    progress.SetWorkBytes(static_cast<std::uint64_t>(zezGetTotalBlk()) * 2048);
    result = dwjobs::CompareDiscWithLayout(Console::Get().quiet() ? nullptr : &progress);
  }
  progress.Finish();
  const std::string text = dwjobs::CompareResultText(result);
  // Cancelling has to be tested first. It is also an outcome other than kEqual, so the next test
  // would report it as a failed verification and drop the job's own code.
  if (result.outcome == dwjobs::CompareResult::kCancelled)
    return Failure(text::kCancelled, result.result);
  if (result.outcome != dwjobs::CompareResult::kEqual) return Failure("verify: " + text);
  Console::Get().Out("Verified: " + text);
  return kExitOk;
}

namespace {

// Everything that can be checked without the disc comes first: an unreadable layout, an empty one
// or a missing source ends the command before the recorder is opened.
int RunCompare(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  ApplyVolumeDate(args);
  if (int failed = OpenLayoutFile(args.operands[0])) return failed;
  if (zezGetTotalEntry() == 0) return Failure("the layout is empty");
  // A missing source is named before the disc is read.
  const int missing = VerifySources(false);
  // The return value is either this marker or a count, so the marker is ruled out before the
  // number is used. A count of 3 gives "3 source(s) missing or unreadable" and passes 3 on as the
  // code.
  if (missing == kVerifyCancelled) return Failure(text::kCancelled, 201);
  if (missing > 0)
    return Failure(std::to_string(missing) + " source(s) missing or unreadable", missing);
  DriveSession drive;
  if (int failed = PrepareDrive(context, drive)) return failed;
  // PrepareDrive has to succeed first, since the comparison expects a selected drive with a ready
  // disc.
  return CompareDiscAndReport();
}

}  // namespace

std::vector<CommandInfo> CompareCommands() {
  return {{"compare",
           "FILE.cdx [--volume-date DATE]",
           "compare the last session of the disc with the layout's sources",
           {kVolumeDateOption},
           RunCompare,
           "Every track of the disc's last session is read and compared with the layout's track:\n"
           "a data track byte for byte with the image its sources make (the boot information\n"
           "table of a boot image as the recording patched it in), an audio track sample for\n"
           "sample. The first difference is named by track and block; exit status 1 then.\n"
           "A layout recorded with --volume-date or SOURCE_DATE_EPOCH is compared with the same."}};
}

}  // namespace dwcli
