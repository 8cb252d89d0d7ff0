// Runs the commands of a fuzz input on an emulated device: each command is a length byte
// (bits 3-0: CDB length 6 to 16; bit 7: data to the device; bit 6, where the target allows it:
// the buffer sent the other way), the CDB, a 16-bit big-endian data length (times 4 for data
// from the device) and, for data to the device, that many bytes. Aborts when the device moves
// more bytes than the buffer holds or gives a check condition with sense shorter than asked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dwemu/device.h"

namespace fuzz_support {

struct CdbScriptRules {
  bool reversedBuffers = false;  // bit 6 sends the buffer against the command's direction
  bool noDataIsNone = false;     // a command without data has no direction
  std::size_t leastSense = 8;    // sense bytes a check condition must carry
};

inline void RunCdbScript(dwemu::Device& device, const std::uint8_t* bytes, std::size_t size,
                         std::size_t at, const CdbScriptRules& rules) {
  for (int commands = 0; commands < 64 && at < size; ++commands) {
    const std::uint8_t head = bytes[at++];
    const std::size_t cdbLength = 6 + (head & 0x0F) % 11;
    const bool toTarget = head & 0x80;
    const bool reversed = rules.reversedBuffers && (head & 0x40);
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
    command.direction = rules.noDataIsNone && dataLength == 0 ? dwemu::Direction::None
                        : (toTarget != reversed)              ? dwemu::Direction::ToTarget
                                                              : dwemu::Direction::FromTarget;
    const dwemu::ScsiResult result = device.Execute(command);
    if (result.transferred > command.dataLength) std::abort();
    if (result.targetStatus == dwemu::kStatusCheckCondition &&
        result.sense.size() < rules.leastSense)
      std::abort();
  }
}

}  // namespace fuzz_support
