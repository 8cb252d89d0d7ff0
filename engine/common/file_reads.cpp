// Positioned reads from an open file (see file_reads.h).
#include "common/file_reads.h"

#include <unistd.h>

#include <cerrno>

namespace dwengine {

// Loops because one pread may return fewer bytes than asked; each pass resumes at offset + done.
long ReadUpTo(int fd, std::uint64_t offset, void* buffer, std::size_t size,
              OnUnseekable unseekable) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    // An error from this read, EINTR included, falls through to the check below.
    if (got < 0 && errno == ESPIPE && unseekable == OnUnseekable::ReadInPlace)
      got = ::read(fd, out + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // End of file is no error: with 30 of 100 bytes left, 30 is returned, which ReadExactly turns
    // into false.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

bool ReadExactly(int fd, std::uint64_t offset, void* buffer, std::size_t size) {
  const long got = ReadUpTo(fd, offset, buffer, size);
  return got >= 0 && static_cast<std::size_t>(got) == size;
}

}  // namespace dwengine
