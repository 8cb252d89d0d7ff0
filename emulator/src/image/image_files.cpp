// File and text helpers of the image exporters and importers.
#include "image/image_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace dwemu::image {

namespace fs = std::filesystem;

// Puts failure reporting, file naming and positioned access on top of the installed file layer.
// Both factories hand back a File even when the open fails: it then has no handle, and the reason
// has gone to *error. Callers therefore test IsOpen() first; without a handle, reads, writes and
// resizes just return false.
bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// Both paths are made canonical before their folders are compared, so different spellings of one
// folder still match. For out/a.bin described by out/a.cue the result is a.bin.
std::string ReferenceName(const std::string& target, const std::string& describer) {
  std::error_code ec;
  const fs::path targetPath = Files().Canonical(fs::absolute(target, ec).string());
  const fs::path describerPath = Files().Canonical(fs::absolute(describer, ec).string());
  if (!ec && !targetPath.empty() && targetPath.parent_path() == describerPath.parent_path())
    return targetPath.filename().string();
  return targetPath.string();
}

File File::Create(const std::string& path, std::string* error) {
  std::string reason;
  std::unique_ptr<FileHandle> handle = Files().Open(path, OpenMode::Write, &reason);
  if (!handle) Fail(error, "cannot create " + path + ": " + reason);
  return File(std::move(handle));
}

File File::OpenForReading(const std::string& path, std::string* error) {
  std::string reason;
  std::unique_ptr<FileHandle> handle = Files().Open(path, OpenMode::Read, &reason);
  if (!handle) Fail(error, "cannot open " + path + ": " + reason);
  return File(std::move(handle));
}

bool File::WriteAt(const void* data, std::size_t size, std::uint64_t offset) {
  return handle_ && handle_->WriteAt(data, size, offset);
}

bool File::ReadAt(void* data, std::size_t size, std::uint64_t offset) const {
  return handle_ && handle_->ReadAt(data, size, offset);
}

bool File::Resize(std::uint64_t size) { return handle_ && handle_->Resize(size); }

// 0 stands for an empty file, an unknown size and a missing handle alike.
std::uint64_t File::Size() const { return handle_ ? handle_->Size().value_or(0) : 0; }

bool File::Close() { return !handle_ || handle_->Close(); }

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
  File file = File::Create(path, error);
  if (!file.IsOpen()) return false;
  // Close() belongs to the test because the final write-back can fail after WriteAt has succeeded.
  if (!file.WriteAt(text.data(), text.size(), 0) || !file.Close())
    return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
  return true;
}

}  // namespace dwemu::image
