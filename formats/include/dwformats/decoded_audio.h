// Audio files of any common kind (FLAC, Ogg Vorbis, Opus, MP3, WAV of any format) decoded to
// CD audio: 44100 Hz, 16-bit stereo, little-endian, as a WAV track's data chunk holds it. The
// file is read as it is recorded, a buffer at a time; nothing holds the whole sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dwformats {

inline constexpr std::uint32_t kCdRate = 44100;
inline constexpr std::size_t kCdFrameBytes = 4;  // one stereo frame of two 16-bit samples

// What a file says about itself, and its length once decoded.
struct DecodedAudioFacts {
  std::string format;                // the container and coding, e.g. "FLAC 16-bit 48000 Hz mono"
  std::uint64_t cdFrames = 0;        // frames at 44100 Hz: exact, every reading gives as many
  std::string title, artist, album;  // tags, empty when the file has none
};

class DecodedAudio {
 public:
  // Opens a file by path or an open descriptor (kept open and unowned). nullptr when the
  // decoder does not take the file (error says why).
  static std::unique_ptr<DecodedAudio> Open(const std::string& path, std::string* error);
  static std::unique_ptr<DecodedAudio> OpenFd(int fd, std::string* error);
  ~DecodedAudio();

  const DecodedAudioFacts& Facts() const { return m_facts; }
  // Fills out with up to frames CD frames; returns how many, 0 at the end, -1 on a read
  // error. The total is always Facts().cdFrames: a decoder that ends early is padded with
  // silence, one that runs on is cut.
  long Read(std::uint8_t* out, std::size_t frames);

  struct Impl;

 private:
  explicit DecodedAudio(std::unique_ptr<Impl> impl);
  // Takes an opened decoder handle (nullptr: the open failed) and its ownership.
  static std::unique_ptr<DecodedAudio> Adopt(void* handle, std::string* error);
  std::unique_ptr<Impl> m_impl;
  DecodedAudioFacts m_facts;
};

// Facts of a file without keeping it open.
bool ReadDecodedAudioFacts(const std::string& path, DecodedAudioFacts& facts, std::string* error);
// The same, remembered while the file keeps its size and modification time: the layout asks
// for a track's length often, and some decoders read a whole file to count its frames.
bool CachedDecodedAudioFacts(const std::string& path, DecodedAudioFacts& facts);

}  // namespace dwformats
