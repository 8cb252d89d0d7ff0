// The output stream the image builder writes to: bytes grouped into 2048-byte blocks. The
// recording engine and the file writers put their block writer behind it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CIsoSink {
 public:
  virtual ~CIsoSink() = default;
  // Appends at most one block of bytes. With runOn the bytes may continue in the next block;
  // without it a record that does not fit into the rest of the block starts the next block
  // (the rest of the current one zero-filled). Returns 0 or the stream's error.
  virtual int Append(const void* data, std::uint32_t length, bool runOn) = 0;
  // Zero-fills the rest of the current block.
  virtual int CloseBlock() = 0;
  // Appends exactly length bytes of a file (cut when it has more, zeros when it has fewer),
  // zero-filling the last block.
  virtual int AppendFile(const std::string& path, std::uint64_t length) = 0;
  // The files that AppendFile will be given, in that order: a hint for reading ahead.
  virtual void ExpectFiles(std::vector<std::pair<const std::string*, std::uint64_t>> /*files*/) {}
  // A write that checks its sources as it goes: 0 when the source of a folder entered as a
  // file (which gives no bytes) can still be read.
  virtual int CheckFolderSource(const std::string& /*path*/) { return 0; }
  // The same for the source of an empty file (no bytes are copied, none may have come).
  virtual int CheckEmptySource(const std::string& /*path*/) { return 0; }
  // Flushes and pads the output with zero blocks to 300 blocks.
  virtual int Finish() = 0;
};
