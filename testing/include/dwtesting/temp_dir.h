// A temporary folder under $TMPDIR (or /tmp) that is removed with everything in it when the
// object goes away, with helpers to fill it with small files made by the test.
#pragma once

#include <cstdint>
#include <string>

namespace dwtesting {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/relPath.
  std::string Path(const std::string& relPath) const;
  // Writes bytes to relPath (creating folders on the way); returns the full path.
  std::string WriteFile(const std::string& relPath, const std::string& bytes) const;
  // Writes size bytes of PatternByte(offset, seed); returns the full path.
  std::string MakeFile(const std::string& relPath, std::uint64_t size,
                       std::uint32_t seed = 0) const;
  // Creates a folder (and its parents); returns the full path.
  std::string MakeDir(const std::string& relPath) const;

 private:
  std::string path_;
};

// The byte MakeFile writes at an offset: a cheap pattern that differs by seed and does not
// repeat within a 2352-byte block.
std::uint8_t PatternByte(std::uint64_t offset, std::uint32_t seed);
// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace dwtesting
