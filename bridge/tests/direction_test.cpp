// The direction table: which way data moves for each request the suite sends, by flags and,
// with flags 0, by operation code; and the direction the device is actually given.
#include <gtest/gtest.h>

#include "bridge_test_util.h"
#include "direction_table.h"

namespace bridge_test {
namespace {

using dwemu::Direction;

struct DirectionCase {
  std::uint8_t flags;
  std::uint8_t opcode;
  std::uint32_t length;
  Direction expected;
};

void PrintTo(const DirectionCase& c, std::ostream* os) {
  *os << "flags " << int(c.flags) << " opcode " << std::hex << int(c.opcode) << " length "
      << std::dec << c.length;
}

class DirectionTable : public BridgeTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(DirectionTable, ChoosesTheDirection) {
  const auto& c = GetParam();
  EXPECT_EQ(dwbridge::TransferDirection(c.flags, c.opcode, c.length), c.expected);

  // And through the entry point: the device sees that direction and that length.
  auto device = Attach(0, 4, 0);
  std::vector<std::uint8_t> data(c.length + 1);
  alignas(8) SRB_ExecSCSICmd srb =
      MakeExec(0, 4, 0, c.flags, {c.opcode, 0, 0, 0, 0, 0, 0, 0, 0, 0}, data.data(), c.length);
  ASSERT_EQ(SendAndWait(&srb), SS_COMP);
  const auto commands = device->Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].direction, c.expected);
  EXPECT_EQ(commands[0].dataLength, c.expected == Direction::None ? 0u : c.length);
}

constexpr Direction In = Direction::FromTarget;
constexpr Direction Out = Direction::ToTarget;
constexpr Direction None = Direction::None;

INSTANTIATE_TEST_SUITE_P(
    ByFlags, DirectionTable,
    ::testing::Values(DirectionCase{0x08, 0x2A, 16, In},  // the flags win over the opcode
                      DirectionCase{0x10, 0x12, 16, Out},
                      DirectionCase{0x08, 0x00, 0, None},  // TEST UNIT READY: flags 0x08, no data
                      DirectionCase{0x10, 0x2A, 0, None},
                      DirectionCase{0x18, 0x2A, 8, Out},     // both bits: the opcode decides
                      DirectionCase{0x00, 0x1E, 0, None},    // PREVENT ALLOW
                      DirectionCase{0x00, 0xE7, 0, None}));  // track reservation

// Every operation code the suite sends with flags 0 and a buffer.
INSTANTIATE_TEST_SUITE_P(
    ByOpcode, DirectionTable,
    ::testing::Values(DirectionCase{0, 0x03, 18, In},     // REQUEST SENSE
                      DirectionCase{0, 0x12, 50, In},     // INQUIRY
                      DirectionCase{0, 0x1A, 24, In},     // MODE SENSE pages 0x22/0x24/0x25
                      DirectionCase{0, 0x5A, 24, In},     // MODE SENSE(10)
                      DirectionCase{0, 0x15, 12, Out},    // MODE SELECT
                      DirectionCase{0, 0x55, 12, Out},    // MODE SELECT(10)
                      DirectionCase{0, 0x08, 2048, In},   // READ(6)
                      DirectionCase{0, 0x28, 2048, In},   // READ(10)
                      DirectionCase{0, 0x25, 8, In},      // READ CAPACITY
                      DirectionCase{0, 0x42, 27, In},     // READ SUB-CHANNEL
                      DirectionCase{0, 0x43, 804, In},    // READ TOC
                      DirectionCase{0, 0x44, 4, In},      // READ HEADER (port read)
                      DirectionCase{0, 0x3C, 64, In},     // READ BUFFER
                      DirectionCase{0, 0xD4, 2352, In},   // read CD-DA
                      DirectionCase{0, 0xE9, 12, In},     // track / disc / PMA information
                      DirectionCase{0, 0xEA, 2, In},      // free buffer count
                      DirectionCase{0, 0x2A, 2048, Out},  // WRITE(10)
                      DirectionCase{0, 0x3B, 64, Out},    // WRITE BUFFER
                      DirectionCase{0, 0xE2, 8, Out},     // track set-up with data
                      DirectionCase{0, 0xE6, 32, Out},    // cue sheet
                      DirectionCase{0, 0xC7, 16, In}));   // unknown vendor code: read

TEST(CdbLength, GroupLengthWhenDeclaredLonger) {
  EXPECT_EQ(dwbridge::EffectiveCdbLength(0x1E, 8), 6);
  EXPECT_EQ(dwbridge::EffectiveCdbLength(0x4B, 12), 10);
  EXPECT_EQ(dwbridge::EffectiveCdbLength(0xA5, 12), 12);
  EXPECT_EQ(dwbridge::EffectiveCdbLength(0x88, 16), 16);
  EXPECT_EQ(dwbridge::EffectiveCdbLength(0x12, 4), 4);    // shorter: as declared
  EXPECT_EQ(dwbridge::EffectiveCdbLength(0xE9, 12), 12);  // vendor group: as declared
}

}  // namespace
}  // namespace bridge_test
