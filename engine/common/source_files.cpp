// Opening source files without waiting on them, and the boxes of sources given up on.
#include "common/source_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/source_folder.h"
#include "common/strings.h"
#include "dwhost/ui.h"
#include "dwlayout/results.h"

namespace dwengine {

// Every failure path returns with fd still -1; a refused file's descriptor is closed here, and on
// success the caller owns the open one.
OpenedSource OpenRegularSource(const std::string& path, SourceFolder* folder, bool keepNonBlock) {
  OpenedSource source;
  // O_NONBLOCK lets the open of a pipe with no writer return at once, so the check below can
  // refuse it; O_NOCTTY stops a terminal from becoming the controlling one.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const int fd = folder != nullptr ? folder->Open(path, kFlags) : ::open(path.c_str(), kFlags);
  if (fd < 0) {
    source.error = errno;
    return source;
  }
  struct stat st {};
  // Checking the open descriptor instead of the path means the file examined is the very one read
  // later, even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    source.notRegular = true;
    source.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return source;
  }
  // Reads of a regular file never wait; the flag goes so that nothing downstream sees it.
  const int flags = keepNonBlock ? -1 : ::fcntl(fd, F_GETFL);
  // F_SETFL replaces the whole set of status flags, so the others are passed back unchanged. -1
  // stands both for keepNonBlock and for a failed F_GETFL.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  source.fd = fd;
  source.size = static_cast<std::uint64_t>(st.st_size);
  return source;
}

bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  // stat follows links: a link to a pipe counts as special, while a dangling link makes stat fail
  // and gives false.
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

int OpenRegularFd(const std::string& path) { return OpenRegularSource(path).fd; }

void ReportSourceFailure(int resultCode, const std::string& path, int error) {
  std::string text;
  switch (resultCode) {
    case ZEZ_NOT_REGULAR_FILE:
      text = FormatText(StringId::SourceNotRegular, {path});
      break;
    case ZEZ_SOURCE_SIZE_CHANGED:
      text = FormatText(StringId::SourceSizeChanged, {path});
      break;
    default:
      // Every other result code ends here; error 0 means no errno is known, so a plain wording
      // replaces strerror's text.
      text = FormatText(StringId::SourceReadGivenUp,
                        {path, error != 0 ? std::strerror(error) : "read error"});
      break;
  }
  dwhost::MessageBox(text, EngineString(StringId::Caption), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace dwengine
