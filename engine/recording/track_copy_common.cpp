// The output file and background flag of the track copies.
#include "recording/track_copy_common.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "dwhost/fs.h"
#include "dwlayout/recording.h"
#include "dwlayout/results.h"

namespace trackcopy {
namespace {
// Gathers what a copy writes in one of two buffers and hands each full one to the write-behind
// thread, so that the caller fills one while the other goes to the disk. Create comes first; Space
// with Commit, or Write built on both, adds bytes at the end; Close settles every write before the
// new file takes the path's place. The first error stays in m_error and is returned by later
// calls.
constexpr std::size_t kGatherBytes = std::size_t{1} << 20;
}  // namespace

BackgroundScope::BackgroundScope() { zezEnableBkground(1); }

BackgroundScope::~BackgroundScope() { zezEnableBkground(0); }

OutputFile::~OutputFile() {
  m_behind.reset();
  if (m_fd >= 0) ::close(m_fd);
}

int OutputFile::Create(const std::string& path, std::uint64_t needed) {
  const std::optional<std::uint64_t> free = dwhost::FreeSpace(path);
  if (!free || *free < needed) return ZEZ_COPY_NO_SPACE;
  for (auto& buffer : m_gather) {
    // The extra batch lets Space give out a whole batch while less than a megabyte is gathered: 18
    // full batches make 1,016,064 bytes, and the 19th brings 1,072,512, which Commit hands over.
    buffer.reset(new (std::nothrow) std::uint8_t[kGatherBytes + kBatchBytes]);
    if (!buffer) return ZEZ_COPY_NO_MEMORY;
  }
  const std::string written = m_replace.Begin(path);
  if (written.empty()) return ZEZ_COPY_NOT_CREATED;
  // The file is new and empty (or a device or pipe). Truncating it anyway would have ext4 push
  // the whole copy to the disk when it is closed, as it does for a file rewritten in place.
  m_fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (m_fd < 0) return ZEZ_COPY_NOT_CREATED;
  m_behind = std::make_unique<WriteBehind>(m_fd);
  return 0;
}

std::uint8_t* OutputFile::Space(std::size_t size) {
  if (m_filled + size > kGatherBytes + kBatchBytes) HandOver();
  return m_gather[m_current].get() + m_filled;
}

int OutputFile::Commit(std::size_t size) {
  if (m_fd < 0) return EBADF;
  m_filled += size;
  m_written += size;
  if (m_filled >= kGatherBytes) HandOver();
  return m_error;
}

int OutputFile::Write(const void* data, std::size_t size) {
  if (m_fd < 0) return EBADF;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const std::size_t n = std::min(size, kBatchBytes);
    std::memcpy(Space(n), bytes, n);
    if (const int rc = Commit(n)) return rc;
    bytes += n;
    size -= n;
  }
  return m_error;
}

int OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (m_fd < 0) return EBADF;
  // Gathered and in-flight bytes must reach the file first, or they could overwrite what is placed
  // here.
  if (const int rc = Settle()) return rc;
  const int rc = WriteAllAt(m_fd, static_cast<const std::uint8_t*>(data), size, offset);
  if (rc == 0 && offset + size > m_written) m_written = offset + size;
  return rc;
}

void OutputFile::HandOver() {
  if (m_filled == 0) return;
  // m_written already counts the gathered bytes, so their place in the file begins m_filled before
  // it. Start returns only once the earlier write is done, which leaves the other buffer free to
  // fill.
  const int rc = m_behind->Start(m_gather[m_current].get(), m_filled, m_written - m_filled);
  if (m_error == 0) m_error = rc;
  m_current ^= 1;
  m_filled = 0;
}

int OutputFile::Settle() {
  HandOver();
  const int rc = m_behind->Wait();
  if (m_error == 0) m_error = rc;
  return m_error;
}

int OutputFile::Close() {
  if (m_fd < 0) return 0;
  if (const int rc = Settle()) {
    Discard();
    return rc;
  }
  // The thread has to end before the descriptor it writes to is closed.
  m_behind.reset();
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
  m_behind.reset();
  m_filled = 0;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_replace.Abandon();
}

}  // namespace trackcopy
