// Finding the samples of a WAV file that holds CD audio.
#pragma once

#include <cstdint>
#include <string>

namespace dwemu::image {

struct WavLayout {
  std::uint64_t dataOffset = 0;  // byte offset of the first sample
  std::uint64_t dataSize = 0;    // bytes of samples present in the file
};

// Walks the RIFF chunks of a WAV file and checks that it holds 16-bit stereo PCM at 44.1 kHz,
// the only format an audio track can take as it is. A data chunk that claims more bytes than the
// file holds (a file cut short, or written by a streaming tool that never filled in the size)
// counts the bytes that are there.
bool ReadWavLayout(const std::string& path, WavLayout* layout, std::string* error);

}  // namespace dwemu::image
