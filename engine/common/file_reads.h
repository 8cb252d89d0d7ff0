// Positioned reads from an open file, shared by the engine's readers of image, WAV and source
// files. They use pread so a file's offset stays where it is, and retry reads a signal broke.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dwengine {

// What a read does on a file that cannot seek (a pipe or terminal).
enum class OnUnseekable {
  Fail,         // report an error
  ReadInPlace,  // read on from where the file stands; the offset is not used
};

// Reads into buffer until size bytes, the end of the file or an error. Returns the bytes read,
// or -1 on an error.
long ReadUpTo(int fd, std::uint64_t offset, void* buffer, std::size_t size,
              OnUnseekable unseekable = OnUnseekable::Fail);

// Reads exactly size bytes at offset; false on an error or when the file ends first.
bool ReadExactly(int fd, std::uint64_t offset, void* buffer, std::size_t size);

}  // namespace dwengine
