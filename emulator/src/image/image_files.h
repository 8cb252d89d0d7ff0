// Small file and text helpers shared by the image exporters and importers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "dwemu/file_layer.h"
#include "dwformats/sheet.h"

namespace dwemu::image {

// Sets *error (when given) and returns false.
bool Fail(std::string* error, const std::string& reason);

// "MM:SS:FF" of a count of blocks (no 150-block offset: cue and toc positions are file-relative).
using dwformats::BlocksAsMsf;

// The name by which a description file at `describer` refers to `target`: the bare file name
// when both lie in the same folder, else the full path.
std::string ReferenceName(const std::string& target, const std::string& describer);

// A file opened for writing (created, truncated) or reading through the installed file layer;
// closed when it goes.
class File {
 public:
  static File Create(const std::string& path, std::string* error);
  static File OpenForReading(const std::string& path, std::string* error);
  File(File&& other) noexcept = default;
  File& operator=(File&&) = delete;
  ~File() = default;

  bool IsOpen() const { return handle_ != nullptr; }
  bool WriteAt(const void* data, std::size_t size, std::uint64_t offset);
  bool ReadAt(void* data, std::size_t size, std::uint64_t offset) const;
  bool Resize(std::uint64_t size);
  std::uint64_t Size() const;
  // Closes and reports a failure of the final write-back.
  bool Close();

 private:
  explicit File(std::unique_ptr<FileHandle> handle) : handle_(std::move(handle)) {}
  std::unique_ptr<FileHandle> handle_;
};

// Writes text to path in one go.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error);

}  // namespace dwemu::image
