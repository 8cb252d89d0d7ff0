// Discovery and selection with the emulated recorder and the emulated plain CD-ROM reader.
#include <gtest/gtest.h>

#include <string>

#include "drive_test_support.h"
#include "dwdrive.h"
#include "dwemu/device.h"

namespace drive_test {
namespace {

// Runs the drive API from discovery to unit information against emulated devices attached to the
// virtual bus. The layer's state outlives a fixture, so teardown closes it, releasing the command
// module, before the base fixture is torn down.
class EmulatedScan : public BusFixture {
 protected:
  void TearDown() override {
    ctrlClose();
    BusFixture::TearDown();
  }
  std::shared_ptr<dwemu::Device> Open(dwemu::DeviceKind kind, const char* name) {
    dwemu::DeviceSpec spec;
    spec.kind = kind;
    spec.mediumDir = (folder_ / name).string();
    return dwemu::OpenDevice(spec);
  }
};

TEST_F(EmulatedScan, OneRecorderAndAReader) {
  dwbridge::AttachDevice(0, 3, 0, Open(dwemu::DeviceKind::CdromReader, "reader"));
  dwbridge::AttachDevice(0, 4, 0, Open(dwemu::DeviceKind::Recorder, "recorder"));
  ASSERT_EQ(ctrlInit(), 0u);
  uint8_t count = 0;
  _cdrDriveEntry_t list[56];
  ASSERT_EQ(ctrlGetCdrID(&count, list), 0u);
  ASSERT_EQ(count, 1);
  // Adapter 0, target 4, LUN 0: the recorder, not the reader at target 3.
  EXPECT_EQ(+list[0].dwDriveId, 0x000400FFu);
  EXPECT_NE(std::string(list[0].strProductId, 16).find("KXR7100"), std::string::npos);
  // The reader was asked who it is.
  bool readerProbed = false;
  // A command block starting with 12 is an INQUIRY, so the reader was probed and then left out of
  // the list.
  for (const auto& line : Trace())
    readerProbed |= line.address == "0:3:0" && line.cdb.rfind("12", 0) == 0;
  EXPECT_TRUE(readerProbed);

  ASSERT_EQ(ctrlSelDrive(list[0].dwDriveId, nullptr), 0u);
  _cdrUnitInfo_t info;
  // Allows up to three attempts, since a drive may first report a pending condition.
  for (int i = 0; i < 3 && cdrTestUnitReady() != 0; ++i) {
  }
  ASSERT_EQ(cdrGetUnitInfo(&info), 0u);
  EXPECT_EQ(std::string(info.strVendorId, 8), "KESTROVA");
  EXPECT_GT(+info.wBufferSize, 0);
}

}  // namespace
}  // namespace drive_test
