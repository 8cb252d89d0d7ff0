// Opening the engine's source files: only regular files are sources, and opening one never
// waits (a pipe or device would block a read for ever). A source that cannot be opened or read
// is tried again a bounded number of times, then the failure names the file.
#pragma once

#include <cstdint>
#include <string>

namespace dwengine {

// How often a source is tried again after the user answered Yes, and the pause before each try.
inline constexpr int kSourceRetries = 3;
inline constexpr unsigned char kSourceRetryPauseSeconds = 1;

struct OpenedSource {
  int fd = -1;              // open for reading; -1 when not opened
  bool notRegular = false;  // the path names a folder, device, pipe or socket
  int error = 0;            // errno of a failed open
  std::uint64_t size = 0;   // of the regular file
};

class SourceFolder;

// Opens path for reading with O_NONBLOCK and checks it with fstat; anything but a regular file
// is closed again and refused. With a folder, path is opened relative to its folder's
// descriptor (the same file, fewer lookups). The flag is cleared again unless keepNonBlock
// says the caller only reads it itself (a regular file's reads never wait anyway).
OpenedSource OpenRegularSource(const std::string& path, SourceFolder* folder = nullptr,
                               bool keepNonBlock = false);

// True when path names something that exists and is neither a regular file nor a folder.
bool IsSpecialFile(const std::string& path);
// Opens a regular file for reading without waiting; -1 for anything else.
int OpenRegularFd(const std::string& path);

// Shows the engine's box for a source given up on (id's text with the path and the reason).
void ReportSourceFailure(int resultCode, const std::string& path, int error = 0);

}  // namespace dwengine
