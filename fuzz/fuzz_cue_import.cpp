// Fuzz target: pressing a medium from a cue sheet and the files it names, all in memory. The
// input is the cue sheet's text, then, after each NUL byte, the contents of the next of the
// files "a.bin", "b.wav" and "c.bin" beside it. A medium that is pressed must open again as it
// was made.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dwemu/image_io.h"
#include "memory_media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::MemoryMedia media;
  static constexpr const char* kFiles[] = {"/fuzz/cd/a.bin", "/fuzz/cd/b.wav", "/fuzz/cd/c.bin"};
  const std::uint8_t* end = data + size;
  const std::uint8_t* part = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  media.Put("/fuzz/cd/disc.cue", data, part ? static_cast<std::size_t>(part - data) : size);
  for (const char* name : kFiles) {
    if (!part) break;
    const std::uint8_t* begin = part + 1;
    part = static_cast<const std::uint8_t*>(std::memchr(begin, 0, end - begin));
    media.Put(name, begin, static_cast<std::size_t>((part ? part : end) - begin));
  }
  std::string error;
  auto medium = dwemu::ImportCueImage("/fuzz/cd/disc.cue", "/fuzz/medium", &error);
  if (!medium) return 0;
  auto again = dwemu::Medium::Open("/fuzz/medium", &error);
  if (!again || again->Info().tracks.size() != medium->Info().tracks.size()) std::abort();
  return 0;
}
