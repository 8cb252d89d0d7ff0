// The folder walk (see folder_walk.h).
#include "dwjobs/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "dwhost/fd.h"

namespace dwjobs {
namespace {

// Walks a folder tree depth first and hands folders, files and skipped entries to a FolderVisitor
// in a fixed, case-blind name order. ListFolder reads and sorts one folder, and Walker recurses
// through such listings, keeping the chain of open folders to detect loops. CountFiles can store
// its listings in a FolderListings, and a later WalkFolder given the same object uses them up
// instead of reading those folders again. Both passes should use the same keepLinks, because a
// stored listing is taken as it is.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Trailing slashes are dropped first, so "/a/b/" gives "b"; the root "/" gives an empty name.
std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Avoids a double slash when the folder already ends in one, as the root does.
std::string Join(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Sizes are taken from regular files only; a folder gets 0. The link fields are left to the
// caller.
void Fill(const struct stat& st, FolderEntry* entry) {
  entry->mode = static_cast<std::uint32_t>(st.st_mode);
  entry->modified = static_cast<std::int64_t>(st.st_mtime);
  entry->folder = S_ISDIR(st.st_mode);
  entry->size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  entry->device = st.st_dev;
  entry->inode = st.st_ino;
}

bool IsSpecial(const struct stat& st) { return !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode); }

class Walker {
 public:
  // With keep set the listings go into `listings`; else they are taken from there when kept.
  Walker(FolderVisitor& visitor, FolderListings* listings, bool keep, bool keepLinks)
      : visitor_(visitor), listings_(listings), keep_(keep), keepLinks_(keepLinks) {}

  // False when stopped.
  bool Folder(const FolderEntry& folder) {
    // Compares device and inode, since a link reaches the same folder under another path. Only
    // open ancestors count, so a folder linked twice side by side is walked twice.
    for (const auto& ancestor : ancestors_) {
      if (ancestor.first == folder.device && ancestor.second == folder.inode) {
        visitor_.Skipped({folder.path, SkipReason::kLoop});
        return true;
      }
    }
    FolderListings::Listing listing;
    std::vector<FolderEntry>& entries = listing.entries;
    std::vector<SkippedEntry>& skipped = listing.skipped;
    // Stored listings are used only in a pass that does not store them itself.
    const bool kept = !keep_ && listings_ != nullptr && listings_->Take(folder.path, &listing);
    if (!kept && !ListFolder(folder.path, &entries, &skipped, keepLinks_)) {
      // Not added empty and silent: the caller hears of it and nothing is entered.
      visitor_.Skipped({folder.path, SkipReason::kUnreadable});
      return true;
    }
    // Called only once the folder could be listed. A folder that is stopped or skipped here gets
    // no LeaveFolder and no reports of its skipped entries.
    const FolderVisitor::Step step = visitor_.EnterFolder(folder);
    if (step == FolderVisitor::kStop) return false;
    if (step == FolderVisitor::kSkip) return true;
    for (const SkippedEntry& entry : skipped) visitor_.Skipped(entry);
    ancestors_.emplace_back(folder.device, folder.inode);
    bool goOn = true;
    for (const FolderEntry& entry : entries) {
      if (entry.folder)
        goOn = Folder(entry);
      else
        goOn = visitor_.File(entry) != FolderVisitor::kStop;
      if (!goOn) break;
    }
    // Also reached after a stop, so a folder that was entered is still left and the ancestor chain
    // stays paired.
    ancestors_.pop_back();
    visitor_.LeaveFolder(folder);
    // Moved last, because entries and skipped refer into the listing. The folder itself belongs to
    // the parent's listing and remains valid.
    if (keep_ && listings_ != nullptr) listings_->Keep(folder.path, std::move(listing));
    return goOn;
  }

