// burn: the Write CD-R dialog from a terminal. Its checks (sources, drive, medium, space), its
// options (speed, disc-at-once, close, copy permitted, temporary image, write and test modes),
// one or two calls of the engine's recording, and its result texts with " [Code  %1: %2]".
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/disc_reader.h"
#include "app/drive_session.h"
#include "app/layout_file.h"
#include "app/texts.h"
#include "app/verify_sources.h"
#include "commands/commands.h"
#include "commands/compare.h"
#include "commands/image_options.h"
#include "dwdrive.h"
#include "dwhost/ui.h"
#include "dwjobs/recording_plan.h"
#include "dwlayout.h"
#include "output/json_documents.h"
#include "terminal/console.h"
#include "terminal/interrupt.h"
#include "terminal/progress.h"

namespace dwcli {
namespace {

// The terminal's view of the passes: a bar per pass and the engine's three text boxes as
// status lines.
class TerminalRecordingView : public dwjobs::RecordingView {
 public:
  bool DriveReady() override {
    std::string ready;
    if (CheckDrive(&ready) == 0) return true;
    notReady_ = ready.empty() ? text::kDriveNotReady : ready;
    return false;
  }
  CProgressCtrl* Progress() override {
    return Console::Get().quiet() || !progress_ ? nullptr : &*progress_;
  }
  CEdit* StatusBox() override { return &status_; }
  CEdit* SourceBox() override { return &source_; }
  CEdit* ModeBox() override { return &mode_; }
  void PassStarts(unsigned char testMode) override {
    // A test that passed is followed by the writing: its text is shown on its own line.
    if (!lastText_.empty()) Console::Get().Line(lastText_);
    progress_.emplace(testMode == ZEZ_TEST_OFF ? "writing" : "testing");
    progress_->SetWorkBytes(static_cast<std::uint64_t>(zezGetTotalBlk()) * 2048);
    refused_.emplace(InterruptMode::Refused);
  }
  void PassEnded(int, const std::string& text) override {
    refused_.reset();
    if (progress_) progress_->Finish();
    progress_.reset();
    lastText_ = text.empty() ? notReady_ : text;
  }
  const std::string& LastText() const { return lastText_; }

