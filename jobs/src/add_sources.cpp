// Adding sources to the layout (see add_sources.h).
#include "dwjobs/add_sources.h"

#include <algorithm>

#include "dwhost/ui.h"
#include "dwjobs/texts.h"

namespace dwjobs {
namespace {

constexpr std::uint32_t kPregapBlocks = 150;
constexpr std::size_t kPathLengthLimit = 240;
constexpr int kNameBuffer = 512;
// vfsAddFile's answer when the user cancels the replace question of a file.
constexpr int kReplaceCancelled = 205;
// The drop's failure when the path rule kept something out.
constexpr int kPathRuleFailure = 1;

// The length the path rule counts for a layout path or name: its bytes; with Rock Ridge on,
// whose entries keep the full names while the Joliet names are cut to 64 characters, the
// characters of each component up to 64.
std::size_t RuleLength(const std::string& path) {
  if (zezGetRockRidge() == 0) return path.size();
  std::size_t total = 0, component = 0;
  for (char c : path) {
    if (c == '\\') {
      total += std::min<std::size_t>(component, 64) + 1;
      component = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++component;
    }
  }
  return total + std::min<std::size_t>(component, 64);
}

void SpaceMessage() {
  dwhost::MessageBox(text::kSpaceNotEnough, text::kAppName,
                     MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_SETFOREGROUND);
}

void PathTooLongMessage() {
  dwhost::MessageBox(text::kPathTooLong, text::kAppName, MB_OK | MB_ICONEXCLAMATION);
}

// One drop: the free space is counted down from what the layout had free when it began.
class TreeDrop : public FolderVisitor {
 public:
  TreeDrop(int track, const std::string& layoutFolder, DropView& view, FolderListings* listings)
      : track_(track), view_(view), listings_(listings) {
    std::uint32_t capacity = 0, used = 0;
    zezGetSpace(&capacity, &used);
    free_ = used > capacity ? 0 : capacity - used;
    layoutPaths_.push_back(layoutFolder);
  }

  // One of the dropped paths; false stops the drop.
  bool AddPath(const std::string& path) {
    FolderEntry entry;
    bool special = false;
    if (!DescribePath(path, &entry, &special)) {
      out_.failure = ZEZ_NOT_FOUND;
      out_.missing = path;
      return false;
    }
    if (special) {
      Skipped({path, SkipReason::kSpecial});
      return true;
    }
    if (entry.folder) {
      if (entry.name.empty() || path == "/") {  // a drive's root has no name of its own
        out_.failure = ZEZ_NOT_FOUND;
        return false;
      }
      // With Rock Ridge on, links below the folder (to folders too) are kept as links.
      const bool goOn = WalkFolder(path, *this, listings_, zezGetRockRidge() != 0);
      ResetAutoConvert();
      return goOn;
    }
    return File(entry) != kStop;
  }

  Step EnterFolder(const FolderEntry& folder) override {
    const std::string& parent = layoutPaths_.back();
    // The folder's path in the layout: its parent's path with separators, then its own name.
    if (RuleLength(parent) + RuleLength(folder.name) > kPathLengthLimit) {
      PathTooLongMessage();
      out_.failure = kPathRuleFailure;
      out_.skipped.push_back({folder.path, SkipReason::kPathTooLong});
      return kSkip;
    }
    char converted[kNameBuffer] = {};
    const std::string diskName = folder.name.substr(0, kNameBuffer / 2);
    std::string name = folder.name;
    const int check = vfsCheckName(track_, diskName.c_str(), converted, 1, tooDeep_ ? 0 : 1);
    if (check == ZEZ_OK || check == ZEZ_ANSWER_RENAME_ALL) {
      name = converted;
    } else if (check == ZEZ_TOO_DEEP) {
      tooDeep_ = true;
      out_.failure = ZEZ_TOO_DEEP;
      return kSkip;
    } else if (check == ZEZ_ANSWER_SKIP) {
      return kSkip;
    } else if (check == ZEZ_ANSWER_CANCEL) {
      return Cancelled();
    }
    const int made = vfsMakeDir(track_, name.c_str(), folder.path.c_str(), replaceAll_ ? 0 : 1);
    if (made == ZEZ_ANSWER_CANCEL) return Cancelled();
    if (made == ZEZ_OK) ++out_.foldersAdded;
    if (made == ZEZ_ANSWER_YES_TO_ALL) replaceAll_ = true;
    // Into the folder (new or existing). An entry of that name that is a file is no folder to
    // fill: the dropped folder is skipped rather than poured into the parent.
    if (vfsChangeDir(track_, name.c_str()) != ZEZ_OK) return kSkip;
    view_.FolderStarted(folder.path);
    layoutPaths_.push_back(parent + name + "\\");
    return kGoOn;
  }

  void LeaveFolder(const FolderEntry&) override {
    vfsChangeDir(track_, "..");
    layoutPaths_.pop_back();
  }

