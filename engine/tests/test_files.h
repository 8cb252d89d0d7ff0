// Small source files for the engine's tests: WAV files with chosen formats and chunks, images
// with chosen Mode 2 subheaders, and sparse files of any size.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace enginetest {

inline void PutLe16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

inline void PutLe32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string Chunk(const std::string& id, const std::string& body) {
  std::string s = id;
  PutLe32(s, static_cast<std::uint32_t>(body.size()));
  s += body;
  if (body.size() % 2 != 0) s.push_back('\0');
  return s;
}

struct WavFormat {
  std::uint16_t tag = 1;
  std::uint16_t channels = 2;
  std::uint32_t rate = 44100;
  std::uint16_t bits = 16;
};

inline std::string FmtChunk(const WavFormat& f) {
  std::string body;
  PutLe16(body, f.tag);
  PutLe16(body, f.channels);
  PutLe32(body, f.rate);
  PutLe32(body, f.rate * f.channels * f.bits / 8);
  PutLe16(body, static_cast<std::uint16_t>(f.channels * f.bits / 8));
  PutLe16(body, f.bits);
  return Chunk("fmt ", body);
}

// Sound bytes whose value tells their position, so a test sees which bytes were recorded.
inline std::string SoundBytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

// A RIFF WAVE file: chunks before the data, the data, chunks after it. With the defaults the
// header is the canonical 44 bytes.
inline std::string WavBytes(std::size_t dataBytes, const WavFormat& f = {},
                            const std::string& before = "", const std::string& after = "") {
  std::string body = "WAVE" + FmtChunk(f) + before + Chunk("data", SoundBytes(dataBytes)) + after;
  std::string s = "RIFF";
  PutLe32(s, static_cast<std::uint32_t>(body.size()));
  return s + body;
}

// An image of blocks of blockSize bytes whose subheader submode copies (offsets 2 and 6) are
// given per block by submode(block, copy).
template <typename Submode>
std::string ImageBytes(std::size_t blocks, std::size_t blockSize, Submode submode) {
  std::string s(blocks * blockSize, '\0');
  for (std::size_t b = 0; b < blocks; ++b) {
    s[b * blockSize + 2] = static_cast<char>(submode(b, 0));
    s[b * blockSize + 6] = static_cast<char>(submode(b, 1));
  }
  return s;
}

// A file of the given size with no data written (holes read as zeros).
inline bool MakeSparseFile(const std::string& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ::close(fd);
  return ok;
}

}  // namespace enginetest
