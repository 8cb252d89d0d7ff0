// File-system facts over POSIX calls and the mount table.
#include "dwhost/fs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace dwhost {
namespace {

// Answers questions about paths: what kind of drive holds them, how much space is free, what a
// file or folder contains in the way of facts and names. Drive type and free space both start from
// ResolveExisting, so they also work for a path that has yet to be created. The drive type then
// comes from the longest matching mount point, its file system name and, for fixed disks, the
// kernel's removable flag. Failures come back as empty values, false or a special drive type, not
// as exceptions raised here.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // A file that cannot be opened adds nothing, so the result is empty; IsRemovableDevice then
  // answers false and the mount search finds no match.
  out << in.rdbuf();
  return out.str();
}

// Mount table fields escape blanks, tabs, newlines and backslashes as octal (\040).
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
        std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
        std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
      // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      // Skips the three digits; the loop's own increment steps past the backslash.
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The absolute, resolved form of path or of its nearest existing parent; empty when none.
std::string ResolveExisting(const std::string& path) {
  std::string p = path.empty() ? CurrentDirectory() : path;
  if (!IsAbsolutePath(p)) p = JoinPath(CurrentDirectory(), p);
  while (!p.empty()) {
    char buffer[PATH_MAX];
    // realpath fails when any component is missing, so the loop drops one trailing component at a
    // time. It also follows symbolic links, which makes the result comparable with mount points.
    if (realpath(p.c_str(), buffer)) return buffer;
    std::size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) return {};
    // If only /mnt exists, /mnt/new/file is tried as /mnt/new and then /mnt. After "/" itself
    // fails, p becomes empty, which ends the loop.
    p = slash == 0 ? (p.size() > 1 ? "/" : "") : p.substr(0, slash);
  }
  return {};
}

bool StartsWithFolder(const std::string& path, const std::string& mount) {
  // The root needs its own case: the boundary test below would look for a slash at index 1 and
  // reject /home.
  if (mount == "/") return true;
  if (path.compare(0, mount.size(), mount) != 0) return false;
  // The match must end at a component boundary, so a mount at /mnt does not claim /mnt2/file.
  return path.size() == mount.size() || path[mount.size()] == '/';
}

// Block devices the kernel marks as removable (USB sticks, card readers).
bool IsRemovableDevice(const std::string& device) {
  if (device.rfind("/dev/", 0) != 0) return false;
  std::string name = device.substr(5);
  // Partitions (sdb1, mmcblk0p1) take the flag of their disk.
  std::string disk = name;
  if (disk.rfind("mmcblk", 0) == 0 || disk.rfind("nvme", 0) == 0) {
    // These disk names end in a digit themselves, so only the part from the last 'p' goes:
    // nvme0n1p2 becomes nvme0n1. Stripping digits, as for sdb1, would damage the disk name.
    std::size_t p = disk.rfind('p');
    if (p != std::string::npos && p > 6) disk = disk.substr(0, p);
  } else {
    while (!disk.empty() && std::isdigit(static_cast<unsigned char>(disk.back()))) disk.pop_back();
  }
  // Names with a further slash, such as mapper/home, have no entry of that form under /sys/block
  // and count as not removable.
  if (disk.empty() || disk.find('/') != std::string::npos) return false;
  std::string flag = ReadWholeFile("/sys/block/" + disk + "/removable");
  return !flag.empty() && flag[0] == '1';
}

}  // namespace

DriveType DriveTypeOfFileSystem(const std::string& fsType) {
  static const char* const kRemote[] = {"nfs", "nfs4", "cifs",  "smb3", "smbfs",     "sshfs",
                                        "afs", "9p",   "ncpfs", "ceph", "glusterfs", "davfs"};
  for (const char* r : kRemote) {
    if (fsType == r) return DriveType::Remote;
  }
  // The list above holds plain names only, so fuse.sshfs is classed as remote here, by its prefix.
  if (fsType.rfind("fuse.", 0) == 0) {
    // Most FUSE file systems of a desktop are network mounts (sshfs, gvfs, rclone); local
    // helpers are told apart by name.
    static const char* const kLocalFuse[] = {"fuse.ntfs-3g", "fuse.exfat", "fuse.bindfs",
                                             "fuse.portal",  "fuse.lxcfs", "fuse.squashfuse"};
    for (const char* l : kLocalFuse) {
      if (fsType == l) return DriveType::Fixed;
    }
    return DriveType::Remote;
  }
  if (fsType == "iso9660" || fsType == "udf") return DriveType::CdRom;
  if (fsType == "tmpfs" || fsType == "ramfs") return DriveType::RamDisk;
  // Any name not matched above, ext4 as well as an unknown one, counts as a fixed disk.
  return DriveType::Fixed;
}

