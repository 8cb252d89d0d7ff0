// verify and mkiso: source verification (Verify Source) and Write ISO Image.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/drive_session.h"
#include "app/layout_file.h"
#include "app/standard_output.h"
#include "app/texts.h"
#include "app/verify_sources.h"
#include "commands/commands.h"
#include "commands/image_options.h"
#include "dwhost/ui.h"
#include "dwjobs/disc_jobs.h"
#include "dwlayout.h"
#include "terminal/console.h"
#include "terminal/progress.h"

namespace dwcli {
namespace {

int RunVerify(Context&, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  if (int failed = OpenLayoutFile(args.operands[0])) return failed;
  const int failed = VerifySources(true);
  if (failed == kVerifyCancelled) return Failure(text::kCancelled, 201);
  if (failed > 0)
    return Failure(std::to_string(failed) + " source(s) missing or unreadable", failed);
  return kExitOk;
}

// The bar of an image sent to standard output: once the engine has made its file, an interrupt
// removes it with its private folder.
class StreamedImageProgress : public TerminalProgress {
 public:
  explicit StreamedImageProgress(StandardOutputFile& output)
      : TerminalProgress("writing"), output_(output) {}
  void SetRange(int lower, int upper) override {
    output_.GuardWhatWasWritten();
    TerminalProgress::SetRange(lower, upper);
  }

 private:
  StandardOutputFile& output_;
};

int RunMkiso(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 1, 1, "FILE.cdx");
  if (!args.Has("-o"))
    throw UsageError("name the image file with -o OUT.iso (- for standard output)");
  const bool toStandardOutput = IsStandardOutput(args.Value("-o"));
  std::optional<StandardOutputFile> streamed;
  if (toStandardOutput) {
    streamed.emplace("image.iso");
    if (streamed->path().empty()) return Failure(streamed->error());
  }
  const std::string output = toStandardOutput ? streamed->path() : AbsolutePath(args.Value("-o"));
  ApplyVolumeDate(args);
  if (!toStandardOutput)
    if (int refused = RefuseExistingOutput(output)) return refused;
  if (int failed = OpenLayoutFile(args.operands[0])) return failed;
  const int tree = TreeTrackIndex();
  if (tree < 0 || zezGetTotalEntry() == 0) {
    Failure(text::kInvalidParameter, 1);
    Console::Get().Line(tree < 0 ? "dwcli: the layout has no data track of folders and files to "
                                   "write as an image"
                                 : "dwcli: the data track is empty: add files and folders first");
    return kExitFailure;
  }

  // Write ISO Image first verifies the sources and stops when one is missing. For a blank
  // medium the check is folded into the write (one open per source): when the write meets a
  // source the check would report, the check runs after all and reports as before.
  const bool blank = args.Has("--blank");
  const auto verify = [] {
    const int missing = VerifySources(false);
    if (missing == kVerifyCancelled) return Failure(text::kCancelled, 201);
    if (missing > 0)
      return Failure(std::to_string(missing) + " source(s) missing or unreadable", missing);
    return 0;
  };
  if (!blank)
    if (int failed = verify()) return failed;

  // Without --blank the engine may ask whether a blank medium is used; answering No reads the
  // first writable address of the disc in the recorder, so the recorder is opened for it.
  DriveSession drive;
  if (blank) {
    context.ui->PresetAnswer(text::kWriteIsoQuestionCaption, IDYES);
  } else {
    std::string message;
    if (drive.Open(context.global, &message) == 0) drive.CloseTray();
  }

  std::uint32_t capacity = 0, used = 0;
  zezGetSpace(&capacity, &used);
  _zezTrackProp_t track{};
  zezGetTrackProp(tree, &track, 0);
  // With the check folded into the write, a source the check would report ends the write; the
  // check then runs for its report (refusal), or, all sources being there now, the image is
  // written as without the folded check.
  int refusal = 0;
  const auto write = [&](TerminalProgress& progress) {
    const int result = blank ? vfsWriteIsoCheckingSources(tree, output.c_str(), &progress, nullptr)
                             : vfsWriteIso(tree, output.c_str(), &progress, nullptr);
    if (result != ZEZ_SOURCE_UNVERIFIED) return result;
    progress.Finish();
    refusal = verify();
    return refusal != 0 ? result : vfsWriteIso(tree, output.c_str(), &progress, nullptr);
  };
  int result;
  if (toStandardOutput) {
    StreamedImageProgress progress(*streamed);
    progress.SetWorkBytes(static_cast<std::uint64_t>(track.dwLength) * 2048);
    result = write(progress);
    if (refusal != 0) return refusal;
    progress.Finish();
    // The image is whole only once all of it reached the reader.
    if (result == ZEZ_OK && !streamed->Send()) return Failure(streamed->error());
  } else {
    ImageProgress progress("writing", output);
    progress.SetWorkBytes(static_cast<std::uint64_t>(track.dwLength) * 2048);
    result = write(progress);
    if (refusal != 0) return refusal;
    if (result == 0) progress.Keep();
    progress.Finish();
  }
  const std::string shownPath = toStandardOutput ? "-" : output;
  if (result == ZEZ_OK) {
    Console::Get().Line(std::string(text::kWriteIsoCaption) + ": " +
                        dwjobs::WriteIsoResultText(result, shownPath));
    return kExitOk;
  }
  const std::string text = dwjobs::WriteIsoResultText(result, shownPath);
  if (!text.empty()) return Failure(text, result);
  return Failure(result == ZEZ_SOURCE_NOT_OPENED ? "no image written" : EngineResultMeaning(result),
                 result);
}

}  // namespace

std::vector<CommandInfo> ImageCommands() {
  return {
      {"verify",
       "FILE.cdx",
       "check that every source file of the layout can still be read (Verify Source)",
       {},
       RunVerify,
       "One line per problem: [File not found]PATH, [Can't access file]PATH, or the path of a "
       "track."},
      {"mkiso",
       "FILE.cdx -o OUT.iso|- [--blank] [--volume-date DATE]",
       "write the data track as an ISO 9660 image (Write ISO Image)",
       {{"-o", "OUT.iso", "the image file to write; - writes it to standard output"},
        {"--blank", "",
         "the image is for a blank CD-R: answers the blank-medium question with Yes"},
        kVolumeDateOption},
       RunMkiso,
       "The image is only usable at the address where it will be recorded. For a blank disc "
       "answer\n"
       "the question with Yes (--blank); to continue a multisession disc, answer No (--no) with "
       "the\n"
       "disc in the recorder, and the image is placed at the disc's next writable address."},
  };
}

}  // namespace dwcli
