// Fuzz target: the metadata file of a medium folder ("medium.txt"), kept in memory. A medium
// that opens must save and open again unchanged, and the emulated drive must answer every
// question about it within its buffers. After the first NUL byte, the rest of the input is the
// data file of track 1.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device_queries.h"
#include "dwemu/media.h"
#include "dwemu/medium.h"
#include "memory_media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::MemoryMedia media;
  const std::string dir = "/fuzz/drive";
  const std::uint8_t* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t textSize = nul ? static_cast<std::size_t>(nul - data) : size;
  media.Put(dir + "/medium.txt", data, textSize);
  if (nul) media.Put(dir + "/track01.dat", nul + 1, size - textSize - 1);

  dwemu::MediumInfo info;
  std::uint64_t written = 0;
  if (!dwemu::InspectMedium(dir, &info, &written)) return 0;
  const std::string described = dwemu::DescribeMedium(info, written);
  {
    auto medium = dwemu::Medium::Open(dir);
    if (!medium || !medium->SetCatalog(info.catalog)) std::abort();
  }
  dwemu::MediumInfo again;
  std::uint64_t writtenAgain = 0;
  if (!dwemu::InspectMedium(dir, &again, &writtenAgain) ||
      dwemu::DescribeMedium(again, writtenAgain) != described)
    std::abort();

  // The drive folder is itself the medium: the disc in a fresh drive.
  dwemu::DeviceSpec spec;
  spec.mediumDir = dir;
  spec.bufferBlocks = 16;
  auto device = dwemu::OpenDevice(spec);
  fuzz_support::AskAboutTheDisc(*device);
  return 0;
}
