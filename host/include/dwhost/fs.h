// File-system facts: the kind of file system a path lies on, free space, file search, the
// current directory and path joining. Disk paths are native POSIX paths joined with '/'.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "dwhost/export.h"

namespace dwhost {

// The old drive type values.
enum class DriveType {
  Unknown = 0,
  NoRootDir = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  CdRom = 5,
  RamDisk = 6,
};

// The kind of the file system holding path, from the mount table (the longest mount point that
// contains it). A path that does not exist yet is judged by its nearest existing parent; an
// empty path means the current directory. NoRootDir when nothing can be resolved.
// DWRIGHT_MOUNT_TABLE may name a file in that format to use instead of the live table.
DWHOST_API DriveType GetDriveType(const std::string& path);
// The same judgement against a given mount table text (the format of /proc/self/mounts).
DWHOST_API DriveType DriveTypeInMountTable(const std::string& path, const std::string& mounts);
// The kind a file system type name stands for ("nfs" Remote, "iso9660" CdRom, ...), Fixed for
// the rest.
DWHOST_API DriveType DriveTypeOfFileSystem(const std::string& fsType);

// Bytes available to the user on the file system holding path (nearest existing parent).
// DWRIGHT_FREE_SPACE=<bytes> (decimal) is reported instead for every path, so tests can put a
// path on a full drive; a value that is not a whole number is ignored.
DWHOST_API std::optional<std::uint64_t> FreeSpace(const std::string& path);

struct FileFacts {
  bool exists = false;
  bool isDirectory = false;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // seconds since the epoch
  std::int64_t ctime = 0;
  std::int64_t atime = 0;
};

// Facts of one file or folder (symbolic links followed); nullopt when it does not exist.
DWHOST_API std::optional<FileFacts> FindFile(const std::string& path);
// The names in a folder, without "." and "..", sorted; empty when it cannot be read.
DWHOST_API std::vector<std::string> ListDirectory(const std::string& dir);

// The short 8.3 alias of a name. Linux file systems keep none: always empty.
DWHOST_API std::string ShortAlias(const std::string& path);

DWHOST_API std::string CurrentDirectory();
DWHOST_API bool SetCurrentDirectory(const std::string& dir);

// dir + '/' + name without doubling the separator; either part may be empty.
DWHOST_API std::string JoinPath(const std::string& dir, const std::string& name);
DWHOST_API bool IsAbsolutePath(const std::string& path);

}  // namespace dwhost
