// Walking a folder tree on disk the way both front ends add it to a layout: entries in one
// order (ASCII case-insensitive, ties by bytes, whatever the locale), folders followed through
// links but never into one of their own ancestors (by device and inode), and every entry that
// is not walked handed to the caller with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dwjobs/export.h"

namespace dwjobs {

enum class SkipReason {
  kLoop,        // a link back to a folder that contains it
  kSpecial,     // a named pipe, socket or device
  kUnreadable,  // a folder that cannot be listed, or an entry that cannot be examined
  kPathTooLong  // beyond the 240-character rule of the layout
};

struct SkippedEntry {
  std::string path;
  SkipReason reason;
};

// The message shown for a skipped entry.
DWJOBS_API std::string SkipText(const SkippedEntry& entry);

struct FolderEntry {
  std::string name;
  std::string path;  // the disk path (folder path joined with name)
  bool folder = false;
  std::uint64_t size = 0;  // bytes of a file
  std::uint64_t device = 0, inode = 0;
  bool link = false;          // a symbolic link, listed as itself (a walk that keeps links)
  std::uint32_t mode = 0;     // type and permissions (links followed)
  std::int64_t modified = 0;  // seconds since 1970
  bool maybeLink = true;      // false when the folder's listing said it is no symbolic link
};

// Folder listings kept from one walk for the next (the count before a drop), so that no
// folder is listed and no entry examined twice.
class DWJOBS_API FolderListings {
 public:
  struct Listing {
    std::vector<FolderEntry> entries;
    std::vector<SkippedEntry> skipped;
  };
  void Keep(const std::string& folder, Listing listing);
  // The listing kept for folder, handed over once; false when there is none.
  bool Take(const std::string& folder, Listing* listing);

 private:
  std::unordered_map<std::string, Listing> listings_;
};

// The one order of entries in a folder.
DWJOBS_API bool EntryNameBefore(const std::string& a, const std::string& b);

// Lists the files and folders directly in `folder`, in the one order. Special files and entries
// that cannot be examined go to `skipped`. False when the folder cannot be listed. Links are
// followed, or with keepLinks listed as files of their own (link set, dangling ones too).
DWJOBS_API bool ListFolder(const std::string& folder, std::vector<FolderEntry>* entries,
                           std::vector<SkippedEntry>* skipped, bool keepLinks = false);

// What a walk does at each step.
class DWJOBS_API FolderVisitor {
 public:
  virtual ~FolderVisitor();
  enum Step { kGoOn, kSkip, kStop };
  // A folder about to be entered (the walk's top folder too); kSkip leaves it out.
  virtual Step EnterFolder(const FolderEntry& folder) = 0;
  virtual void LeaveFolder(const FolderEntry& folder) = 0;
  virtual Step File(const FolderEntry& file) = 0;
  virtual void Skipped(const SkippedEntry& entry) = 0;
};

// Walks the folder `path` and everything below it. False when the visitor stopped the walk.
// Folders whose listing `listings` keeps are not listed again. With keepLinks, links below it (to
// folders too) are visited as files and not followed: the layout keeps them as links when Rock
// Ridge is on.
DWJOBS_API bool WalkFolder(const std::string& path, FolderVisitor& visitor,
                           FolderListings* listings = nullptr, bool keepLinks = false);
// The facts of one path as the walk sees them (links followed); false when it cannot be
// examined.
DWJOBS_API bool DescribePath(const std::string& path, FolderEntry* entry, bool* special);

// Files and bytes below the given paths (files and folders), walked as above. With `keep`,
// the listings are kept there for the walk that follows, which must keep links as this one did.
DWJOBS_API void CountFiles(const std::vector<std::string>& paths, int* files, std::uint64_t* bytes,
                           FolderListings* keep = nullptr, bool keepLinks = false);

}  // namespace dwjobs
