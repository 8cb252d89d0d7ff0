// add: files and folders into the data track, or image and WAV files as tracks, exactly as the
// GUI's drop on its tree pane: the 240-character path rule, the name check and conversion with
// the engine's dialogs, the free space counted down file by file, and the "Add Track Error"
// messages for refused tracks.
#include <sys/stat.h>

#include <algorithm>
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
#include "dwlayout.h"
#include "terminal/console.h"
#include "terminal/progress.h"
#include "terminal/ui_host.h"

namespace dwcli {
namespace {

namespace fs = std::filesystem;

const char* AddTrackErrorText(int result, bool fromTyping) {
  switch (result) {
    case 7:
      return text::kTrackTooShort;
    case 8:
      return text::kTooManyTracks;
    case 10:
      return text::kDiskSpaceNotEnough;
    case 11:
      return fromTyping ? text::kApplicationError : text::kSpaceNotEnough;
    case 13:
      return text::kMixedOneData;
    case 14:
      return text::kFirstMustBeData;
    case 15:
      return text::kWavNot44k;
    case 17:
      return fromTyping ? text::kMustBeWav : text::kApplicationError;
    case 18:
      return fromTyping ? text::kMustBeIso : text::kApplicationError;
    case 19:
      return fromTyping ? text::kMustBeIsoOrWav : text::kApplicationError;
    case 21:
      return fromTyping ? text::kIsoNotMode1 : text::kApplicationError;
    case 22:
      return fromTyping ? text::kIsoNotMode2 : text::kApplicationError;
    case 24:
      return fromTyping ? text::kOneIsoPerSession : text::kApplicationError;
    case 25:
      return fromTyping ? text::kIsoNotMode1Form1 : text::kApplicationError;
    default:
      return text::kApplicationError;
  }
}

// ---- tracks (a drop on the session) ----

int AddTracks(const std::vector<std::string>& paths) {
  int failure = 0;
  for (const std::string& typed : paths) {
    std::string path = AbsolutePath(typed);
    _zezTrackProp_t record{};
    record.dwOption1 = 1;
    record.dwOption2 = 1;
    record.dwEmphasis = 0;  // a WAV carries no emphasis
    record.bWriteSpeed = 2;
    record.lpszSource = path.data();
    eTrackSource source = TS_TREE;
    unsigned char mode = 0;
    eBlockSize blockSize = BS_2048;
    int result = zezGetTrackType(path.data(), &source, &mode, &blockSize);
    bool fromTyping = true;
    if (result == 2) {
      Failure(typed + ": " + EngineResultMeaning(2), 2);
      failure = 2;
      continue;
    }
    if (result == 0) {
      record.eSource = source;
      record.bMode = mode;
      record.eBlkSize = blockSize;
      result = zezAddTrack(&record);
      fromTyping = false;
    }
    if (result != 0) {
      dwhost::MessageBox(AddTrackErrorText(result, fromTyping), text::kAddTrackError,
                         MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
      Failure(typed + ": track not added", result);
      failure = result;
      continue;
    }
    Console::Get().Line("track added: " + BaseName(path) + " (" + ModeLabel(mode) + ")");
  }
  return failure;
}

// ---- files and folders (a drop on the data track or one of its folders) ----

class TreeDrop {
 public:
  TreeDrop(int track, TerminalProgress* progress, const TerminalUiHost* ui)
      : track_(track), progress_(progress), ui_(ui) {
    std::uint32_t capacity = 0, used = 0;
    zezGetSpace(&capacity, &used);
    free_ = used > capacity ? 0 : capacity - used;
  }

  // Handles one path given on the command line; false stops the drop (as a 0 result does in
  // the GUI).
  bool AddPath(const std::string& layoutDir, const std::string& typed) {
    const std::string path = AbsolutePath(typed);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
      Failure(typed + ": " + EngineResultMeaning(2), 2);
      failure_ = 2;
      return false;
    }
    if (fs::is_directory(status)) {
      const std::string name = BaseName(path);
      if (name.empty() || path == "/") {
        failure_ = 2;
        return false;
      }
      const bool goOn = AddFolder(layoutDir, path);
      ResetAutoConvert();
      return goOn;
    }
    AddFile(path);
    return true;
  }

  int failure() const { return failure_; }
  int filesAdded() const { return filesAdded_; }
  int foldersAdded() const { return foldersAdded_; }

 private:
  // Returns 0 to stop (cancel), 11 when the medium is full, 1 to go on.
  int AddFile(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    const std::uint32_t blocks = ec ? 0 : static_cast<std::uint32_t>(size / 2048 + 1);
    if (static_cast<std::uint64_t>(blocks) + 150 > free_) {
      dwhost::MessageBox(text::kSpaceNotEnough, text::kAppName,
                         MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_SETFOREGROUND);
      failure_ = 11;
      return 11;
    }
    free_ -= blocks;
    const std::string name = BaseName(path);
    const int keptBefore = ui_ ? ui_->keptFiles() : 0;
    const int result = vfsAddFile(track_, name.c_str(), path.c_str(), 1, replaceAll_ ? 1 : 0, 1);
    Step(ec ? 0 : size);
    switch (result) {
      case 0:
        // No to the replace question also ends in 0, with the old entry kept.
        if (!ui_ || ui_->keptFiles() == keptBefore) ++filesAdded_;
        return 1;
      case 201:
      case 205:
        failure_ = 201;
        return 0;
      case 203:
        ++filesAdded_;
        replaceAll_ = true;
        return 1;
      case 200:
      case 204:
        return 1;
      default:
        // The GUI goes on silently; a terminal user is told what was not added.
        Failure(path + ": not added - " + EngineResultMeaning(result), result);
        return 1;
    }
  }

  // Returns false to stop everything.
  bool AddFolder(const std::string& parentLayoutPath, const std::string& diskPath) {
    const std::string name = BaseName(diskPath);
    const std::size_t pathLength = parentLayoutPath.size() + name.size();
    if (pathLength >= 241) {
      dwhost::MessageBox(text::kPathTooLong, text::kAppName, MB_OK | MB_ICONEXCLAMATION);
      failure_ = 1;
      return true;
    }
    char converted[260] = "";
    std::string useName = name;
    const int check = vfsCheckName(track_, name.c_str(), converted, 1, tooDeep_ ? 0 : 1);
    if (check == 0 || check == 206) {
      useName = converted;
    } else if (check == 32) {
      tooDeep_ = true;
      failure_ = 32;
      return true;
    } else if (check == 200) {
      return true;
    } else if (check == 201) {
      failure_ = 201;
      return false;
    }
    const int made = vfsMakeDir(track_, useName.c_str(), diskPath.c_str(), replaceAll_ ? 0 : 1);
    if (made == 201) {
      failure_ = 201;
      return false;
    }
    if (made == 0) ++foldersAdded_;
    if (made == 203) replaceAll_ = true;
    if (vfsChangeDir(track_, useName.c_str()) != 0) return true;
    status_.SetWindowText(Substitute(text::kAddingDirectory, diskPath));
    const std::string layoutPath = parentLayoutPath + useName + "\\";

    std::vector<std::string> entries = dwhost::ListDirectory(diskPath);
    for (const std::string& entry : entries) {
      const std::string child = dwhost::JoinPath(diskPath, entry);
      std::error_code ec;
      const fs::file_status status = fs::status(child, ec);
      if (ec) continue;
      if (fs::is_directory(status)) {
        if (!AddFolder(layoutPath, child)) {
          vfsChangeDir(track_, "..");
          return false;
        }
      } else if (fs::is_regular_file(status)) {
        if (pathLength + entry.size() > 240) {
          dwhost::MessageBox(text::kPathTooLong, text::kAppName, MB_OK | MB_ICONEXCLAMATION);
          failure_ = 1;
          continue;
        }
        const int result = AddFile(child);
        if (result == 0 || result == 11) {
          vfsChangeDir(track_, "..");
          return false;
        }
      }
    }
    vfsChangeDir(track_, "..");
    return true;
  }

  void Step(std::uintmax_t) {
    if (progress_) progress_->OffsetPos(1);
  }

  int track_;
  TerminalProgress* progress_;
  const TerminalUiHost* ui_;
  std::uint64_t free_ = 0;
  bool replaceAll_ = false;
  bool tooDeep_ = false;
  int failure_ = 0;
  int filesAdded_ = 0;
  int foldersAdded_ = 0;
  TerminalStatus status_;
};

// Files below the given paths and their bytes, for the progress bar.
void CountWork(const std::vector<std::string>& paths, int* files, std::uint64_t* bytes) {
  for (const std::string& path : paths) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      for (auto it = fs::recursive_directory_iterator(
               path, fs::directory_options::skip_permission_denied, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) {
          ++*files;
          *bytes += it->file_size(ec);
        }
      }
    } else if (fs::is_regular_file(path, ec)) {
      ++*files;
      *bytes += fs::file_size(path, ec);
    }
  }
}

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
  if (asTracks) {
    failure = AddTracks(paths);
  } else {
    const std::string target = TreePath(args.Value("--to", "\\"));
    int level = 0;
    if (vfsGetDirectoryLevel(tree, target.c_str(), &level) != 0)
      return Failure(target + ": " + EngineResultMeaning(2), 2);
    vfsEnableAutoConvertName(0);
    vfsChangeDir(tree, target.c_str());
    int files = 0;
    std::uint64_t bytes = 0;
    CountWork(paths, &files, &bytes);
    // Only a drop of many files is long work with a bar; setting the range already draws it.
    const bool withBar = files > 20;
    TerminalProgress progress("adding");
    progress.SetWorkBytes(bytes);
    if (withBar) progress.SetRange(0, files);
    TreeDrop drop(tree, withBar ? &progress : nullptr, context.ui);
    const std::string layoutDir = target == "\\" ? "\\" : target + "\\";
    for (const std::string& path : paths) {
      if (!drop.AddPath(layoutDir, path)) break;
    }
    progress.Finish();
    failure = drop.failure();
    Console::Get().Line(std::to_string(drop.filesAdded()) + " files and " +
                        std::to_string(drop.foldersAdded()) + " folders added to " + target);
  }
  zezRefreshPosition();
  bool full = false;
  const std::string space = SpaceText(&full);
  if (full)
    dwhost::MessageBox(text::kSpaceNotEnough, text::kAppName,
                       MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  if (int failed = SaveLayoutFile(file)) return failed;
  Console::Get().Out(space);
  return failure == 0 ? kExitOk : kExitFailure;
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
       "(skip / keep). Adding stops at the first file that does not fit on the medium."}};
}

}  // namespace dwcli
