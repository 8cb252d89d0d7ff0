// What both track copies share: the background flag held for the copy's duration, the output
// file with its free-space check, and writes that report every failure, short writes included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/replacing_file.h"

namespace trackcopy {

// 24 blocks of up to 2352 bytes: one batch of either copy.
inline constexpr std::uint32_t kBatchBlocks = 24;
inline constexpr std::size_t kBatchBytes = 56448;

// Sets the background flag for the life of the object and clears it at the end, whatever way
// the copy ends.
class BackgroundScope {
 public:
  BackgroundScope();
  ~BackgroundScope();
  BackgroundScope(const BackgroundScope&) = delete;
  BackgroundScope& operator=(const BackgroundScope&) = delete;
};

// The output file of a copy.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks that the file system holding the path has at least `needed` bytes free (10 when
  // not) and creates the file beside it that Close puts in its place (9 when it cannot). An
  // existing file of the path stays until then.
  int Create(const std::string& path, std::uint64_t needed);
  // Writes all bytes. Returns 0, or the C library's error number; a write that stores fewer
  // bytes without one gives ENOSPC, so a truncated file is never taken for a complete one.
  int Write(const void* data, std::size_t size);
  // Writes at a byte offset (the WAV header's sizes); same results as Write.
  int WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Closes the file and puts it in the path's place; 0 or the error number of a failed close
  // (a late write error) or rename.
  int Close();
  // Closes (ignoring errors) and deletes the file; the path keeps what it held.
  void Discard();

  std::uint64_t Written() const { return m_written; }

 private:
  int m_fd = -1;
  dwengine::ReplacingFile m_replace;
  std::uint64_t m_written = 0;
};

}  // namespace trackcopy
