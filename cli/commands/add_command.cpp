// add: files and folders into the data track, or image and WAV files as tracks, exactly as the
// GUI's drop on its tree pane: the 240-character path rule, the name check and conversion with
// the engine's dialogs, the free space counted down file by file, and the "Add Track Error"
// messages for refused tracks.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/layout_file.h"
#include "app/texts.h"
#include "app/tree_path.h"
#include "commands/commands.h"
#include "dwhost/fs.h"
#include "dwhost/ui.h"
#include "dwjobs/add_sources.h"
#include "dwlayout.h"
#include "terminal/console.h"
#include "terminal/progress.h"
#include "terminal/ui_host.h"

namespace dwcli {
namespace {

namespace fs = std::filesystem;

// ---- tracks (a drop on the session) ----

// What is wrong with a file named .wav that the engine refused: not a WAV file at all, or a
// WAV file whose sound cannot be read.
std::string WavProblem(const std::string& path) {
  char header[12] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  const std::size_t got = file ? std::fread(header, 1, sizeof header, file) : 0;
  if (file) std::fclose(file);
  if (got < sizeof header || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0)
    return BaseName(path) + " is not a WAV file (it has no RIFF WAVE header)";
  return BaseName(path) +
         " is a WAV file whose sound cannot be read (a form of audio the decoder does not know, "
         "or a damaged file)";
}

int AddTracks(const std::vector<std::string>& paths) {
  int failure = 0;
  for (const std::string& typed : paths) {
    const std::string path = AbsolutePath(typed);
    const dwjobs::TrackAdded added = dwjobs::AddTrackFile(path);
    if (added.result == ZEZ_NOT_FOUND && added.fromTyping) {
      Failure(typed + ": " + EngineResultMeaning(ZEZ_NOT_FOUND), ZEZ_NOT_FOUND);
      // A folder is there, but a layout without a data tree takes files as tracks only.
      std::error_code ec;
      if (fs::is_directory(path, ec))
        Console::Get().Line("dwcli: " + typed +
                            " is a folder: this layout takes image and WAV files as tracks, "
                            "not folders (a data track of folders is made with dwcli new "
                            "--mode cdrom, or written as an image with dwcli mkiso)");
      failure = ZEZ_NOT_FOUND;
      continue;
    }
    if (added.result != ZEZ_OK) {
      dwhost::MessageBox(dwjobs::AddTrackErrorText(added.result, added.fromTyping),
                         text::kAddTrackError, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
      Failure(typed + ": track not added", added.result);
      // The text speaks of 44.1 kHz whatever is wrong with the file.
      if (added.result == ZEZ_WAV_NOT_CD_AUDIO) Console::Get().Line("dwcli: " + WavProblem(path));
      failure = added.result;
      continue;
    }
    Console::Get().Line("track added: " + BaseName(path) + " (" + ModeLabel(added.mode) + ")");
  }
  return failure;
}

// ---- files and folders (a drop on the data track or one of its folders) ----

// The terminal's view of a drop: the status line and, for many files, a bar.
class TerminalDropView : public dwjobs::DropView {
 public:
  explicit TerminalDropView(TerminalProgress* progress) : progress_(progress) {}
  void FolderStarted(const std::string& diskPath) override {
    status_.SetWindowText(Substitute(text::kAddingDirectory, diskPath));
  }
  void FileDone(std::uint64_t) override {
    if (progress_) progress_->OffsetPos(1);
  }

 private:
  TerminalProgress* progress_;
  TerminalStatus status_;
};

int RunAdd(Context& context, const ParsedArgs& args) {
  NeedOperands(args, 2, 100000, "FILE.cdx and the files to add");
  const std::string file = args.operands[0];
  if (int failed = OpenLayoutFile(file)) return failed;
  const std::vector<std::string> paths(args.operands.begin() + 1, args.operands.end());
  const int tree = TreeTrackIndex();
  const bool asTracks = args.Has("--as-track") || tree < 0;
  if (asTracks && args.Has("--to"))
    throw UsageError("--to names a folder of the data track; tracks have none");

  int failure = 0;
  std::vector<std::string> skips;  // "PATH: why" for each entry left out
  bool stoppedMidway = false;
  if (asTracks) {
    failure = AddTracks(paths);
  } else {
    const std::string target = TreePath(args.Value("--to", "\\"));
    int level = 0;
    if (vfsGetDirectoryLevel(tree, target.c_str(), &level) != 0)
      return Failure(target + ": " + EngineResultMeaning(2), 2);
    int files = 0;
    std::uint64_t bytes = 0;
    std::vector<std::string> absolute;
    for (const std::string& path : paths) absolute.push_back(AbsolutePath(path));
    dwjobs::FolderListings listings;  // the count's listings serve the drop
    dwjobs::CountFiles(absolute, &files, &bytes, &listings, zezGetRockRidge() != 0);
    // Only a drop of many files is long work with a bar; setting the range already draws it.
    const bool withBar = files > 20;
    TerminalProgress progress("adding");
    progress.SetWorkBytes(bytes);
    if (withBar) progress.SetRange(0, files);
    TerminalDropView view(withBar ? &progress : nullptr);
    const std::string layoutDir = target == "\\" ? "\\" : target + "\\";
    const int keptBefore = context.ui ? context.ui->keptFiles() : 0;
    const dwjobs::DropOutcome drop =
        dwjobs::AddToTreeFolder(tree, layoutDir, absolute, view, &listings);
    progress.Finish();
    // No to a replace question keeps the old entry: that file was not added.
    const int kept = context.ui ? context.ui->keptFiles() - keptBefore : 0;
    if (!drop.missing.empty()) {
      for (std::size_t i = 0; i < absolute.size(); ++i)
        if (absolute[i] == drop.missing)
          Failure(paths[i] + ": " + EngineResultMeaning(ZEZ_NOT_FOUND), ZEZ_NOT_FOUND);
    }
    for (const auto& refused : drop.refused)
      Failure(refused.path + ": not added - " + EngineResultMeaning(refused.result),
              refused.result);
    for (const dwjobs::SkippedEntry& skipped : drop.skipped)
      skips.push_back(dwjobs::SkipText(skipped));
    // The path rule and the depth rule leave entries out and go on: those are skips. A file
    // that no longer fits ends the drop with what fitted, as the GUI keeps it. A cancel, a
    // refused file or a missing path stopped it midway: nothing of it is saved.
    if (drop.failure == ZEZ_MEDIUM_NO_SPACE) failure = drop.failure;
    if (!drop.noRoomFor.empty())
      Failure(drop.noRoomFor + ": does not fit: it needs " + std::to_string(drop.noRoomBlocks) +
              " blocks, " + std::to_string(drop.freeBlocks) + " are free");
    if (drop.stopped && drop.failure != ZEZ_MEDIUM_NO_SPACE) stoppedMidway = true;
    if (!drop.refused.empty() || !drop.missing.empty()) stoppedMidway = true;
    if (stoppedMidway) failure = drop.failure ? drop.failure : ZEZ_ANSWER_CANCEL;
    Console::Get().Line(std::to_string(drop.filesAdded - kept) + " files and " +
                        std::to_string(drop.foldersAdded) + " folders added to " + target);
  }
  if (context.ui) {
    const std::vector<std::string> answered = context.ui->TakeSkipped();
    skips.insert(skips.end(), answered.begin(), answered.end());
  }
  if (!skips.empty()) {
    Console::Get().Line("skipped " + std::to_string(skips.size()) + ":");
    for (const std::string& line : skips) Console::Get().Line("  " + line);
  }
  // Saved then, the layout would hold half of what was asked for.
  if (stoppedMidway || (asTracks && failure != 0))
    return Failure(file + ": not saved, nothing was added");
  if (!skips.empty() && context.global.strict)
    return Failure(file + ": not saved: entries were left out and --strict was given");
  zezRefreshPosition();
  bool full = false;
  const std::string space = SpaceText(&full);
  if (full)
    dwhost::MessageBox(text::kSpaceNotEnough, text::kAppName,
                       MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  if (int failed = SaveLayoutFile(file)) return failed;
  Console::Get().Out(space);
  if (failure != 0) return kExitFailure;
  return skips.empty() ? kExitOk : kExitSkipped;
}

}  // namespace

std::vector<CommandInfo> AddCommands() {
  return {
      {"add",
       "FILE.cdx [--to TREE-PATH] [--as-track] PATH...",
       "add files and folders to the data track, or image and WAV files as tracks",
       {{"--to", "TREE-PATH", "folder of the data track to add into (default the root)"},
        {"--as-track", "",
         "add the files as tracks of the session even when the layout has a data tree"}},
       RunAdd,
       "Folders are added with everything in them. Names are checked for the layout's naming\n"
       "standard; the Invalid Name and replace questions take --yes (rename / replace) or --no\n"
       "(skip / keep); entries left out are listed after \"skipped N:\" and the exit status is 4\n"
       "(with --strict: 1, and nothing saved). Adding stops at the first file that does not fit\n"
       "on the medium (what fitted is saved, exit 1); after a refused file, a missing path or a\n"
       "cancel nothing is saved."}};
}

}  // namespace dwcli
