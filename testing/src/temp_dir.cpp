// Temporary folders for tests.
#include "dwtesting/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace dwtesting {

// Creates a uniquely named folder and deletes it with all its contents when the object goes away.
// The writing methods take paths relative to that folder, create missing parent folders and return
// the full path. PatternByte supplies repeatable file content that tests can recompute at a given
// offset.
TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dwtest-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern must be writable and afterwards holds the real
  // name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code form reports failure without throwing, as a destructor must not let an
  // exception escape.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Path(const std::string& relPath) const {
  if (relPath.empty()) return path_;
  return path_ + "/" + relPath;
}

std::string TempDir::MakeDir(const std::string& relPath) const {
  std::string full = Path(relPath);
  std::filesystem::create_directories(full);
  return full;
}

std::string TempDir::WriteFile(const std::string& relPath, const std::string& bytes) const {
  std::string full = Path(relPath);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + full);
  return full;
}

std::string TempDir::MakeFile(const std::string& relPath, std::uint64_t size,
                              std::uint32_t seed) const {
  std::string full = Path(relPath);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  std::string chunk;
  constexpr std::uint64_t kChunk = 1 << 16;
  for (std::uint64_t done = 0; done < size;) {
    std::uint64_t n = std::min(kChunk, size - done);
    chunk.resize(n);
    // The offset is counted from the start of the file, so chunk borders don't show in the
    // pattern. 150000 bytes are written as 65536, 65536 and 18928.
    for (std::uint64_t i = 0; i < n; ++i) chunk[i] = static_cast<char>(PatternByte(done + i, seed));
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    done += n;
  }
  if (!out) throw std::runtime_error("cannot write " + full);
  return full;
}

std::uint8_t PatternByte(std::uint64_t offset, std::uint32_t seed) {
  // The block number and the offset within the block both show in the byte, so a block
  // written at the wrong place or shifted by a few bytes fails a comparison.
  std::uint64_t block = offset / 2352, inBlock = offset % 2352;
  // Offset 2400 with seed 3 is block 1, position 48: 336 + 13 + 93 + 0 = 442, which leaves 186.
  // The shifted term keeps the bytes from repeating every 256 positions within a block.
  return static_cast<std::uint8_t>((inBlock * 7 + block * 13 + seed * 31 + (inBlock >> 8)) & 0xFF);
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace dwtesting
