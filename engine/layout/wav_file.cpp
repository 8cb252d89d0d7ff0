// Walks the chunks of a RIFF WAVE file to find its format and its sound data.
#include "layout/wav_file.h"
#include "common/source_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "common/file_reads.h"

namespace dwengine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// More chunks than any real file has: the walk gives up there, as it does at a chunk name that
// is not four printable characters, so a damaged file is never read 8 bytes at a time.
constexpr int kMaxChunks = 4096;

bool IsChunkName(const unsigned char* name) {
  for (int i = 0; i < 4; ++i)
    if (name[i] < 0x20 || name[i] > 0x7E) return false;
  return true;
}

std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void ReadFormat(int fd, std::uint64_t offset, std::uint32_t size, WavInfo& info) {
  unsigned char fmt[40] = {};
  const std::size_t want = size < sizeof fmt ? size : sizeof fmt;
  if (want < 16 || !ReadExactly(fd, offset, fmt, want)) return;
  info.hasFmt = true;
  info.formatTag = Le16(fmt);
  info.channels = Le16(fmt + 2);
  info.sampleRate = Le32(fmt + 4);
  info.bitsPerSample = Le16(fmt + 14);
  std::uint16_t effectiveTag = info.formatTag;
  // The extensible form carries the real format in the first two bytes of its sub-format id.
  if (info.formatTag == kFormatExtensible) effectiveTag = want >= 26 ? Le16(fmt + 24) : 0;
  info.pcm16Stereo44k = effectiveTag == kFormatPcm && info.channels == 2 &&
                        info.sampleRate == 44100 && info.bitsPerSample == 16;
}

}  // namespace

std::optional<WavInfo> ReadWavInfoFromHandle(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  WavInfo info;
  info.fileSize = static_cast<std::uint64_t>(st.st_size);

  unsigned char header[12] = {};
  if (!ReadExactly(fd, 0, header, sizeof header)) return info;
  info.riff = std::memcmp(header, "RIFF", 4) == 0;
  if (!info.riff || std::memcmp(header + 8, "WAVE", 4) != 0) return info;

  // Chunks follow one another, each padded to an even length; every step moves forward, so
  // the walk ends at the end of the file whatever the sizes claim.
  std::uint64_t pos = 12;
  for (int chunks = 0; chunks < kMaxChunks && pos + 8 <= info.fileSize; ++chunks) {
    unsigned char chunk[8];
    if (!ReadExactly(fd, pos, chunk, sizeof chunk) || !IsChunkName(chunk)) break;
    const std::uint32_t size = Le32(chunk + 4);
    const std::uint64_t body = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !info.hasFmt) {
      ReadFormat(fd, body, size, info);
    } else if (std::memcmp(chunk, "data", 4) == 0 && !info.hasData) {
      info.hasData = true;
      info.dataOffset = body;
      const std::uint64_t present = info.fileSize - body;
      info.dataSize = size < present ? size : present;
    }
    if (info.hasData && info.hasFmt) break;
    pos = body + size + (size & 1u);
  }
  return info;
}

std::optional<WavInfo> ReadWavInfo(const std::string& path) {
  const int fd = OpenRegularFd(path);
  if (fd < 0) return std::nullopt;
  std::optional<WavInfo> info = ReadWavInfoFromHandle(fd);
  ::close(fd);
  return info;
}

WavAudioRange AudioRangeOf(const WavInfo& info) {
  if (info.hasData) return {info.dataOffset, info.dataSize};
  if (info.fileSize <= kCanonicalWavHeader) return {kCanonicalWavHeader, 0};
  return {kCanonicalWavHeader, info.fileSize - kCanonicalWavHeader};
}

}  // namespace dwengine
