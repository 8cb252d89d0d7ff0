// Images and tracks sent to standard output (see standard_output.h).
#include "app/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "terminal/console.h"

namespace dwcli {

namespace fs = std::filesystem;

// Makes a private temporary folder for one output file and later streams that file to standard
// output. The caller writes to path_, GuardWhatWasWritten can point the interrupt guard at the
// file found there, and Send copies path_ out once it is finished. If mkdtemp fails, folder_ and
// path_ stay empty, and the destructor then has nothing to remove.
StandardOutputFile::StandardOutputFile(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/dwcli-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    // The 13 characters cut off are "/dwcli-XXXXXX", so a failure in "/tmp/dwcli-XXXXXX" is
    // reported for "/tmp".
    error_ = folder.substr(0, folder.size() - 13) + ": " + std::strerror(errno);
    return;
  }
  folder_ = folder;
  path_ = folder_ + "/" + name;
  guard_.emplace(path_, folder_);
}

StandardOutputFile::~StandardOutputFile() {
  guard_.reset();
  if (folder_.empty()) return;
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void StandardOutputFile::GuardWhatWasWritten() {
  std::error_code ec;
  // Only the first entry is guarded; an empty or unreadable folder leaves the earlier guard in
  // place.
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    guard_.reset();
    guard_.emplace(entry.path().string(), folder_);
    return;
  }
}

bool StandardOutputFile::Send() {
  guard_.reset();
  guard_.emplace(path_, folder_);
  // Text still buffered in stdout must go out before the raw writes below, or it would land after
  // the data.
  std::fflush(stdout);
  const int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error_ = path_ + ": " + std::strerror(errno);
    return false;
  }
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error_ = path_ + ": " + std::strerror(errno), ok = false;
      break;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(STDOUT_FILENO, buffer.data() + done, got - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        // A write that returns 0 sets no errno, so EIO is reported for it.
        const int why = put < 0 ? errno : EIO;
        error_ = std::string("standard output: ") + std::strerror(why);
        Console::Get().NoteOutputFailed(why);
        ok = false;
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  ::close(in);
  return ok;
}

}  // namespace dwcli
