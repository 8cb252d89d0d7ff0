// WAV sources of a recording: checking a WAV file, choosing its preparation, and turning it into
// the temporary file of 44.1 kHz 16-bit stereo samples that is recorded.
#pragma once

#include <cstdint>
#include <string>

namespace dwaudio {

// What the "fmt " and "data" chunks of a WAV file say.
struct WavFacts {
  int rateClass = -1;            // 0 11025 Hz, 1 22050 Hz, 2 44100 Hz
  std::uint16_t channels = 0;    // 1 or 2
  std::uint16_t bits = 0;        // 8 or 16
  std::uint64_t dataOffset = 0;  // first sample byte
  std::uint64_t dataBytes = 0;   // sample bytes, bounded by the file's size
  std::uint64_t fileSize = 0;
  bool CdLayout() const { return channels == 2 && bits == 16; }
  std::uint32_t FrameBytes() const { return static_cast<std::uint32_t>(channels) * (bits / 8u); }
  std::uint64_t Frames() const { return FrameBytes() ? dataBytes / FrameBytes() : 0; }
};

// Source kind codes: the rate class, plus 16 on a network drive.
inline constexpr int kNetworkSource = 16;

struct WavPlan {
  int code = 0;  // 0, 1, 2, 16, 17, 18
  WavFacts facts;
  bool needsTemp = false;  // false: the file itself is recorded
  bool decoded = false;    // an audio file of another kind, decoded into the temporary file
  std::string tempPath;
};

// 0, or 231 (missing, not absolute), 244 (neither a WAV file this library records nor an audio
// file the decoder reads: FLAC, Ogg Vorbis, Opus, MP3, WAVs of other rates and formats), 241
// (no disk for the temporary file).
int PrepareWavSource(const std::string& path, WavPlan* plan);
// Decodes the source into the temporary file as CD audio (44-byte header, 16-bit stereo at
// 44.1 kHz, rate converted by the suite's one decoder). 0, 244, 241 or 254.
int DecodeToTemp(const std::string& tempPath, const std::string& sourcePath, const WavFacts& facts);
// Resamples by factor (4, 2 or 1) into the temporary file: a 44-byte header, then 16-bit
// stereo frames at 44.1 kHz. 0, 242, 244, 241 or 254.
int ExpandSampleRate(int factor, const std::string& tempPath, const std::string& sourcePath,
                     const WavFacts& facts);
// Copies the source as it is. 0, 242, 231 or 241.
int CopyWavToTemp(const std::string& sourcePath, const std::string& tempPath);

// Reads what a WAV file's header says; 0, 231 or 244.
int ReadWavFacts(const std::string& path, WavFacts* facts);

}  // namespace dwaudio
