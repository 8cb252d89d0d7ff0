// RIFF chunk walk of WAV files.
#include "image/wav_reader.h"

#include <algorithm>
#include <cstring>

#include "image/image_files.h"

namespace dwemu::image {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// More chunks than any real file has: the walk gives up there, as it does at a chunk name that
// is not four printable characters, so a damaged file is never read 8 bytes at a time.
constexpr int kMaxChunks = 4096;

bool IsChunkName(const std::uint8_t* name) {
  return std::all_of(name, name + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

bool ReadWavLayout(const std::string& path, WavLayout* layout, std::string* error) {
  File file = File::OpenForReading(path, error);
  if (!file.IsOpen()) return false;
  const std::uint64_t fileSize = file.Size();
  std::uint8_t riff[12];
  if (!file.ReadAt(riff, sizeof riff, 0) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return Fail(error, path + " is not a WAV file");

  bool haveFormat = false;
  std::uint64_t at = 12;
  for (int chunks = 0; chunks < kMaxChunks && at + 8 <= fileSize; ++chunks) {
    std::uint8_t header[8];
    if (!file.ReadAt(header, sizeof header, at) || !IsChunkName(header)) break;
    const std::uint64_t size = Le32(header + 4);
    const std::uint64_t body = at + 8;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      std::uint8_t format[40] = {};
      if (size < 16 || !file.ReadAt(format, size < sizeof format ? size : sizeof format, body))
        return Fail(error, path + " has a damaged format chunk");
      std::uint16_t tag = Le16(format);
      // An extensible header names the real format in the first two bytes of its sub-format.
      if (tag == kFormatExtensible && size >= 26) tag = Le16(format + 24);
      const std::uint16_t channels = Le16(format + 2);
      const std::uint32_t rate = Le32(format + 4);
      const std::uint16_t bits = Le16(format + 14);
      if (tag != kFormatPcm || channels != 2 || rate != 44100 || bits != 16)
        return Fail(error, path + " is not 16-bit stereo PCM at 44100 Hz");
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!haveFormat) return Fail(error, path + " has its samples before its format");
      layout->dataOffset = body;
      layout->dataSize = body + size > fileSize ? fileSize - body : size;
      return true;
    }
    at = body + size + (size & 1);  // chunks are padded to an even size
  }
  return Fail(error, path + " holds no samples");
}

}  // namespace dwemu::image
