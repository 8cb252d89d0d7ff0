// The one table of data directions by operation code, and the CDB length rule.
#include "direction_table.h"

#include <array>

#include "srb.h"

namespace dwbridge {
namespace {

using dwemu::Direction;

struct OpcodeDirection {
  std::uint8_t opcode;
  Direction direction;
};

// Every command the suite may send with flags 0 and a data buffer, plus the common commands
// of the same devices, so that the direction never depends on who built the request.
constexpr std::array kDirections{
    OpcodeDirection{0x03, Direction::FromTarget},  // REQUEST SENSE
    OpcodeDirection{0x08, Direction::FromTarget},  // READ(6)
    OpcodeDirection{0x0A, Direction::ToTarget},    // WRITE(6)
    OpcodeDirection{0x12, Direction::FromTarget},  // INQUIRY
    OpcodeDirection{0x15, Direction::ToTarget},    // MODE SELECT(6)
    OpcodeDirection{0x1A, Direction::FromTarget},  // MODE SENSE(6)
    OpcodeDirection{0x1C, Direction::FromTarget},  // RECEIVE DIAGNOSTIC RESULTS
    OpcodeDirection{0x1D, Direction::ToTarget},    // SEND DIAGNOSTIC
    OpcodeDirection{0x25, Direction::FromTarget},  // READ CAPACITY
    OpcodeDirection{0x28, Direction::FromTarget},  // READ(10)
    OpcodeDirection{0x2A, Direction::ToTarget},    // WRITE(10)
    OpcodeDirection{0x2E, Direction::ToTarget},    // WRITE AND VERIFY(10)
    OpcodeDirection{0x3B, Direction::ToTarget},    // WRITE BUFFER
    OpcodeDirection{0x3C, Direction::FromTarget},  // READ BUFFER
    OpcodeDirection{0x42, Direction::FromTarget},  // READ SUB-CHANNEL
    OpcodeDirection{0x43, Direction::FromTarget},  // READ TOC
    OpcodeDirection{0x44, Direction::FromTarget},  // READ HEADER
    OpcodeDirection{0x46, Direction::FromTarget},  // GET CONFIGURATION
    OpcodeDirection{0x4A, Direction::FromTarget},  // GET EVENT STATUS NOTIFICATION
    OpcodeDirection{0x51, Direction::FromTarget},  // READ DISC INFORMATION
    OpcodeDirection{0x52, Direction::FromTarget},  // READ TRACK INFORMATION
    OpcodeDirection{0x55, Direction::ToTarget},    // MODE SELECT(10)
    OpcodeDirection{0x5A, Direction::FromTarget},  // MODE SENSE(10)
    OpcodeDirection{0x5C, Direction::FromTarget},  // READ BUFFER CAPACITY
    OpcodeDirection{0x5D, Direction::ToTarget},    // SEND CUE SHEET
    OpcodeDirection{0xA8, Direction::FromTarget},  // READ(12)
    OpcodeDirection{0xAA, Direction::ToTarget},    // WRITE(12)
    OpcodeDirection{0xBE, Direction::FromTarget},  // READ CD
    OpcodeDirection{0xD4, Direction::FromTarget},  // model 1: read CD-DA
    OpcodeDirection{0xE2,
                    Direction::ToTarget},  // model 1: track set-up (no data as the suite sends it)
    OpcodeDirection{0xE6, Direction::ToTarget},    // model 1: disc-at-once cue sheet
    OpcodeDirection{0xE9, Direction::FromTarget},  // model 1: track, disc and PMA information
    OpcodeDirection{0xEA, Direction::FromTarget},  // model 1: free drive buffer count
};

}  // namespace

Direction DirectionOfOpcode(std::uint8_t opcode) {
  for (const auto& entry : kDirections) {
    if (entry.opcode == opcode) return entry.direction;
  }
  // Most commands that carry data and are missing above read from the target; reading into
  // the caller's buffer never sends the buffer's bytes anywhere.
  return Direction::FromTarget;
}

Direction TransferDirection(std::uint8_t flags, std::uint8_t opcode, std::uint32_t dataLength) {
  if (dataLength == 0) return Direction::None;
  const std::uint8_t directionBits = flags & (SRB_DIR_IN | SRB_DIR_OUT);
  if (directionBits == SRB_DIR_IN) return Direction::FromTarget;
  if (directionBits == SRB_DIR_OUT) return Direction::ToTarget;
  // Both bits set is as undecided as none: the operation code decides.
  return DirectionOfOpcode(opcode);
}

std::uint8_t EffectiveCdbLength(std::uint8_t opcode, std::uint8_t declaredLength) {
  static constexpr std::array<std::uint8_t, 8> kGroupLength{6, 10, 10, 0, 16, 12, 0, 0};
  const std::uint8_t groupLength = kGroupLength[opcode >> 5];
  if (groupLength != 0 && declaredLength >= groupLength) return groupLength;
  return declaredLength;
}

}  // namespace dwbridge
