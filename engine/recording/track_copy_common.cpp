// The output file and background flag of the track copies.
#include "recording/track_copy_common.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "dwhost/fs.h"
#include "dwlayout/recording.h"
#include "dwlayout/results.h"

namespace trackcopy {

BackgroundScope::BackgroundScope() { zezEnableBkground(1); }

BackgroundScope::~BackgroundScope() { zezEnableBkground(0); }

OutputFile::~OutputFile() {
  if (m_fd >= 0) ::close(m_fd);
}

int OutputFile::Create(const std::string& path, std::uint64_t needed) {
  const std::optional<std::uint64_t> free = dwhost::FreeSpace(path);
  if (!free || *free < needed) return ZEZ_COPY_NO_SPACE;
  const std::string written = m_replace.Begin(path);
  if (written.empty()) return ZEZ_COPY_NOT_CREATED;
  m_fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return m_fd < 0 ? ZEZ_COPY_NOT_CREATED : 0;
}

int OutputFile::Write(const void* data, std::size_t size) {
  const int rc = WriteAt(m_written, data, size);
  return rc;
}

int OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (m_fd < 0) return EBADF;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(m_fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  if (offset + size > m_written) m_written = offset + size;
  return 0;
}

int OutputFile::Close() {
  if (m_fd < 0) return 0;
  const int rc = ::close(m_fd);
  m_fd = -1;
  if (rc != 0) {
    const int error = errno != 0 ? errno : EIO;
    m_replace.Abandon();
    return error;
  }
  return m_replace.Commit();
}

void OutputFile::Discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_replace.Abandon();
}

}  // namespace trackcopy
