// Owning descriptors and whole transfers (see fd.h).
#include "dwhost/fd.h"

#include <unistd.h>

#include <cerrno>

namespace dwhost {
namespace {

// One loop for all four: a transfer of up to `size` bytes at `done`, continued after EINTR and
// short answers until all is moved, the end of the data (reads) or an error.
template <typename Step>
long Transfer(std::size_t size, bool stopAtEnd, Step step) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = step(done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) {
      if (stopAtEnd) break;
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

bool UniqueFd::Close() {
  if (fd_ < 0) return true;
  const int result = ::close(release());
  // Linux releases the descriptor even when close is interrupted: it is not closed again.
  return result == 0 || errno == EINTR;
}

long ReadFull(int fd, void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  return Transfer(size, true,
                  [&](std::size_t done) { return ::read(fd, out + done, size - done); });
}

bool WriteFull(int fd, const void* data, std::size_t size) {
  const auto* in = static_cast<const char*>(data);
  return Transfer(size, false, [&](std::size_t done) {
           return ::write(fd, in + done, size - done);
         }) == static_cast<long>(size);
}

long ReadFullAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* out = static_cast<char*>(buffer);
  return Transfer(size, true, [&](std::size_t done) {
    return ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
  });
}

bool WriteFullAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  const auto* in = static_cast<const char*>(data);
  return Transfer(size, false, [&](std::size_t done) {
           return ::pwrite(fd, in + done, size - done, static_cast<off_t>(offset + done));
         }) == static_cast<long>(size);
}

}  // namespace dwhost
