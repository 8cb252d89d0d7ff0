/*
 * Emulates a minimal disk that accepts TEST UNIT READY and standard INQUIRY and rejects other
 * commands with sense data. It keeps no state between commands.
 */
#include "stub_disk.h"

#include <algorithm>
#include <cstring>

namespace dwsgdev {
namespace {

class StubDisk : public dwemu::Device {
 public:
  dwemu::ScsiResult Execute(const dwemu::ScsiCommand& command) override {
    dwemu::ScsiResult result;
    const std::uint8_t op = command.cdbLength ? command.cdb[0] : 0xFF;
    if (op == 0x00) return result;  // TEST UNIT READY
    if (op == 0x12 && command.direction == dwemu::Direction::FromTarget && command.cdbLength >= 6 &&
        !(command.cdb[1] & 1)) {
      std::uint8_t inquiry[36] = {0x00, 0x00, 0x06, 0x02, 31};
      std::memcpy(inquiry + 8, "DWRIGHT VIRTUAL DISK    1.00", 28);
      // The smallest of the reply, the caller's buffer and the allocation length in CDB bytes 3
      // and 4 wins; asking for 5 bytes moves 5.
      const std::size_t length = std::min<std::size_t>(
          {sizeof inquiry, command.dataLength, std::size_t(command.cdb[3] << 8 | command.cdb[4])});
      if (length) std::memcpy(command.data, inquiry, length);
      result.transferred = length;
      return result;
    }
    result.targetStatus = dwemu::kStatusCheckCondition;
    // Fixed-format ILLEGAL REQUEST, invalid operation code (20h/00h). An INQUIRY for a vital
    // product data page ends here too.
    result.sense = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0x00, 0, 0, 0, 0};
    return result;
  }
  dwemu::DeviceKind Kind() const override { return dwemu::DeviceKind::CdromReader; }
  std::uint8_t PeripheralType() const override { return 0; }
};

}  // namespace

std::shared_ptr<dwemu::Device> MakeStubDisk() { return std::make_shared<StubDisk>(); }

}  // namespace dwsgdev
