// Source files reached relative to their folder's descriptor (see source_folder.h).
#include "common/source_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace dwengine {

SourceFolder::~SourceFolder() {
  if (m_fd >= 0) ::close(m_fd);
}

SourceFolder::Place SourceFolder::Locate(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A path without a folder, or ending in "/", is left to the kernel whole.
  if (slash == std::string::npos || slash + 1 == path.size()) return {AT_FDCWD, path.c_str()};
  const std::string_view folder(path.data(), slash == 0 ? 1 : slash);
  if (m_fd < 0 || folder != m_path) {
    if (m_fd >= 0) ::close(m_fd);
    m_linkQuestions = 0;
    m_listed = false;
    m_unlistable = false;
    m_types.clear();
    m_path.assign(folder);
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_PATH);
    if (m_fd < 0) {
      m_path.clear();
      return {AT_FDCWD, path.c_str()};
    }
  }
  return {m_fd, path.c_str() + slash + 1};
}

bool SourceFolder::Stat(const std::string& path, struct stat* st) {
  const Place at = Locate(path);
  return ::fstatat(at.folder, at.name, st, 0) == 0;
}

bool SourceFolder::LinkStat(const std::string& path, struct stat* st) {
  const Place at = Locate(path);
  return ::fstatat(at.folder, at.name, st, AT_SYMLINK_NOFOLLOW) == 0;
}

int SourceFolder::Open(const std::string& path, int flags) {
  const Place at = Locate(path);
  return ::openat(at.folder, at.name, flags);
}

bool SourceFolder::MayBeLink(const std::string& path) {
  // Listing a folder costs about as much as a few lookups in it.
  constexpr int kLookupsBeforeListing = 8;
  const Place at = Locate(path);
  if (at.folder == AT_FDCWD) return true;
  if (!m_listed && !m_unlistable && ++m_linkQuestions > kLookupsBeforeListing) ListFolder();
  if (!m_listed) return true;
  const auto found = m_types.find(at.name);
  // A name the listing does not hold is not there at all: no link either.
  if (found == m_types.end()) return false;
  return found->second == DT_LNK || found->second == DT_UNKNOWN;
}

void SourceFolder::ListFolder() {
  m_listed = true;
  const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    if (fd >= 0) ::close(fd);
    m_listed = false;
    m_unlistable = true;  // asked name by name
    return;
  }
  while (const dirent* entry = ::readdir(dir)) m_types.emplace(entry->d_name, entry->d_type);
  ::closedir(dir);
}

}  // namespace dwengine
