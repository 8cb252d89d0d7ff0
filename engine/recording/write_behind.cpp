// The copies' write-behind thread.
#include "recording/write_behind.h"

#include <unistd.h>

#include <cerrno>

namespace trackcopy {

// Carries one write at a time on a second thread. Start stores the block in m_data and wakes Run,
// which writes it with the mutex released and sets m_data back to null; Start, Wait and the
// destructor wait for that null. The first error stays in m_error and makes Start refuse later
// blocks.
int WriteAllAt(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The thread is the last member of the class, so the mutex, the condition and the fields exist
// before Run uses them.
WriteBehind::WriteBehind(int fd) : m_fd(fd), m_thread([this] { Run(); }) {}

WriteBehind::~WriteBehind() {
  {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_data == nullptr; });
    m_stopping = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

int WriteBehind::Start(const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_data == nullptr; });
    if (m_error != 0) return m_error;
    m_data = data;
    m_size = size;
    m_offset = offset;
  }
  m_changed.notify_all();
  return 0;
}

int WriteBehind::Wait() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_data == nullptr; });
  return m_error;
}

void WriteBehind::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stopping || m_data != nullptr; });
    if (m_data == nullptr) return;
    const std::uint8_t* data = m_data;
    const std::size_t size = m_size;
    const std::uint64_t offset = m_offset;
    lock.unlock();
    const int rc = WriteAllAt(m_fd, data, size, offset);
    lock.lock();
    if (m_error == 0) m_error = rc;
    // Cleared under the lock and after m_error is set, so a waiter that sees null also sees the
    // result of this write.
    m_data = nullptr;
    m_changed.notify_all();
  }
}

}  // namespace trackcopy
