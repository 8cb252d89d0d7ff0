// Output files written beside their target and renamed over it on success.
#include "common/replacing_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace dwengine {

ReplacingFile::~ReplacingFile() { Abandon(); }

std::string ReplacingFile::Begin(const std::string& target) {
  Abandon();
  m_target = target;
  // A link keeps pointing where it did: the file it names is the one replaced.
  char resolved[PATH_MAX];
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && ::realpath(target.c_str(), resolved) != nullptr) m_target = resolved;
  if (exists && !S_ISREG(st.st_mode)) return m_target;  // a device or pipe

  const std::size_t slash = m_target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : m_target.substr(0, slash);
  const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
  std::string temp = (dir.empty() ? std::string() : dir) + "/." + name + ".dw-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return {};
  mode_t mode = 0;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  ::close(fd);
  m_temp = temp;
  return m_temp;
}

int ReplacingFile::Commit() {
  if (m_temp.empty()) return 0;
  if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
    const int error = errno;
    Abandon();
    return error != 0 ? error : EIO;
  }
  m_temp.clear();
  return 0;
}

void ReplacingFile::Abandon() {
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
  m_temp.clear();
}

}  // namespace dwengine
