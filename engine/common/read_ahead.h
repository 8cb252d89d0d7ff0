// Reading ahead of an image write: the files the write will take next are opened and their
// bytes asked for (posix_fadvise WILLNEED) while earlier ones are still being copied, so that
// with a cold cache the disk always has several files to fetch instead of one at a time. The
// write then takes each file's descriptor from here instead of opening it again.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/source_folder.h"

namespace dwengine {

class ReadAhead {
 public:
  ReadAhead() = default;
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The files the write will take, in its order (the strings must outlive the write).
  void Expect(std::vector<std::pair<const std::string*, std::uint64_t>> files);
  // The descriptor opened ahead for path when it is the next one expected (-1 when none: the
  // caller opens it itself), and the read-ahead moved on past it.
  int Take(const std::string& path);

 private:
  void Advance();

  struct File {
    const std::string* path;
    std::uint64_t length;
    int fd = -1;
  };
  std::deque<File> m_files;
  std::size_t m_opened = 0;        // of the first files of m_files, opened and asked for
  std::uint64_t m_bytesAhead = 0;  // their bytes
  SourceFolder m_folder;
};

}  // namespace dwengine
