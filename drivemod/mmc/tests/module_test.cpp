// The MMC module's send path against a scripted drive: sense in both formats mapped to the
// result codes model 1 gives, passing conditions retried, a lost request reported as a transport
// failure, writes cut to the largest transfer and placed at the drive's own addresses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drive_test_support.h"
#include "dwhost/clock.h"
#include "dwhost/loader.h"
#include "module_entries.h"

namespace drive_test {
namespace {

// CHECK CONDITION with descriptor-format sense.
dwemu::ScsiResult DescriptorCheck(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq) {
  dwemu::ScsiResult result;
  result.targetStatus = dwemu::kStatusCheckCondition;
  result.sense = {0x72, key, asc, ascq, 0, 0, 0, 0};
  return result;
}

dwemu::ScsiResult FixedCheck(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq) {
  dwemu::ScsiResult result = Check(key, asc);
  result.sense[13] = ascq;
  return result;
}

class MmcModule : public BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    drive = Place(0, 4, 5, "DW-R4852 CD-RW");
    std::string error;
    module_ = dwhost::Module::Load("DWMMC32", &error);
    ASSERT_TRUE(module_) << error;
    ASSERT_EQ(Entry<decltype(&::cdrSelDrive)>("cdrSelDrive")(0, 4, 0), 0u);
  }
  void TearDown() override {
    module_.reset();
    BusFixture::TearDown();
  }
  template <class Function>
  Function Entry(const char* name) {
    void* address = module_->Symbol(name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Function>(address);
  }

  std::shared_ptr<ScriptedRecorder> drive;
  std::unique_ptr<dwhost::Module> module_;
  dwhost::ManualClock clock_;
  dwhost::ScopedClock useClock_{clock_};
};

#define MMC(name) (this->template Entry<decltype(&::name)>(#name))

TEST_F(MmcModule, SenseInEitherFormatGivesModelOnesCodes) {
  struct Case {
    const char* name;
    dwemu::ScsiResult answer;
    std::uint32_t result;
    std::uint8_t key, asc;
  };
  const Case cases[] = {
      {"no medium, descriptor", DescriptorCheck(0x02, 0x3A, 0x01), 18, 0x02, 0x3A},
      {"no medium, fixed", FixedCheck(0x02, 0x3A, 0x00), 18, 0x02, 0x3A},
      {"invalid field, descriptor", DescriptorCheck(0x05, 0x24, 0x00), 33, 0x05, 0x24},
      {"invalid opcode", DescriptorCheck(0x05, 0x20, 0x00), 32, 0x05, 0x20},
      {"write address", FixedCheck(0x05, 0x21, 0x02), 33, 0x05, 0x21},
      {"loss of streaming", DescriptorCheck(0x03, 0x0C, 0x09), 21, 0x03, 0x0C},
      {"other write error", FixedCheck(0x03, 0x0C, 0x00), 240, 0x03, 0x0C},
      {"incompatible medium", FixedCheck(0x05, 0x30, 0x05), 34, 0x05, 0x30},
      {"medium changed", DescriptorCheck(0x06, 0x28, 0x00), 52, 0x06, 0x28},
  };
  for (const Case& c : cases) {
    drive->On(0x00, [&c](const dwemu::ScsiCommand&) { return c.answer; });
    EXPECT_EQ(MMC(_cdrTestUnitReady)(), c.result) << c.name;
    std::uint8_t key = 0, asc = 0;
    EXPECT_EQ(MMC(_cdrGetLastError)(&key, &asc), 0u);
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_EQ(asc, c.asc) << c.name;
  }
}

TEST_F(MmcModule, PassingConditionsAreSentAgain) {
  int calls = 0;
  // The kernel's polling saw a reset; then the drive is becoming ready twice.
  drive->On(0x25, [&calls](const dwemu::ScsiCommand& command) {
    ++calls;
    if (calls == 1) return DescriptorCheck(0x06, 0x29, 0x00);
    if (calls <= 3) return FixedCheck(0x02, 0x04, 0x01);
    return Answer(command, {0, 0, 0x12, 0x34, 0, 0, 0x08, 0});
  });
  std::uint32_t capacity = 0, second = 0;
  // Not appendable: the capacity comes from READ CAPACITY.
  drive->On(0x51, [](const dwemu::ScsiCommand& command) {
    Bytes info(34, 0);
    info[1] = 32;
    info[2] = 0x0E;  // complete disc, complete session
    info[3] = info[4] = info[5] = info[6] = 1;
    return Answer(command, info);
  });
  EXPECT_EQ(MMC(_cdrGetCapacity)(&capacity, &second), 0u);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(capacity, 0x1234u);
  EXPECT_EQ(second, 2048u);
  EXPECT_EQ(clock_.SleptMs(), 1000u);  // two waits for the drive to become ready
}

TEST_F(MmcModule, LostRequestIsATransportFailure) {
  // Nothing answers at target 6: the request never reaches a drive. (A loaded module keeps its
  // first selection, so a fresh one is loaded.)
  module_.reset();
  std::string error;
  module_ = dwhost::Module::Load("DWMMC32", &error);
  ASSERT_TRUE(module_) << error;
  ASSERT_EQ(MMC(cdrSelDrive)(0, 6, 0), 0u);
  EXPECT_EQ(MMC(_cdrTestUnitReady)(), 246u);
  _cdrMedium_t medium;
  EXPECT_EQ(MMC(_cdrGetMedium)(&medium), 246u);
}

TEST_F(MmcModule, WritesAreCutToTheLargestTransferAtTheDrivesAddresses) {
  ASSERT_EQ(MMC(_cdrSetDAOPara)(2352, 1), 0u);
  std::vector<std::uint8_t> blocks(64 * 2352, 0x11);
  drive->Clear();
  ASSERT_EQ(MMC(_cdrWrite)(0, 64, 12345, blocks.data()), 0u);
  ASSERT_EQ(MMC(_cdrWrite)(0, 2, 0, blocks.data()), 0u);
  const auto writes = drive->Sent(0x2A);
  ASSERT_EQ(writes.size(), 4u);
  // 64 KiB a request holds 27 blocks of 2352 bytes; the engine's address is not the drive's.
  EXPECT_EQ(Hex(writes[0].cdb), "2A 00 FF FF FF 6A 00 00 1B 00");  // LBA -150
  EXPECT_EQ(Hex(writes[1].cdb), "2A 00 FF FF FF 85 00 00 1B 00");
  EXPECT_EQ(Hex(writes[2].cdb), "2A 00 FF FF FF A0 00 00 0A 00");
  EXPECT_EQ(Hex(writes[3].cdb), "2A 00 FF FF FF AA 00 00 02 00");
  for (const SentCommand& write : writes) EXPECT_LE(write.dataLength, 65536u);
}

}  // namespace
}  // namespace drive_test
