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
#include "commands/image_options.h"
#include "dwdrive.h"
#include "dwhost/ui.h"
#include "dwlayout.h"
#include "terminal/console.h"
#include "terminal/interrupt.h"
#include "terminal/progress.h"

namespace dwcli {
namespace {

struct BurnPlan {
  int writeOption = ZEZ_WRITE_ONLY;
  std::uint32_t closeOption = 1;
  bool discAtOnce = false;
  bool copyPermitted = false;
  bool tempImage = false;
  int speed = 2;
  int tree = -1;  // the tree track when track 0 is one
};

std::string ResultText(int result, const BurnPlan& plan) {
  switch (result) {
    case 0:
      if (plan.writeOption == ZEZ_WRITE_FULL_TEST) return text::kFullTestCompleted;
      if (plan.writeOption == ZEZ_WRITE_QUICK_TEST) return text::kQuickTestCompleted;
      return text::kCompleted;
    case 10:
      return text::kDiskSpaceNotEnough;
    case 20:
      return text::kFailOpen;
    case 21:
    case 105:
      return plan.speed == 1 ? text::kTooSlow1x : text::kTooSlow2x;
    case 26:
      return text::kDaoNeedsBlank;
    case 106:
      return text::kCloseFailed;
    case 107:
      return text::kWriteParaFailed;
    case 109:
      return text::kNotWritable;
    case 199:
      return text::kGeneralError;
    case 201:
      return text::kCancelled;
    default:
      return text::kApplicationError;
  }
}

// One call of the engine's recording with test mode t, as the dialog's "recording once".
int RecordOnce(const BurnPlan& plan, unsigned char testMode, bool tempWritten,
               std::string* statusText) {
  std::string ready;
  if (CheckDrive(&ready) != 0) {
    *statusText = ready.empty() ? text::kDriveNotReady : ready;
    return 255;
  }
  const std::uint32_t total = zezGetTotalBlk();
  std::uint32_t capacity = 0, second = 0;
  cdrGetCapacity(&capacity, &second);
  std::uint8_t address[4] = {};
  cdrGetFirstWritableAddr(0, 0, 1, address);
  const std::uint32_t first = vcdrConvertAddress(address);
  if (static_cast<std::uint64_t>(total) + 150 > static_cast<std::uint64_t>(capacity) - first ||
      first > capacity) {
    dwhost::MessageBox(text::kSpaceNotEnough, text::kAppName,
                       MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_SETFOREGROUND);
    *statusText = text::kSpaceNotEnough;
    return 255;
  }
  const std::uint32_t endBlock = first + total + 150;
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  session.dwCloseMode = plan.closeOption;
  zezSetSessionProp(0, &session);
  cdrSetWrSp(static_cast<std::uint32_t>(plan.speed));

  TerminalProgress progress(testMode == 0 ? "writing" : "testing");
  progress.SetWorkBytes(static_cast<std::uint64_t>(total) * 2048);
  TerminalStatus status, source("Source: "), mode("Mode / Block Size: ");
  std::uint32_t error = 0;
  int result;
  {
    ScopedInterruptMode refused(InterruptMode::Refused);
    result = zezBurnIt(nullptr, &error, endBlock, plan.speed, testMode, plan.discAtOnce ? 1 : 0,
                       tempWritten ? 1 : 0, plan.writeOption, plan.copyPermitted ? 1 : 0,
                       Console::Get().quiet() ? nullptr : &progress, &status, &source, &mode);
  }
  progress.Finish();
  *statusText = ResultText(result, plan);
  if (error != 0 && result != 0 && result != 20 && result != 21 && result != 26 && result != 105 &&
      result != 109 && result != 201)
    *statusText += Substitute(text::kCodeDetail, std::to_string(error >> 8 & 0xFF),
                              std::to_string(error & 0xFF));
  return result;
}

// The temporary image of the data track; false when it was not written (recording then builds
// the image on the fly, as the dialog goes on).
bool WriteTemporaryImage(int tree, const std::string& path) {
  ImageProgress progress("image", path);
  TerminalStatus status;
  const int result = vfsWriteIso(tree, path.c_str(), &progress, &status);
  if (result == 0) progress.Keep();
  progress.Finish();
  if (result == 0) return true;
  std::string message;
  switch (result) {
    case 1:
      message = text::kInvalidParameter;
      break;
    case 9:
      message = Substitute(text::kFailOpenFile, path);
      break;
    case 10:
      message =
          Substitute(text::kWorkingDirNoSpace, std::filesystem::path(path).parent_path().string());
      break;
    case 110:  // the engine named the source it could not read
      break;
    default:
      break;
  }
  if (!message.empty())
    dwhost::MessageBox(message, text::kWriteIsoCaption, MB_OK | MB_ICONEXCLAMATION);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return false;
}

int RunBurn(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  ApplyVolumeDate(args);
  if (int failed = OpenLayoutFile(args.operands[0])) return failed;
  if (zezGetTotalEntry() == 0) return Failure("the layout is empty");

  BurnPlan plan;
  // Filling the information, as the dialog does when it opens.
  _zezSessionProp_t session{};
  zezGetSessionProp(0, &session);
  char path[256] = "";
  _zezTrackProp_t track0{};
  track0.lpszSource = path;
  zezGetTrackProp(0, &track0, sizeof path);
  plan.closeOption = session.dwCloseMode;
  bool leaveOpenAllowed = true, daoAllowed = true, daoDefault = false;
  std::string discType;
  switch (session.eMode) {
    case DM_AUDIO:
      discType = "CD-Audio Disc";
      if (plan.closeOption == 1) plan.closeOption = 0;
      daoDefault = true;
      break;
    case DM_CDROM:
      discType = "CD-ROM Disc";
      leaveOpenAllowed = false;
      if (plan.closeOption == 0) plan.closeOption = 1;
      daoAllowed = false;
      break;
    case DM_MIXED:
      discType = "Mixed-Mode Disc";
      daoDefault = true;
      break;
    case DM_XA:
      discType = "CD-ROM/XA Disc";
      daoDefault = true;
      break;
    case DM_EXTRA:
      discType = "CD-Extra";
      break;
    default:
      break;
  }
  const bool treeFirst = track0.eSource == TS_TREE;
  if (treeFirst) {
    daoAllowed = false;
    daoDefault = false;
    plan.tree = 0;
  }
  Console& out = Console::Get();
  out.Line("Disc Type: " + discType);
  out.Line(std::string("Source: ") + (treeFirst ? "Index Filing System" : path));
  out.Line("Mode / Block Size: " +
           ModeAndBlockSize(track0.bMode, static_cast<std::uint32_t>(track0.eBlkSize)));

  // The options of the dialog.
  plan.speed = track0.bWriteSpeed == 1 ? 1 : 2;
  if (args.Has("--speed")) plan.speed = static_cast<int>(args.Number("--speed", 2, 1, 2));
  if (args.Has("--dao") && args.Has("--tao"))
    throw UsageError("--dao and --tao exclude each other");
  plan.discAtOnce = daoAllowed && daoDefault;
  if (args.Has("--dao")) {
    if (!daoAllowed)
      throw UsageError(
          "disc-at-once is not available for this layout (CD-ROM or a data tree first)");
    plan.discAtOnce = true;
  }
  if (args.Has("--tao")) plan.discAtOnce = false;
  if (plan.discAtOnce) plan.closeOption = 2;
  if (args.Has("--close")) {
    const std::string close = args.Value("--close");
    std::uint32_t wanted;
    if (close == "open")
      wanted = 0;
    else if (close == "session")
      wanted = 1;
    else if (close == "disc")
      wanted = 2;
    else
      throw UsageError("--close takes open, session or disc");
    if (wanted == 0 && !leaveOpenAllowed)
      throw UsageError("a CD-ROM layout cannot leave the session open");
    if (plan.discAtOnce && wanted != 2)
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
  CheckDrive(&ready);
  if (!ready.empty()) out.Line(ready);

  // Start: the medium must be a writable CD-R.
  vcdrTestUnitReady();
  _cdrMedium_t medium{};
  if (cdrGetMedium(&medium) != 0) return Failure(text::kGeneralError, 199);
  if (medium.bNotCdr) return Failure(text::kNoCdInserted, 102);
  if (medium.bAppendable == 0) return Failure(text::kNotWritable, 109);

  // A working directory too long for the buffer gives no path: then the image is built on the
  // fly, as the dialog does, instead of trying to open an empty file name.
  char tempPath[4096] = "";
  const bool haveTempPath =
      zezGetTempImagePath(tempPath, sizeof tempPath) > 0 && tempPath[0] != '\0';
  bool tempWritten = false;
  if (plan.tempImage && plan.tree >= 0 && haveTempPath)
    tempWritten = WriteTemporaryImage(plan.tree, tempPath);
  // The finished temporary image is removed at the end, and by a Ctrl-C outside the recordings.
  std::optional<FileRemovedOnInterrupt> tempGuard;
  if (tempWritten) tempGuard.emplace(tempPath);

  std::string statusText;
  int result;
  switch (plan.writeOption) {
    case ZEZ_WRITE_QUICK_TEST:
      result = RecordOnce(plan, ZEZ_TEST_QUICK, tempWritten, &statusText);
      break;
    case ZEZ_WRITE_FULL_TEST:
      result = RecordOnce(plan, ZEZ_TEST_FULL, tempWritten, &statusText);
      break;
    case ZEZ_WRITE_ONLY:
      result = RecordOnce(plan, ZEZ_TEST_OFF, tempWritten, &statusText);
      break;
    default: {
      const unsigned char testMode =
          plan.writeOption == ZEZ_WRITE_AFTER_FULL_TEST ? ZEZ_TEST_FULL : ZEZ_TEST_QUICK;
      result = RecordOnce(plan, testMode, tempWritten, &statusText);
      if (result == 0) {
        out.Line(statusText);
        std::string again;
        if (CheckDrive(&again) == 0)
          result = RecordOnce(plan, ZEZ_TEST_OFF, tempWritten, &statusText);
      }
      break;
    }
  }
  if (tempWritten) {
    std::error_code ec;
    std::filesystem::remove(tempPath, ec);
  }
  if (result != 0) return Failure(statusText, result);
  out.Out(statusText);
  return kExitOk;
}

}  // namespace

std::vector<CommandInfo> BurnCommands() {
  return {
      {"burn",
       "FILE.cdx [--speed 1|2] [--dao|--tao] [--test quick|full] [--then-write]\n"
       "            [--close open|session|disc] [--copy-permitted] [--temp-image]\n"
       "            [--volume-date DATE]",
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
        kVolumeDateOption},
       RunBurn,
       "The disc is ejected when the recording ends; the next dwcli command that uses the disc\n"
       "closes the tray again. Ctrl-C is refused while the recorder writes."}};
}

}  // namespace dwcli
