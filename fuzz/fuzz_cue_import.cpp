// Fuzz target: pressing a medium from a cue sheet and the files it names, all in memory. The
// input is the cue sheet's text, then after a NUL byte the bytes of the files "a.bin", "b.wav"
// and "c.bin" beside it (the same bytes under each name, so that a sheet may name any of them in
// any type). A medium that is pressed must open again as it was made.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dwemu/image_io.h"
#include "memory_media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::MemoryMedia media;
  const std::uint8_t* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t textSize = nul ? static_cast<std::size_t>(nul - data) : size;
  media.Put("/fuzz/cd/disc.cue", data, textSize);
  if (nul) {
    for (const char* name : {"/fuzz/cd/a.bin", "/fuzz/cd/b.wav", "/fuzz/cd/c.bin"})
      media.Put(name, nul + 1, size - textSize - 1);
  }
  std::string error;
  auto medium = dwemu::ImportCueImage("/fuzz/cd/disc.cue", "/fuzz/medium", &error);
  if (!medium) return 0;
  auto again = dwemu::Medium::Open("/fuzz/medium", &error);
  if (!again || again->Info().tracks.size() != medium->Info().tracks.size()) std::abort();
  return 0;
}