 private:
  std::optional<TerminalProgress> progress_;
  std::optional<ScopedInterruptMode> refused_;
  TerminalStatus status_, source_{"Source: "}, mode_{"Mode / Block Size: "};
  std::string lastText_, notReady_;
};

int RunBurn(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  ApplyVolumeDate(args);
  if (int failed = OpenLayoutFile(args.operands[0])) return failed;
  if (zezGetTotalEntry() == 0) return Failure("the layout is empty");

  const dwjobs::RecordingLayout layout = dwjobs::ReadRecordingLayout();
  const bool treeFirst = layout.treeFirst;
  Console& out = Console::Get();
  out.Line("Disc Type: " + layout.discType);
  out.Line("Source: " + layout.source);
  out.Line("Mode / Block Size: " + layout.modeBlockSize);

  // The options of the dialog.
  dwjobs::RecordingChoices plan = dwjobs::DefaultChoices(layout, ZEZ_WRITE_ONLY);
  if (args.Has("--speed")) plan.speed = static_cast<int>(args.Number("--speed", 2, 1, 2));
  if (args.Has("--dao") && args.Has("--tao"))
    throw UsageError("--dao and --tao exclude each other");
  if (args.Has("--dao")) {
    if (!layout.daoAllowed)
      throw UsageError(
          "disc-at-once is not available for this layout (CD-ROM or a data tree first)");
    plan.discAtOnce = true;
    plan.closeOption = dwjobs::kCloseDisc;
  }
  if (args.Has("--tao") && plan.discAtOnce) {
    plan.discAtOnce = false;
    plan.closeOption = layout.closeOption;
  }
  if (args.Has("--close")) {
    const std::string close = args.Value("--close");
    std::uint32_t wanted;
    if (close == "open")
      wanted = dwjobs::kLeaveOpen;
    else if (close == "session")
      wanted = dwjobs::kCloseSession;
    else if (close == "disc")
      wanted = dwjobs::kCloseDisc;
    else
      throw UsageError("--close takes open, session or disc");
    if (wanted == dwjobs::kLeaveOpen && !layout.leaveOpenAllowed)
      throw UsageError("a CD-ROM layout cannot leave the session open");
    if (plan.discAtOnce && wanted != dwjobs::kCloseDisc)
      throw UsageError("disc-at-once closes the session and the disc");
    plan.closeOption = wanted;
  }
  plan.copyPermitted = args.Has("--copy-permitted");
  plan.tempImage = args.Has("--temp-image");
  if (plan.tempImage && !treeFirst)
    throw UsageError("--temp-image is for a first track built from folders and files");
  const std::string test = args.Value("--test");
  if (args.Has("--test") && test != "quick" && test != "full")
    throw UsageError("--test takes quick or full");
  if (args.Has("--then-write") && !args.Has("--test"))
    throw UsageError("--then-write follows a --test");
  if (test == "quick")
    plan.writeOption = args.Has("--then-write") ? ZEZ_WRITE_AFTER_QUICK_TEST : ZEZ_WRITE_QUICK_TEST;
  else if (test == "full")
    plan.writeOption = args.Has("--then-write") ? ZEZ_WRITE_AFTER_FULL_TEST : ZEZ_WRITE_FULL_TEST;

  // Write CD-R first verifies the sources.
  const int missing = VerifySources(false);
  if (missing == kVerifyCancelled) return Failure(text::kCancelled, 201);
  if (missing > 0)
    return Failure(std::to_string(missing) + " source(s) missing or unreadable", missing);

  DriveSession drive;
  if (int failed = PrepareDrive(context, drive, false)) return failed;
  std::string ready;
  const int readiness = CheckDrive(&ready);
  if (!ready.empty()) out.Line(ready);
  // An empty drive: its "No CD inserted" is the answer (the medium check after it only said
  // "CD-R General Error").
  if (readiness == dwjobs::kNoMedium) {
    Failure(ready, readiness);
    ShowDriveStateNote(drive);
    return kExitFailure;
  }

  // Start: the medium must be a writable CD-R.
  std::string refusal;
  if (int refused = dwjobs::CheckMediumForRecording(&refusal)) {
    Failure(refusal, refused);
    // The system says "No CD inserted" for any disc that is no CD-R.
    if (refused == dwjobs::kNoMedium)
      out.Line(
          "dwcli: the disc in the drive is not a recordable CD-R (a pressed disc or a CD-ROM)");
    else
      ShowDriveStateNote(drive);
    return kExitFailure;
  }

  // A working directory too long for the buffer gives no path: then the image is built on the
  // fly, as the dialog does, instead of trying to open an empty file name.
  char tempPath[4096] = "";
  const bool haveTempPath =
      zezGetTempImagePath(tempPath, sizeof tempPath) > 0 && tempPath[0] != '\0';
  bool tempWritten = false;
  if (plan.tempImage && treeFirst && haveTempPath) {
    ImageProgress progress("image", tempPath);
    TerminalStatus status;
    tempWritten = dwjobs::WriteTemporaryImage(0, tempPath, &progress, &status);
    if (tempWritten) progress.Keep();
    progress.Finish();
  }
  // The finished temporary image is removed at the end, and by a Ctrl-C outside the recordings.
  std::optional<FileRemovedOnInterrupt> tempGuard;
  if (tempWritten) tempGuard.emplace(tempPath);

  TerminalRecordingView view;
  const int result = dwjobs::RecordPasses(plan, tempWritten, view);
  const std::string statusText = view.LastText();
  if (tempWritten) {
    std::error_code ec;
    std::filesystem::remove(tempPath, ec);
  }
  // With --json the document is the last thing said: after the verification when there is one.
  const auto printDocument = [&](std::optional<int> verified) {
    if (!args.Has("--json")) return;
    Json document = JsonDocument("burn");
    document.Set("layout", AbsolutePath(args.operands[0]));
    document.Set("result", JobResult(result, statusText));
    if (verified) document.Set("verified", *verified == kExitOk);
    PrintJson(document);
  };
  if (result != 0) {
    printDocument(std::nullopt);
    return Failure(statusText, result);
  }
  out.Out(statusText);
  if (!args.Has("--verify")) {
    printDocument(std::nullopt);
    return kExitOk;
  }
  if (plan.writeOption == ZEZ_WRITE_QUICK_TEST || plan.writeOption == ZEZ_WRITE_FULL_TEST) {
    out.Out("Nothing to verify: a test recording leaves the disc as it was");
    printDocument(std::nullopt);
    return kExitOk;
  }
  // The recording ejected the disc: it is read back, then handed out again.
  drive.CloseTray();
  std::string again;
  if (CheckDrive(&again) != 0) {
    printDocument(kExitFailure);
    return Failure("verify: " + (again.empty() ? text::kDriveNotReady : again));
  }
  const int verified = CompareDiscAndReport();
  cdrUnloadDisc(0);
  printDocument(verified);
  return verified;
}

}  // namespace

std::vector<CommandInfo> BurnCommands() {
  return {
      {"burn",
       "FILE.cdx [--speed 1|2] [--dao|--tao] [--test quick|full] [--then-write]\n"
       "            [--close open|session|disc] [--copy-permitted] [--temp-image]\n"
       "            [--volume-date DATE] [--verify] [--json]",
       "record the layout on the CD-R in the recorder (Write CD-R)",
       {{"--speed", "1|2", "write speed (default: the speed of track 1)"},
        {"--dao", "", "disc-at-once (default for audio, mixed-mode and XA layouts)"},
        {"--tao", "", "track-at-once even where disc-at-once is the default"},
        {"--test", "quick|full", "a test recording with the recorder's simulation switch on"},
        {"--then-write", "", "after a successful test, the real recording"},
        {"--close", "MODE",
         "after writing: leave the session open, close the session, or close the disc"},
        {"--copy-permitted", "", "mark the tracks copy permitted"},
        {"--temp-image", "", "write the data track to a temporary image first"},
        kVolumeDateOption,
        {"--verify", "", "afterwards read every track back and compare it with what was recorded"},
        kJsonOption},
       RunBurn,
       "The disc is ejected when the recording ends; the next dwcli command that uses the disc\n"
       "closes the tray again. Ctrl-C is refused while the recorder writes.\n"
       "With --verify the disc is read back after the recording, as `dwcli compare` reads it,\n"
       "and ejected again; a difference is named by track and block, with exit status 1."}};
}

}  // namespace dwcli
