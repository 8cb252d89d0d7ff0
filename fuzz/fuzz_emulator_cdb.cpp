// Feeds arbitrary command blocks and parameter data to the emulated recorder on a medium kept
// in memory. Input: one selector byte (bit 0: a pressed audio CD instead of a blank CD-R; bit 1:
// the plain CD-ROM reader), then commands, each as a CDB length byte (6 to 16), the CDB, a
// 16-bit big-endian data length and, for a command whose bit 7 of the length byte is set,
// that many bytes of data to the device.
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
  // Both discs are made once; every input starts from a copy of them. A fresh drive folder that
  // is itself a medium has that disc in the drive.
  static const auto start = fuzz_support::MemoryMedia::MadeOnce([] {
    if (!dwemu::CreatePressedAudioMedium("/fuzz/audio", {4, 5, 3}) ||
        !dwemu::CreateBlankMedium("/fuzz/blank", 20000u))
      std::abort();
  });
  fuzz_support::MemoryMedia media(*start);
  const bool pressed = bytes[0] & 1;
  const bool reader = bytes[0] & 2;
  const std::string drive = pressed ? "/fuzz/audio" : "/fuzz/blank";
  dwemu::DeviceSpec spec;
  spec.mediumDir = drive;
  spec.kind = reader ? dwemu::DeviceKind::CdromReader : dwemu::DeviceKind::Recorder;
  spec.bufferBlocks = 16;
  auto device = dwemu::OpenDevice(spec);

  fuzz_support::RunCdbScript(
      *device, bytes, size, 1,
      {/*reversedBuffers=*/false, /*noDataIsNone=*/false, /*leastSense=*/14});
  return 0;
}
