// Feeds arbitrary command blocks and parameter data to the emulated recorder on a medium kept
// in memory. Input: one selector byte (bit 0: a pressed audio CD instead of a blank CD-R; bit 1:
// the plain CD-ROM reader), then commands, each as a CDB length byte (6 to 16), the CDB, a
// 16-bit big-endian data length and, for a command whose bit 7 of the length byte is set,
// that many bytes of data to the device.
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
  const bool reader = bytes[0] & 2;
  // A fresh drive folder that is itself a medium has that disc in the drive.
  const std::string drive = "/fuzz/drive";
  if (pressed) {
    if (!dwemu::CreatePressedAudioMedium(drive, {4, 5, 3})) return 0;
  } else if (!dwemu::CreateBlankMedium(drive, 20000u)) {
    return 0;
  }
  dwemu::DeviceSpec spec;
  spec.mediumDir = drive;
  spec.kind = reader ? dwemu::DeviceKind::CdromReader : dwemu::DeviceKind::Recorder;
  spec.bufferBlocks = 16;
  auto device = dwemu::OpenDevice(spec);

  std::size_t at = 1;
  for (int commands = 0; commands < 64 && at < size; ++commands) {
    const std::uint8_t head = bytes[at++];
    const std::size_t cdbLength = 6 + (head & 0x0F) % 11;
    const bool toTarget = head & 0x80;
    if (at + cdbLength + 2 > size) break;
    std::vector<std::uint8_t> cdb(bytes + at, bytes + at + cdbLength);
    at += cdbLength;
    const std::size_t dataLength =
        (std::size_t{bytes[at]} << 8 | bytes[at + 1]) * (toTarget ? 1 : 4);
    at += 2;
    // An exactly sized heap block, so the address sanitizer sees any transfer past it; data
    // from the target is not cleared first (the device writes it).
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
    command.direction = toTarget ? dwemu::Direction::ToTarget : dwemu::Direction::FromTarget;
    const dwemu::ScsiResult result = device->Execute(command);
    if (result.transferred > command.dataLength) std::abort();
    if (result.targetStatus == dwemu::kStatusCheckCondition && result.sense.size() < 14)
      std::abort();
  }
  return 0;
}
