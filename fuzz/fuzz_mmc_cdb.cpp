// Feeds arbitrary command blocks and parameter data to the emulated MMC writer on a medium kept
// in memory. Input: one selector byte (bit 0: a pressed audio CD instead of a blank disc; bit 1:
// a CD-RW), then commands, each as a length byte (bits 3-0: CDB length 6 to 16; bit 7: data to
// the device; bit 6: the buffer sent the other way), the CDB, a 16-bit big-endian data length
// and, for data to the device, that many bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dwemu/device.h"
#include "dwemu/media.h"
#include "cdb_script.h"
#include "memory_media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 1) return 0;
  // The three discs are made once; every input starts from a copy of them.
  static const auto start = fuzz_support::MemoryMedia::MadeOnce([] {
    if (!dwemu::CreatePressedAudioMedium("/fuzz/audio", {10, 12, 8}) ||
        !dwemu::CreateBlankMedium("/fuzz/cd-r", 12000u, false) ||
        !dwemu::CreateBlankMedium("/fuzz/cd-rw", 12000u, true))
      std::abort();
  });
  fuzz_support::MemoryMedia media(*start);
  const bool pressed = bytes[0] & 1;
  const bool rewritable = bytes[0] & 2;
  const std::string drive = "/fuzz/writer";
  const std::string disc = pressed ? "/fuzz/audio" : rewritable ? "/fuzz/cd-rw" : "/fuzz/cd-r";
  dwemu::DeviceSpec spec;
  spec.mediumDir = drive;
  spec.kind = dwemu::DeviceKind::MmcWriter;
  spec.bufferBlocks = 64;
  auto device = dwemu::OpenDevice(spec);
  if (!dwemu::InsertMedium(*device, disc)) return 0;

  fuzz_support::RunCdbScript(*device, bytes, size, 1,
                             {/*reversedBuffers=*/true, /*noDataIsNone=*/true, /*leastSense=*/8});
  return 0;
}
