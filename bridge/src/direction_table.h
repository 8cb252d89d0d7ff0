// Which way a request's data moves. Requests sent with flags 0 and a buffer leave the direction
// to the operation code, as an ASPI manager on a real bus does by following the target.
#pragma once

#include <cstdint>

#include "dwbridge/export.h"
#include "dwemu/device.h"

namespace dwbridge {

// The direction of an operation code's data; FromTarget for codes the table does not know.
DWBRIDGE_API dwemu::Direction DirectionOfOpcode(std::uint8_t opcode);

// The transfer direction of a request: none without data, else flags 0x08 / 0x10, else the
// operation code's direction.
DWBRIDGE_API dwemu::Direction TransferDirection(std::uint8_t flags, std::uint8_t opcode,
                                                std::uint32_t dataLength);

// The number of CDB bytes that go to the target. The suite declares some commands longer than
// they are (PREVENT ALLOW 0x1E with length 8, PAUSE/RESUME 0x4B with length 12); on a real bus
// the target takes as many bytes as the operation code's group defines, so a standard group
// (0 to 5) uses its own length when the declared one is at least that long. Vendor groups 6
// and 7 use the declared length.
DWBRIDGE_API std::uint8_t EffectiveCdbLength(std::uint8_t opcode, std::uint8_t declaredLength);

}  // namespace dwbridge
