// Feeds arbitrary command blocks and parameter data to the emulated MMC writer on a medium kept
// in memory. Input: one selector byte (bit 0: a pressed audio CD instead of a blank disc; bit 1:
// a CD-RW), then commands, each as a length byte (bits 3-0: CDB length 6 to 16; bit 7: data to
// the device; bit 6: the buffer sent the other way), the CDB, a 16-bit big-endian data length
// and, for data to the device, that many bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dwemu/device.h"
#include "dwemu/media.h"
#include "memory_media.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 1) return 0;
  fuzz_support::MemoryMedia media;
  const bool pressed = bytes[0] & 1;
  const bool rewritable = bytes[0] & 2;
  const std::string drive = "/fuzz/writer";
  const std::string disc = drive + "/disc";
  if (pressed) {
    if (!dwemu::CreatePressedAudioMedium(disc, {10, 12, 8})) return 0;
  } else if (!dwemu::CreateBlankMedium(disc, 12000u, rewritable)) {
    return 0;
  }
  dwemu::DeviceSpec spec;
  spec.mediumDir = drive;
  spec.kind = dwemu::DeviceKind::MmcWriter;
  spec.bufferBlocks = 64;
  auto device = dwemu::OpenDevice(spec);
  if (!dwemu::InsertMedium(*device, disc)) return 0;

  std::size_t at = 1;
  for (int commands = 0; commands < 64 && at < size; ++commands) {
    const std::uint8_t head = bytes[at++];
    const std::size_t cdbLength = 6 + (head & 0x0F) % 11;
    const bool toTarget = head & 0x80;
    const bool reversed = head & 0x40;
    if (at + cdbLength + 2 > size) break;
    std::vector<std::uint8_t> cdb(bytes + at, bytes + at + cdbLength);
    at += cdbLength;
    const std::size_t dataLength =
        (std::size_t{bytes[at]} << 8 | bytes[at + 1]) * (toTarget ? 1 : 4);
    at += 2;
    // An exactly sized heap block, so the address sanitizer sees any transfer past it.
    std::unique_ptr<std::uint8_t[]> buffer(dataLength ? new std::uint8_t[dataLength] : nullptr);
    if (toTarget) {
      const std::size_t n = std::min(dataLength, size - at);
      std::copy(bytes + at, bytes + at + n, buffer.get());
      std::fill(buffer.get() + n, buffer.get() + dataLength, 0);
      at += n;
    }
    dwemu::ScsiCommand command;
    command.cdb = cdb.data();
    command.cdbLength = cdb.size();
    command.data = buffer.get();
    command.dataLength = dataLength;
    command.direction = dataLength == 0          ? dwemu::Direction::None
                        : (toTarget != reversed) ? dwemu::Direction::ToTarget
                                                 : dwemu::Direction::FromTarget;
    const dwemu::ScsiResult result = device->Execute(command);
    if (result.transferred > command.dataLength) std::abort();
    if (result.targetStatus == dwemu::kStatusCheckCondition && result.sense.size() < 8)
      std::abort();
  }
  return 0;
}
