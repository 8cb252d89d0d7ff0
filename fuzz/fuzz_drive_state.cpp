// Fuzz target: the drive folder's state file ("drive.txt"), kept in memory, read by an emulated
// drive that then answers questions and is ejected, loaded and emptied. The input is the state
// file, then after a NUL byte the metadata file of the medium folder "disc" beside it; the first
// byte of the input picks a recorder or a plain reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device_queries.h"
#include "dwemu/media.h"
#include "memory_media.h"

namespace {

// A blank disc's metadata, for inputs that give none.
constexpr const char* kBlankMedium =
    "discwright-medium 1\n"
    "disc kind=recordable size=120 capacity=20000 finalized=0 catalog= label=\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz_support::MemoryMedia media;
  const std::string dir = "/fuzz/drive";
  const std::uint8_t* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t stateSize = nul ? static_cast<std::size_t>(nul - data) : size;
  media.Put(dir + "/drive.txt", data, stateSize);
  if (nul)
    media.Put(dir + "/disc/medium.txt", nul + 1, size - stateSize - 1);
  else
    media.Put(dir + "/disc/medium.txt", kBlankMedium);

  dwemu::DeviceSpec spec;
  spec.mediumDir = dir;
  spec.kind = data[0] & 1 ? dwemu::DeviceKind::CdromReader : dwemu::DeviceKind::Recorder;
  spec.bufferBlocks = 16;
  auto device = dwemu::OpenDevice(spec);
  fuzz_support::AskAboutTheDisc(*device);
  const dwemu::DriveStatus status = dwemu::GetDriveStatus(*device);
  if (status.hasMedium && status.mediumDir.empty()) std::abort();
  dwemu::EjectMedium(*device);
  dwemu::LoadMedium(*device);
  fuzz_support::AskAboutTheDisc(*device);
  dwemu::RemoveMedium(*device);
  dwemu::InsertMedium(*device, dir + "/disc");
  return 0;
}
