// Fuzz target: pressing a medium from an ISO 9660 image and WAV files, all in memory. The first
// byte gives the number of WAV files (0 to 3), whether there is an image and the gap between
// tracks; then come the image and the WAV files, each but the last as a 16-bit little-endian
// length and that many bytes, the last taking the rest. A medium that is pressed must open
// again as it was made.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dwemu/image_io.h"
#include "memory_media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz_support::MemoryMedia media;
  const std::size_t wavCount = data[0] & 3;
  const bool withImage = data[0] & 4;
  dwemu::PressLayout layout;
  layout.gapBlocks = static_cast<std::uint32_t>(data[0] >> 3) * 25;  // 0 to 775 blocks

  const std::uint8_t* end = data + size;
  const std::uint8_t* at = data + 1;
  const std::size_t files = wavCount + (withImage ? 1 : 0);
  std::size_t made = 0;
  auto next = [&](const std::string& path) {
    std::size_t length = static_cast<std::size_t>(end - at);
    if (++made < files) {
      length = end - at >= 2 ? std::size_t{at[0]} | std::size_t{at[1]} << 8 : 0;
      at += std::min<std::ptrdiff_t>(2, end - at);
      length = std::min(length, static_cast<std::size_t>(end - at));
    }
    media.Put(path, at, length);
    at += length;
  };
  std::string image;
  if (withImage) next(image = "/fuzz/in/image.iso");
  std::vector<std::string> wavs;
  for (std::size_t i = 0; i < wavCount; ++i) {
    wavs.push_back("/fuzz/in/track" + std::to_string(i) + ".wav");
    next(wavs.back());
  }
  std::string error;
  auto medium = dwemu::ImportIsoAndWav(image, wavs, "/fuzz/medium", layout, &error);
  if (!medium) return 0;
  if (medium->Info().tracks.size() != wavs.size() + (withImage ? 1 : 0)) std::abort();
  auto again = dwemu::Medium::Open("/fuzz/medium", &error);
  if (!again || again->Info().tracks.size() != medium->Info().tracks.size()) std::abort();
  return 0;
}