 private:
  FolderVisitor& visitor_;
  FolderListings* listings_;
  bool keep_;
  bool keepLinks_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ancestors_;
};

}  // namespace

FolderVisitor::~FolderVisitor() = default;

// A second listing for the same path replaces the first.
void FolderListings::Keep(const std::string& folder, Listing listing) {
  listings_[folder] = std::move(listing);
}

// Hands the listing over and removes it, so each one serves a single walk; asking again returns
// false and the walker reads the folder anew.
bool FolderListings::Take(const std::string& folder, Listing* listing) {
  const auto found = listings_.find(folder);
  if (found == listings_.end()) return false;
  *listing = std::move(found->second);
  listings_.erase(found);
  return true;
}

std::string SkipText(const SkippedEntry& entry) {
  switch (entry.reason) {
    case SkipReason::kLoop:
      return entry.path + ": skipped - a link to a folder that contains it";
    case SkipReason::kSpecial:
      return entry.path + ": skipped - not a regular file or folder";
    case SkipReason::kUnreadable:
      return entry.path + ": skipped - cannot be read";
    case SkipReason::kPathTooLong:
      return entry.path + ": skipped - full path longer than 240 characters";
  }
  return entry.path;
}

// Ignores ASCII case first, then puts the shorter name first, then compares exact bytes, so only
// identical names tie: "a" comes before "B", and "File" before "file".
bool EntryNameBefore(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Follows links. On failure neither output is touched, so callers set special to false beforehand.
bool DescribePath(const std::string& path, FolderEntry* entry, bool* special) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  entry->name = BaseName(path);
  entry->path = path;
  Fill(st, entry);
  *special = IsSpecial(st);
  return true;
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries,
                std::vector<SkippedEntry>* skipped, bool keepLinks) {
  dwhost::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return false;
  DIR* dir = ::fdopendir(fd.get());
  // On this path the descriptor still belongs to fd, which closes it.
  if (dir == nullptr) return false;
  fd.release();  // the listing owns it now
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry;
    entry.name = name;
    entry.path = Join(folder, name);
    struct stat st {};
    // A link kept as a link needs no look at its target (which may not exist).
    if (keepLinks && (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) &&
        ::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode)) {
      entry.link = true;
      // These identify the link itself, not its target. Fill is not called, so size and mode keep
      // their defaults.
      entry.device = st.st_dev;
      entry.inode = st.st_ino;
      entries->push_back(std::move(entry));
      continue;
    }
    // One look at each entry, on the folder's own descriptor; links are followed.
    if (::fstatat(::dirfd(dir), name.c_str(), &st, 0) != 0) {
      // A link whose target is missing ends up here when links are followed.
      skipped->push_back({entry.path, SkipReason::kUnreadable});
      continue;
    }
    if (IsSpecial(st)) {
      skipped->push_back({entry.path, SkipReason::kSpecial});
      continue;
    }
    Fill(st, &entry);
    // Some file systems give no entry type, so a link cannot be ruled out for DT_UNKNOWN.
    entry.maybeLink = d->d_type == DT_LNK || d->d_type == DT_UNKNOWN;
    entries->push_back(std::move(entry));
  }
  ::closedir(dir);
  // readdir promises no order; sorting makes each walk of the same folder run alike.
  std::sort(entries->begin(), entries->end(), [](const FolderEntry& a, const FolderEntry& b) {
    return EntryNameBefore(a.name, b.name);
  });
  // The paths share the folder as prefix, so this orders them by name too.
  std::sort(skipped->begin(), skipped->end(), [](const SkippedEntry& a, const SkippedEntry& b) {
    return EntryNameBefore(a.path, b.path);
  });
  return true;
}

namespace {

bool Walk(const std::string& path, FolderVisitor& visitor, FolderListings* listings, bool keep,
          bool keepLinks) {
  FolderEntry top;
  bool special = false;
  if (!DescribePath(path, &top, &special) || !top.folder) {
    // special stays false when the path cannot be examined, and for a regular file, so both are
    // reported as unreadable.
    visitor.Skipped({path, special ? SkipReason::kSpecial : SkipReason::kUnreadable});
    return true;
  }
  return Walker(visitor, listings, keep, keepLinks).Folder(top);
}

}  // namespace

// Returns false only when the visitor stopped the walk; a top folder that cannot be read is
// reported as skipped and still gives true.
bool WalkFolder(const std::string& path, FolderVisitor& visitor, FolderListings* listings,
                bool keepLinks) {
  return Walk(path, visitor, listings, false, keepLinks);
}

// Adds to the caller's totals without clearing them. keep may be null, in which case no listings
// are stored.
void CountFiles(const std::vector<std::string>& paths, int* files, std::uint64_t* bytes,
                FolderListings* keep, bool keepLinks) {
  class Counter : public FolderVisitor {
   public:
    Counter(int* files, std::uint64_t* bytes) : files_(files), bytes_(bytes) {}
    Step EnterFolder(const FolderEntry&) override { return kGoOn; }
    void LeaveFolder(const FolderEntry&) override {}
    Step File(const FolderEntry& file) override {
      ++*files_;
      *bytes_ += file.size;
      return kGoOn;
    }
    void Skipped(const SkippedEntry&) override {}

   private:
    int* files_;
    std::uint64_t* bytes_;
  } counter(files, bytes);
  for (const std::string& path : paths) {
    FolderEntry entry;
    bool special = false;
    // Paths that are missing or special are passed over without a report.
    if (!DescribePath(path, &entry, &special) || special) continue;
    if (entry.folder)
      Walk(path, counter, keep, true, keepLinks);
    else
      counter.File(entry);
  }
}

}  // namespace dwjobs
