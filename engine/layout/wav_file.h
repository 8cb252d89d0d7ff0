// What the engine needs to know of a WAV file: whether it is a RIFF file, whether its format is
// CD audio (16-bit stereo PCM at 44100 Hz), and where its sound data lies. Only the data chunk
// is recorded as sound, so trailing chunks never reach the disc.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dwengine {

// The canonical header length, used when a file has no RIFF data chunk to go by.
inline constexpr std::uint64_t kCanonicalWavHeader = 44;

struct WavInfo {
  bool riff = false;            // the file starts with "RIFF"
  bool hasFmt = false;          // a "fmt " chunk was found
  bool pcm16Stereo44k = false;  // format is CD audio
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  bool hasData = false;          // a "data" chunk was found
  std::uint64_t dataOffset = 0;  // first byte of the data chunk's contents
  std::uint64_t dataSize = 0;    // its size, cut to the bytes the file really has
  std::uint64_t fileSize = 0;
};

// nullopt when the file cannot be opened or its size cannot be read.
std::optional<WavInfo> ReadWavInfo(const std::string& path);
// The same for an open file; reads with positioned reads, so the file offset is untouched.
std::optional<WavInfo> ReadWavInfoFromHandle(int fd);

// The bytes recorded as sound: the data chunk, or, without one, everything after the
// canonical 44-byte header.
struct WavAudioRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};
WavAudioRange AudioRangeOf(const WavInfo& info);

}  // namespace dwengine
