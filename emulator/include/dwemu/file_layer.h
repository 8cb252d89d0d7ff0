// The emulator's one way to files: media, drive folders and the image importers and exporters
// reach the file system only through the installed FileLayer. The default layer is the disk;
// a memory layer keeps every drive and medium in the process, which the fuzz targets install so
// that each input costs no file system work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dwemu/export.h"

namespace dwemu {

enum class OpenMode {
  Read,          // an existing file, for reading
  Update,        // an existing file, for reading and writing
  UpdateOrMake,  // reading and writing, made when missing
  Replace,       // reading and writing, made when missing, emptied when present
  Write,         // writing only, made when missing, emptied when present
};

// An open file. Reads and writes are positioned and whole: false when not every byte moved
// (an error, or a read past the end).
class DWEMU_API FileHandle {
 public:
  virtual ~FileHandle();
  virtual bool ReadAt(void* data, std::size_t size, std::uint64_t offset) = 0;
  virtual bool WriteAt(const void* data, std::size_t size, std::uint64_t offset) = 0;
  virtual bool Resize(std::uint64_t size) = 0;
  virtual std::optional<std::uint64_t> Size() = 0;
  // Closes now and reports a failure of the final write-back.
  virtual bool Close() = 0;
};

class DWEMU_API FileLayer {
 public:
  virtual ~FileLayer();
  // nullptr when the file cannot be opened so; *reason (when given) says why, as strerror does.
  virtual std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode,
                                           std::string* reason = nullptr) = 0;
  // Size of a file (links followed); nullopt when there is none.
  virtual std::optional<std::uint64_t> FileSize(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Makes a folder and its parents; true when it is a folder afterwards.
  virtual bool MakeDirectories(const std::string& path) = 0;
  // The names in a folder, without "." and "..".
  virtual std::vector<std::string> List(const std::string& dir) = 0;
  virtual bool Remove(const std::string& path) = 0;
  virtual bool ReadWhole(const std::string& path, std::string* text) = 0;
  // Writes text through a temporary file beside path and a rename, so a reader sees the old or
  // the new file, never a partial one.
  virtual bool ReplaceWhole(const std::string& path, const std::string& text,
                            std::string* error) = 0;
  // The path with links and "." and ".." resolved as far as it exists; empty on failure.
  virtual std::string Canonical(const std::string& path) = 0;
  // Takes the lock file at path for this process, held while the handle lives; nullptr when
  // another holder has it.
  virtual std::unique_ptr<FileHandle> TryLock(const std::string& path) = 0;
};

// The installed layer (the disk unless another was installed).
DWEMU_API FileLayer& Files();
// Installs layer for every later file access of the emulator; nullptr returns to the disk. The
// layer must outlive every medium and device opened through it.
DWEMU_API void UseFileLayer(FileLayer* layer);
// A layer that keeps files and folders in memory, empty at first; paths are taken lexically
// (relative ones from "/").
DWEMU_API std::unique_ptr<FileLayer> MakeMemoryFileLayer();
// A memory layer holding what the memory layer `original` holds (an empty one for any other
// layer). The two share every file's bytes until either writes to it, so a copy costs nothing
// per byte: a set-up made once is started from afresh for every fuzz input.
DWEMU_API std::unique_ptr<FileLayer> CopyMemoryFileLayer(const FileLayer& original);

}  // namespace dwemu
