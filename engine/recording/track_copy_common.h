// What both track copies share: the background flag held for the copy's duration, the output
// file with its free-space check, and writes that report every failure, short writes included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/replacing_file.h"
#include "recording/write_behind.h"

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

// The output file of a copy. What is written gathers in memory and goes to the file a megabyte
// at a time on a thread of its own, while the copy reads on; so a failed write may show at a
// later call.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks that the file system holding the path has at least `needed` bytes free (10 when
  // not) and creates the file beside it that Close puts in its place (9 when it cannot, 16 when
  // there is no memory for its buffers). An existing file of the path stays until then.
  int Create(const std::string& path, std::uint64_t needed);
  // Room for the next `size` bytes (at most kBatchBytes) at the end of what was written; valid
  // until the next call. Commit writes the first bytes of it.
  std::uint8_t* Space(std::size_t size);
  // Writes `size` bytes of the last Space. Returns 0, or the C library's error number of this
  // or an earlier write; a write that stores fewer bytes without one gives ENOSPC, so a
  // truncated file is never taken for a complete one.
  int Commit(std::size_t size);
  // Writes all bytes at the end of what was written; same results as Commit.
  int Write(const void* data, std::size_t size);
  // Writes at a byte offset (the WAV header's sizes); same results as Commit.
  int WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Closes the file and puts it in the path's place; 0 or the error number of a failed write,
  // close (a late write error) or rename.
  int Close();
  // Closes (ignoring errors) and deletes the file; the path keeps what it held.
  void Discard();

  std::uint64_t Written() const { return m_written; }

 private:
  // Starts writing the gathered bytes and gathers into the other buffer.
  void HandOver();
  int Settle();  // every write done: 0 or the first error

  int m_fd = -1;
  dwengine::ReplacingFile m_replace;
  std::uint64_t m_written = 0;  // the end of what was written, gathered bytes included
  std::unique_ptr<std::uint8_t[]> m_gather[2];
  int m_current = 0;
  std::size_t m_filled = 0;
  int m_error = 0;
  std::unique_ptr<WriteBehind> m_behind;
};

}  // namespace trackcopy
