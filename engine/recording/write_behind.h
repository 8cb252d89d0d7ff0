// Writes that overlap with the work of the caller: a copy hands a full megabyte to a thread of
// its own, which writes it while the caller reads the next one from the drive. One thread for
// the life of the object; a failed write is reported by the next call.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace trackcopy {

class WriteBehind {
 public:
  explicit WriteBehind(int fd);
  // Waits for the write in flight.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Waits for the write in flight and returns its error (0 when none), then starts writing
  // `size` bytes of data at offset; the bytes must stay as they are until the next call.
  int Start(const std::uint8_t* data, std::size_t size, std::uint64_t offset);
  // Waits for the write in flight; 0 or the error number of the first failed write.
  int Wait();

 private:
  void Run();

  const int m_fd;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  const std::uint8_t* m_data = nullptr;  // the write in flight, null when idle
  std::size_t m_size = 0;
  std::uint64_t m_offset = 0;
  int m_error = 0;
  bool m_stopping = false;
  std::thread m_thread;
};

// Writes all bytes at offset: 0, or the C library's error number; a write that stores fewer bytes
// without one gives ENOSPC.
int WriteAllAt(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset);

}  // namespace trackcopy