DriveType DriveTypeInMountTable(const std::string& path, const std::string& mounts) {
  std::string resolved = ResolveExisting(path);
  if (resolved.empty()) return DriveType::NoRootDir;
  std::istringstream in(mounts);
  std::string line;
  std::string bestMount, bestType, bestDevice;
  bool found = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, mount, type;
    if (!(fields >> device >> mount >> type)) continue;
    // Unescaping has to follow the split into fields; done earlier, a blank inside a mount point
    // would break it in two.
    device = UnescapeMountField(device);
    mount = UnescapeMountField(mount);
    // For /mnt/data/x both "/" and "/mnt/data" pass this test; the length comparison below then
    // picks the deeper one.
    if (!StartsWithFolder(resolved, mount)) continue;
    // A later mount on the same point hides the earlier one, so ">=" keeps the last.
    if (!found || mount.size() >= bestMount.size()) {
      bestMount = mount;
      bestType = type;
      bestDevice = device;
      found = true;
    }
  }
  if (!found) return DriveType::Unknown;
  DriveType kind = DriveTypeOfFileSystem(bestType);
  // Only a fixed result is refined, so a disc or network mount keeps its type whatever the device
  // says.
  if (kind == DriveType::Fixed && IsRemovableDevice(bestDevice)) return DriveType::Removable;
  return kind;
}

DriveType GetDriveType(const std::string& path) {
  // DWRIGHT_MOUNT_TABLE names a file in the mount table's format to judge against instead of
  // the live table, so tests can put a path on a network file system.
  const char* table = std::getenv("DWRIGHT_MOUNT_TABLE");
  return DriveTypeInMountTable(
      path, ReadWholeFile(table != nullptr && *table ? table : "/proc/self/mounts"));
}

std::optional<std::uint64_t> FreeSpace(const std::string& path) {
  // DWRIGHT_FREE_SPACE stands in for the file system's answer, so tests can fill the drive.
  if (const char* given = std::getenv("DWRIGHT_FREE_SPACE"); given != nullptr && *given) {
    std::uint64_t bytes = 0;
    const char* end = given + std::strlen(given);
    auto [stop, error] = std::from_chars(given, end, bytes);
    // The whole value must be a number that fits: "12k" or an overflowing value is ignored and the
    // real file system is asked.
    if (error == std::errc() && stop == end) return bytes;
  }
  std::string resolved = ResolveExisting(path);
  if (resolved.empty()) return std::nullopt;
  struct statvfs facts {};
  if (statvfs(resolved.c_str(), &facts) != 0) return std::nullopt;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. Widening before
  // the multiplication keeps large drives from overflowing a narrower type.
  return static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize;
}

std::optional<FileFacts> FindFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  struct stat st {};
  // stat follows symbolic links, so the facts describe the target and a dangling link yields no
  // result.
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  FileFacts facts;
  facts.exists = true;
  facts.isDirectory = S_ISDIR(st.st_mode);
  facts.size = facts.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
  facts.mtime = st.st_mtime;
  facts.ctime = st.st_ctime;
  facts.atime = st.st_atime;
  return facts;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  // A folder that cannot be opened gives the same empty list as one with no entries.
  if (!d) return names;
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(d);
  // readdir promises no order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ShortAlias(const std::string&) { return {}; }

std::string CurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  while (!getcwd(buffer.data(), buffer.size())) {
    // ERANGE means the buffer was too small, so it is doubled and tried again; any other error
    // gives an empty string.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

// The working directory belongs to the whole process, so a change also alters how relative paths
// resolve in other threads.
bool SetCurrentDirectory(const std::string& dir) { return !dir.empty() && chdir(dir.c_str()) == 0; }

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (name.empty()) return dir;
  bool dirSlash = dir.back() == '/';
  bool nameSlash = name.front() == '/';
  // Drops one of two meeting slashes: "/a/" and "/b" give "/a/b". A name with a leading slash is
  // still appended, not taken as a replacement for dir.
  if (dirSlash && nameSlash) return dir + name.substr(1);
  if (dirSlash || nameSlash) return dir + name;
  return dir + "/" + name;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace dwhost
