// Transfers as a real bus moves them: data against the command's direction and transfers past
// the adapter's maximum are refused with ILLEGAL REQUEST before the command runs, a short
// buffer is refused by the command, and a successful transfer reports the bytes it moved.
#include "scsi_helpers.h"

namespace dwemu::testing {
namespace {

constexpr std::uint8_t kAudioForm = 0x00;
constexpr std::uint8_t kAudioControl = 0x2;

struct TransferCase {
  const char* name;
  std::vector<std::uint8_t> cdb;
  Direction direction;
  std::size_t bytes;
  bool good;
  std::uint8_t key, asc;  // the sense when not good
  std::size_t transferred;
};

std::vector<TransferCase> Cases() {
  const std::size_t block = 2352;
  const std::size_t most = kMaxTransferLength / block;  // 445 blocks fit one transfer
  return {
      {"ReadIntoTheDevice", cdb::ReadCapacity(), Direction::ToTarget, 8, false, 5, 0x24, 0},
      {"ModeSenseIntoTheDevice", cdb::ModeSense(0x23, 16), Direction::ToTarget, 16, false, 5, 0x24,
       0},
      {"WriteFromTheDevice", cdb::Write(1), Direction::FromTarget, block, false, 5, 0x24, 0},
      {"CueSheetFromTheDevice",
       {0xE6, 0, 0, 0, 0, 0, 0, 0, 8, 0},
       Direction::FromTarget,
       8,
       false,
       5,
       0x24,
       0},
      {"WriteBeyondTheMaximum", cdb::Write(static_cast<std::uint16_t>(most + 1)),
       Direction::ToTarget, (most + 1) * block, false, 5, 0x24, 0},
      {"ReadBeyondTheMaximum", cdb::ReadCdda(0, 1), Direction::FromTarget, kMaxTransferLength + 1,
       false, 5, 0x24, 0},
      {"WriteOfTheMaximum", cdb::Write(static_cast<std::uint16_t>(most)), Direction::ToTarget,
       most * block, true, 0, 0, most * block},
      {"WriteWithAShortBuffer", cdb::Write(2), Direction::ToTarget, block, false, 5, 0xC1, 0},
      {"WriteReportsItsBytes", cdb::Write(16), Direction::ToTarget, 16 * block, true, 0, 0,
       16 * block},
      {"NoDataCommandWithABuffer", cdb::TestUnitReady(), Direction::FromTarget, 16, true, 0, 0, 0},
      {"EmptyWriteBuffer", {0x3B, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}, Direction::None, 0, true, 0, 0, 0},
  };
}

class Transfers : public RecorderTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(Transfers, AsARealBusMovesThem) {
  const TransferCase& c = GetParam();
  ASSERT_TRUE(SelectWriteMode(*device_, 2352, false).good());
  ASSERT_TRUE(Send(*device_, cdb::SetUpTrack(kAudioForm, kAudioControl, 1)).good());
  auto before = Send(*device_, cdb::DiscInfo(), 12);

  std::vector<std::uint8_t> buffer(c.bytes, 0x5A);
  std::vector<std::uint8_t> cdbBytes = c.cdb;
  ScsiCommand command;
  command.cdb = cdbBytes.data();
  command.cdbLength = cdbBytes.size();
  command.data = buffer.empty() ? nullptr : buffer.data();
  command.dataLength = buffer.size();
  command.direction = c.direction;
  const ScsiResult result = device_->Execute(command);

  EXPECT_EQ(result.targetStatus == kStatusGood, c.good);
  EXPECT_EQ(result.transferred, c.transferred);
  if (!c.good) {
    ASSERT_GE(result.sense.size(), 14u);
    EXPECT_EQ(result.sense[2] & 0x0F, c.key);
    EXPECT_EQ(result.sense[12], c.asc);
    // A refused write puts nothing on the disc.
    if (c.cdb[0] == 0x2A) {
      EXPECT_EQ(Send(*device_, cdb::DiscInfo(), 12).data, before.data);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bus, Transfers, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dwemu::testing
