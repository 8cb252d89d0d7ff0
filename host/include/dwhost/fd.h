// An owning file descriptor and whole reads and writes: the one place where descriptors are
// closed and where interrupted and short transfers are continued.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dwhost/export.h"

namespace dwhost {

class DWHOST_API UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release();
  void reset(int fd = -1);
  // Closes now and tells whether the close succeeded (a write can fail only here).
  bool Close();

 private:
  int fd_ = -1;
};

// Reads until `size` bytes or the end of the data: the bytes read, or -1 on an error.
DWHOST_API long ReadFull(int fd, void* buffer, std::size_t size);
// Writes all `size` bytes; false on an error.
DWHOST_API bool WriteFull(int fd, const void* data, std::size_t size);
// The same at a position of the file.
DWHOST_API long ReadFullAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);
DWHOST_API bool WriteFullAt(int fd, const void* data, std::size_t size, std::uint64_t offset);

}  // namespace dwhost
