// File and text helpers of the image exporters and importers.
#include "image/image_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace dwemu::image {

namespace fs = std::filesystem;

bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

std::string BlocksAsMsf(std::int64_t blocks) {
  if (blocks < 0) blocks = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(blocks / 4500),
                static_cast<long long>((blocks / 75) % 60), static_cast<long long>(blocks % 75));
  return text;
}

bool ParseMsf(const std::string& text, std::int64_t* blocks) {
  long long part[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t begin = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      if (at - begin >= 6) return false;
      part[i] = part[i] * 10 + (text[at] - '0');
      ++at;
    }
    if (at == begin) return false;
    if (i < 2) {
      if (at >= text.size() || text[at] != ':') return false;
      ++at;
    }
  }
  if (at != text.size() || part[1] >= 60 || part[2] >= 75) return false;
  *blocks = (part[0] * 60 + part[1]) * 75 + part[2];
  return true;
}

std::string ReferenceName(const std::string& target, const std::string& describer) {
  std::error_code ec;
  const fs::path targetPath = fs::weakly_canonical(fs::absolute(target, ec), ec);
  const fs::path describerPath = fs::weakly_canonical(fs::absolute(describer, ec), ec);
  if (!ec && targetPath.parent_path() == describerPath.parent_path())
    return targetPath.filename().string();
  return targetPath.string();
}

File File::Create(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(error, "cannot create " + path + ": " + std::strerror(errno));
  return File(fd);
}

File File::OpenForReading(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(error, "cannot open " + path + ": " + std::strerror(errno));
  return File(fd);
}

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

bool File::WriteAt(const void* data, std::size_t size, std::uint64_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t done = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    size -= static_cast<std::size_t>(done);
    offset += static_cast<std::uint64_t>(done);
  }
  return true;
}

bool File::ReadAt(void* data, std::size_t size, std::uint64_t offset) const {
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t done = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;  // an error, or the file ends early
    bytes += done;
    size -= static_cast<std::size_t>(done);
    offset += static_cast<std::uint64_t>(done);
  }
  return true;
}

bool File::Resize(std::uint64_t size) { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

std::uint64_t File::Size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

bool File::Close() {
  if (fd_ < 0) return true;
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
  File file = File::Create(path, error);
  if (!file.IsOpen()) return false;
  if (!file.WriteAt(text.data(), text.size(), 0) || !file.Close())
    return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
  return true;
}

}  // namespace dwemu::image
