// Reading ahead of an image write (see read_ahead.h).
#include "common/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

namespace dwengine {
namespace {

// Enough to keep a disk's queue full without holding many descriptors or much of the cache.
constexpr std::size_t kMostFilesAhead = 64;
constexpr std::uint64_t kMostBytesAhead = 16ull << 20;

}  // namespace

ReadAhead::~ReadAhead() {
  for (std::size_t i = 0; i < m_opened && i < m_files.size(); ++i)
    if (m_files[i].fd >= 0) ::close(m_files[i].fd);
}

void ReadAhead::Expect(std::vector<std::pair<const std::string*, std::uint64_t>> files) {
  for (const auto& [path, length] : files) m_files.push_back({path, length});
  Advance();
}

int ReadAhead::Take(const std::string& path) {
  if (m_files.empty() || *m_files.front().path != path) return -1;
  const File next = m_files.front();  // its descriptor, when opened, is the caller's now
  m_files.pop_front();
  if (m_opened > 0) {
    --m_opened;
    m_bytesAhead -= next.length;
  }
  Advance();
  return next.fd;
}

void ReadAhead::Advance() {
  while (m_opened < m_files.size() && m_opened < kMostFilesAhead &&
         (m_opened == 0 || m_bytesAhead < kMostBytesAhead)) {
    File& file = m_files[m_opened];
    file.fd = m_folder.Open(*file.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file.fd >= 0)
      ::posix_fadvise(file.fd, 0, static_cast<off_t>(file.length), POSIX_FADV_WILLNEED);
    m_bytesAhead += file.length;
    ++m_opened;
  }
}

}  // namespace dwengine
