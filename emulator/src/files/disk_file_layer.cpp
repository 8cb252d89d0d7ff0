// The file layer over the real file system, and the switch that installs another layer.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dwemu/file_layer.h"

namespace dwemu {

FileHandle::~FileHandle() = default;
FileLayer::~FileLayer() = default;

namespace {

namespace fs = std::filesystem;

// Owns one open descriptor from construction until Close or destruction. Reads and writes carry
// their own offset, so the descriptor's file position plays no part.
class DiskFile : public FileHandle {
 public:
  explicit DiskFile(int fd) : fd_(fd) {}
  ~DiskFile() override { Close(); }

  // Succeeds only when the whole range was read; on failure the front of data may already be
  // filled. A short pread goes on where it stopped: of 100 bytes at offset 50, a first 60 leave 40
  // to read at offset 110.
  bool ReadAt(void* data, std::size_t size, std::uint64_t offset) override {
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

  bool WriteAt(const void* data, std::size_t size, std::uint64_t offset) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      const ssize_t done = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
      if (done < 0 && errno == EINTR) continue;
      // A zero count ends the loop too, since nothing would move it forward. Bytes written before
      // a failure stay in the file.
      if (done <= 0) return false;
      bytes += done;
      size -= static_cast<std::size_t>(done);
      offset += static_cast<std::uint64_t>(done);
    }
    return true;
  }

  bool Resize(std::uint64_t size) override {
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
  }

  std::optional<std::uint64_t> Size() override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  bool Close() override {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    // Cleared even when close reports an error: the number may soon belong to another file, and
    // the destructor calls Close again.
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_ = -1;
};

// Read and Update need an existing file; the other three modes create a missing one. Replace and
// Write also cut an existing file to zero length, while UpdateOrMake keeps its contents.
int FlagsOf(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read:
      return O_RDONLY;
    case OpenMode::Update:
      return O_RDWR;
    case OpenMode::UpdateOrMake:
      return O_RDWR | O_CREAT;
    case OpenMode::Replace:
      return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::Write:
      return O_WRONLY | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

class DiskFileLayer : public FileLayer {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode,
                                   std::string* reason) override {
    // The permission bits count only when the call creates the file. O_CLOEXEC keeps the
    // descriptor from passing to a program started with exec.
    const int fd = ::open(path.c_str(), FlagsOf(mode) | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (reason) *reason = std::strerror(errno);
      return nullptr;
    }
    return std::make_unique<DiskFile>(fd);
  }

  std::optional<std::uint64_t> FileSize(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
  }

  bool Exists(const std::string& path) override {
    std::error_code ec;
    return fs::exists(path, ec);
  }

  bool MakeDirectories(const std::string& path) override {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that already stood, so the answer comes from
    // looking at the path afterwards.
    return fs::is_directory(path, ec);
  }

  std::vector<std::string> List(const std::string& dir) override {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      names.push_back(entry.path().filename().string());
    return names;
  }

  bool Remove(const std::string& path) override {
    std::error_code ec;
    return fs::remove(path, ec);
  }

  bool ReadWhole(const std::string& path, std::string* text) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
  }

  // Writes a neighbour file and renames it over path, so a reader finds either the old text or the
  // new one, not a half-written mix. The neighbour shares path's folder because rename cannot
  // cross file systems.
  bool ReplaceWhole(const std::string& path, const std::string& text, std::string* error) override {
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (error) *error = "cannot write " + temp + ": " + std::strerror(errno);
      return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // The message is built first, because close and unlink may overwrite errno.
        if (error) *error = "cannot write " + temp + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename makes it the file, or a crash could leave an
    // empty file behind the new name.
    ::fdatasync(fd);
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      if (error) *error = "cannot replace " + path + ": " + std::strerror(errno);
      ::unlink(temp.c_str());
      return false;
    }
    return true;
  }

  std::string Canonical(const std::string& path) override {
    std::error_code ec;
    return fs::weakly_canonical(path, ec).string();
  }

  std::unique_ptr<FileHandle> TryLock(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    // LOCK_NB returns at once instead of waiting. The lock belongs to this opening of the file, so
    // a second TryLock on a held path fails even within the same process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return nullptr;
    }
    // Closing the descriptor lets the lock go.
    return std::make_unique<DiskFile>(fd);
  }
};

// Null selects the disk layer. The pointer is not owned: whoever installs a layer must keep it
// alive while Files() may hand it out.
std::atomic<FileLayer*> g_installed{nullptr};

}  // namespace

// The acquire load pairs with the release store in UseFileLayer, so a thread that sees a new
// pointer also sees the layer behind it fully constructed.
FileLayer& Files() {
  static DiskFileLayer disk;
  FileLayer* installed = g_installed.load(std::memory_order_acquire);
  return installed ? *installed : disk;
}

void UseFileLayer(FileLayer* layer) { g_installed.store(layer, std::memory_order_release); }

}  // namespace dwemu
