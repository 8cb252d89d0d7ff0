// Set-up shared by the fuzz targets: a front end that answers every prompt with its default
// without printing, and in-memory files for readers that take a path.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dwhost/ui.h"

namespace fuzz_support {

// Answers every prompt with its default, silently: a fuzz run must not fill the terminal.
class QuietUi : public dwhost::UiHost {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned style) override {
    return dwhost::DefaultButtonAnswer(style);
  }
  int ShowEngineDialog(dwhost::EngineDialog& dialog) override {
    return dwhost::DefaultDialogAnswer(dialog.kind);
  }
};

// Installs one QuietUi for the whole run.
inline void InstallQuietUi() {
  static QuietUi ui;
  dwhost::InstallUiHost(&ui);
}

// A private folder of this process in memory (tmpfs: /dev/shm, else $TMPDIR or /tmp), made on
// first use and removed at exit, so readers that take a path cost no disk work per input.
inline const std::string& MemoryFolder() {
  // Never destroyed, so the removal at exit still knows the name.
  static const std::string& dir = *new std::string([] {
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) {
      const char* tmp = std::getenv("TMPDIR");
      base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = base + "/dwfuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    return made ? std::string(made) : base;
  }());
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ignored;
                                      if (MemoryFolder().find("/dwfuzz-") != std::string::npos)
                                        std::filesystem::remove_all(MemoryFolder(), ignored);
                                    }) == 0;
  (void)removedAtExit;
  return dir;
}

// One file of MemoryFolder() kept open for the whole run; each input replaces its contents in
// place (no open, truncate-to-zero and close per input).
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name) : path_(MemoryFolder() + "/" + name) { Open(); }
  ~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return path_; }

  // The file becomes the given bytes followed by zeroBytes zero bytes (a sparse tail: free).
  void Fill(const std::uint8_t* data, std::size_t size, std::uint64_t zeroBytes = 0) {
    // Code under test that replaces the file (a write through a renamed temporary file) leaves
    // the open one unlinked: the path gets a file of its own again.
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_nlink == 0) Open();
    if (fd_ < 0) return;
    if (::ftruncate(fd_, 0) != 0) return;
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
    if (zeroBytes) (void)::ftruncate(fd_, static_cast<off_t>(size + zeroBytes));
  }

 private:
  void Open() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }

  std::string path_;
  int fd_ = -1;
};

}  // namespace fuzz_support