  Step File(const FolderEntry& file) override {
    // The file's path: the folder's layout path without its last separator, then the name.
    const std::string& folder = layoutPaths_.back();
    if (layoutPaths_.size() > 1 &&
        RuleLength(folder) - 1 + RuleLength(file.name) > kPathLengthLimit) {
      PathTooLongMessage();
      out_.failure = kPathRuleFailure;
      out_.skipped.push_back({file.path, SkipReason::kPathTooLong});
      return kGoOn;
    }
    const std::uint32_t blocks = static_cast<std::uint32_t>(file.size / 2048 + 1);
    if (static_cast<std::uint64_t>(blocks) + kPregapBlocks > free_) {
      out_.noRoomFor = file.path;
      out_.noRoomBlocks = static_cast<std::uint64_t>(blocks) + kPregapBlocks;
      out_.freeBlocks = free_;
      SpaceMessage();
      out_.failure = ZEZ_MEDIUM_NO_SPACE;
      out_.stopped = true;
      return kStop;
    }
    free_ -= blocks;
    // The walk's look at the file goes with it: the engine need not look again.
    const vfsSourceFacts facts{file.mode, file.size, static_cast<long long>(file.modified),
                               file.maybeLink ? 1 : 0};
    const int result = vfsAddFileKnown(track_, file.name.c_str(), file.path.c_str(), 1,
                                       replaceAll_ ? 1 : 0, 1, &facts);
    view_.FileDone(file.size);
    switch (result) {
      case ZEZ_OK:
        ++out_.filesAdded;
        return kGoOn;
      case ZEZ_ANSWER_CANCEL:
      case kReplaceCancelled:
        return Cancelled();
      case ZEZ_ANSWER_YES_TO_ALL:
        ++out_.filesAdded;
        replaceAll_ = true;
        return kGoOn;
      case ZEZ_ANSWER_SKIP:
      case ZEZ_ANSWER_NO:
        return kGoOn;
      default:
        out_.refused.push_back({file.path, result});
        return kGoOn;
    }
  }

  void Skipped(const SkippedEntry& entry) override { out_.skipped.push_back(entry); }

  DropOutcome Outcome() {
    out_.stopped = out_.stopped || out_.failure == ZEZ_ANSWER_CANCEL || !out_.missing.empty();
    return out_;
  }

 private:
  Step Cancelled() {
    out_.failure = ZEZ_ANSWER_CANCEL;
    out_.stopped = true;
    return kStop;
  }

  int track_;
  DropView& view_;
  FolderListings* listings_;
  std::uint64_t free_ = 0;
  bool replaceAll_ = false;
  bool tooDeep_ = false;
  std::vector<std::string> layoutPaths_;  // of the folders entered, innermost last
  DropOutcome out_;
};

}  // namespace

DropView::~DropView() = default;
void DropView::FolderStarted(const std::string&) {}
void DropView::FileDone(std::uint64_t) {}

DropOutcome AddToTreeFolder(int treeTrack, const std::string& layoutFolder,
                            const std::vector<std::string>& paths, DropView& view,
                            FolderListings* listings) {
  vfsEnableAutoConvertName(0);
  vfsChangeDir(treeTrack, layoutFolder.c_str());
  TreeDrop drop(treeTrack, layoutFolder, view, listings);
  for (const std::string& path : paths)
    if (!drop.AddPath(path)) break;
  return drop.Outcome();
}

_zezTrackProp_t NewTrackRecord(char* source) {
  _zezTrackProp_t record{};
  record.dwOption1 = 1;
  record.dwOption2 = 1;
  record.dwEmphasis = 0;  // a WAV carries no emphasis
  record.bWriteSpeed = 2;
  record.lpszSource = source;
  return record;
}

TrackAdded AddTrackFile(const std::string& path) {
  std::string source = path;
  _zezTrackProp_t record = NewTrackRecord(source.data());
  eTrackSource kind = TS_TREE;
  unsigned char mode = 0;
  eBlockSize blockSize = BS_2048;
  TrackAdded added;
  added.result = zezGetTrackType(source.data(), &kind, &mode, &blockSize);
  added.fromTyping = true;
  added.mode = mode;
  if (added.result != ZEZ_OK) return added;
  record.eSource = kind;
  record.bMode = mode;
  record.eBlkSize = blockSize;
  added.result = zezAddTrack(&record);
  added.fromTyping = false;
  return added;
}

const char* AddTrackErrorText(int result, bool fromTyping) {
  switch (result) {
    case ZEZ_TRACK_TOO_SHORT:
      return text::kTrackTooShort;
    case ZEZ_TOO_MANY_TRACKS:
      return text::kTooManyTracks;
    case ZEZ_DEST_NO_SPACE:
      return text::kDiskSpaceNotEnough;
    case ZEZ_MIXED_ONE_DATA:
      return text::kMixedOneData;
    case ZEZ_FIRST_MUST_BE_DATA:
      return text::kFirstMustBeData;
    case ZEZ_WAV_NOT_CD_AUDIO:
      return text::kWavNot44k;
    default:
      break;
  }
  if (!fromTyping)
    return result == ZEZ_MEDIUM_NO_SPACE ? text::kSpaceNotEnough : text::kApplicationError;
  switch (result) {
    case ZEZ_NOT_FOUND:
      return text::kSourceNotFound;
    case ZEZ_EXT_WAV_ONLY:
      return text::kMustBeWav;
    case ZEZ_EXT_ISO_ONLY:
      return text::kMustBeIso;
    case ZEZ_EXT_ISO_OR_WAV:
      return text::kMustBeIsoOrWav;
    case ZEZ_IMAGE_NOT_MODE1:
      return text::kIsoNotMode1;
    case ZEZ_IMAGE_NOT_MODE2:
      return text::kIsoNotMode2;
    case ZEZ_SECOND_IMAGE:
      return text::kOneIsoPerSession;
    case ZEZ_IMAGE_NOT_MODE1_M2F1:
      return text::kIsoNotMode1Form1;
    default:
      return text::kApplicationError;
  }
}

}  // namespace dwjobs
