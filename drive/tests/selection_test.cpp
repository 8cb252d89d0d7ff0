// Discovery, model detection, module loading and forwarding of the drive access layer, against
// scripted devices on virtual adapters. The layer keeps one state per process; the first test
// relies on running before any scan of its process (ctest runs every case in its own process,
// and a plain run of the binary runs this one first).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drive_test_support.h"
#include "dwdrive.h"

namespace drive_test {
namespace {

class Selection : public BusFixture {
 protected:
  void TearDown() override {
    ctrlClose();
    BusFixture::TearDown();
  }
  uint8_t Scan(_cdrDriveEntry_t (&list)[56]) {
    uint8_t count = 0;
    EXPECT_EQ(ctrlGetCdrID(&count, list), 0u);
    return count;
  }
};

TEST_F(Selection, NothingWorksBeforeAScan) {
  auto recorder = Place(0, 4);
  uint8_t model = 9;
  char product[16];
  EXPECT_EQ(GetProductID(0, 4, 0, &model, product), 0xFFFFu);  // before ctrlInit: nothing sent
  EXPECT_TRUE(recorder->Sent().empty());
  EXPECT_EQ(ctrlSelDrive(0x000400FF, nullptr), 243u);
  ASSERT_EQ(ctrlInit(), 0u);
  EXPECT_EQ(ctrlSelDrive(0x000400FF, nullptr), 244u);
  uint8_t first = 0, last = 0;
  _cdrTocEntry_t toc[99];
  uint8_t buffer[2352];
  EXPECT_EQ(cdrGetTOC(&first, &last, toc), 244u);
  EXPECT_EQ(cdrLoadDisc(0), 244u);
  EXPECT_EQ(cdrReadCDDA(0, 1, buffer), 244u);
  EXPECT_EQ(cdrVerify(0, 1), 244u);
}

TEST_F(Selection, NoAdapterAtAllIsNotInstalledProperly) {
  // A devices file that places nothing, with real devices off: no host adapter exists.
  EXPECT_EQ(GetASPI32SupportInfo() & 0xFF00u, 0xE800u);
  EXPECT_EQ(ctrlInit(), 241u);
}

// GET CONFIGURATION answers of an MMC drive: the writing feature when it has it.
ScriptedRecorder::Handler FeatureAnswer(bool writes) {
  return [writes](const dwemu::ScsiCommand& command) {
    const std::uint16_t asked = static_cast<std::uint16_t>(command.cdb[2] << 8 | command.cdb[3]);
    Bytes answer(8, 0);
    answer[3] = 4;
    answer[7] = 0x09;  // current profile CD-R
    if (writes && asked == 0x2D) answer.insert(answer.end(), {0x00, 0x2D, 0x01, 0x04, 0, 0, 0, 0});
    return Answer(command, answer);
  };
}

TEST_F(Selection, ScanListsRecordersOnly) {
  auto recorder = Place(0, 4);
  auto reader = Place(0, 3, 5, "CD-ROM READER");
  reader->On(0x46, FeatureAnswer(false));
  auto writer = Place(1, 0, 5, "DW-R4852 CD-RW");
  writer->On(0x46, FeatureAnswer(true));
  auto disk = Place(0, 2, 0, "KXR7100");     // not a CD device: not even asked
  auto adapter = Place(0, 7, 5, "KXR7100");  // target 7 is never probed
  ASSERT_EQ(ctrlInit(), 0u);
  EXPECT_EQ(ctrlInit(), 241u);  // already initialised
  _cdrDriveEntry_t list[56];
  ASSERT_EQ(Scan(list), 2);
  EXPECT_EQ(+list[0].dwDriveId, 0x000400FFu);
  EXPECT_EQ(std::string(list[0].strProductId, 16), "KXR7100         ");
  // Any other CD device is an MMC drive, listed when it reports a CD writing feature.
  EXPECT_EQ(+list[1].dwDriveId, 0x010000FFu);
  EXPECT_EQ(std::string(list[1].strProductId, 16), "DW-R4852 CD-RW  ");
  ASSERT_EQ(reader->Sent().size(), 3u);
  EXPECT_EQ(Hex(reader->Sent()[0].cdb), "12 00 00 00 32 00");
  EXPECT_EQ(reader->Sent()[0].dataLength, 50u);
  EXPECT_EQ(Hex(reader->Sent()[1].cdb), "46 02 00 2D 00 00 00 00 10 00");
  EXPECT_EQ(Hex(reader->Sent()[2].cdb), "46 02 00 2E 00 00 00 00 10 00");
  EXPECT_TRUE(disk->Sent().empty());
  EXPECT_TRUE(adapter->Sent().empty());
}

TEST_F(Selection, ModelBySubstring) {
  Place(0, 4, 5, "XKXR7100");
  Place(1, 0, 4, "  KXR7200 PLUS");
  ASSERT_EQ(ctrlInit(), 0u);
  _cdrDriveEntry_t list[56];
  ASSERT_EQ(Scan(list), 2);
  EXPECT_EQ(+list[0].dwDriveId, 0x000400FFu);
  EXPECT_EQ(+list[1].dwDriveId, 0x010000FFu);
  uint8_t model = 0;
  char product[16];
  EXPECT_EQ(GetProductID(0, 4, 0, &model, product), 0u);
  EXPECT_EQ(model, 1);
  EXPECT_EQ(GetProductID(1, 0, 0, &model, product), 0u);
  EXPECT_EQ(model, 2);
  EXPECT_EQ(GetProductID(0, 5, 0, &model, product), 0xFFFFu);  // nobody there
}

TEST_F(Selection, NoRecorderLeavesTheCountAlone) {
  Place(0, 3, 5, "CD-ROM READER");
  ASSERT_EQ(ctrlInit(), 0u);
  uint8_t count = 77;
  _cdrDriveEntry_t list[56];
  EXPECT_EQ(ctrlGetCdrID(&count, list), 242u);
  EXPECT_EQ(count, 77);
}

TEST_F(Selection, SelectionForwardsToTheModule) {
  auto recorder = Place(0, 4);
  ASSERT_EQ(ctrlInit(), 0u);
  _cdrDriveEntry_t list[56];
  ASSERT_EQ(Scan(list), 1);
  CDR_MODULE module = nullptr;
  ASSERT_EQ(ctrlSelDrive(list[0].dwDriveId, &module), 0u);
  EXPECT_NE(module, nullptr);
  recorder->Clear();
  EXPECT_EQ(cdrTestUnitReady(), 0u);
  // The block count of a verify reaches the module as 16 bits.
  EXPECT_EQ(cdrVerify(0x0A0B0C0D, 0x12345), 0u);
  uint32_t version = 0;
  EXPECT_EQ(cdrGetVersion(&version), 0u);
  EXPECT_EQ(version, 0x10000u);
  const auto sent = recorder->Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Hex(sent[0].cdb), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(sent[1].cdb), "2F 00 0A 0B 0C 0D 00 23 45 00");
}

TEST_F(Selection, CloseAndInitAgainNeedNoNewScan) {
  auto recorder = Place(0, 4);
  ASSERT_EQ(ctrlInit(), 0u);
  _cdrDriveEntry_t list[56];
  ASSERT_EQ(Scan(list), 1);
  ASSERT_EQ(ctrlSelDrive(0x000400FF, nullptr), 0u);
  EXPECT_EQ(ctrlClose(), 0u);
  EXPECT_EQ(cdrTestUnitReady(), 244u);  // the module is released
  EXPECT_EQ(ctrlClose(), 243u);
  EXPECT_EQ(ctrlSelDrive(0x000400FF, nullptr), 243u);
  ASSERT_EQ(ctrlInit(), 0u);
  EXPECT_EQ(ctrlSelDrive(0x000400FF, nullptr), 0u);
  EXPECT_EQ(cdrTestUnitReady(), 0u);
}

// Every selection loads the module afresh: an error latched before is gone.
TEST_F(Selection, ReselectionStartsTheModuleFresh) {
  auto recorder = Place(0, 4);
  recorder->On(0x00, [](const dwemu::ScsiCommand&) { return Check(0x02, 0x3A); });
  ASSERT_EQ(ctrlInit(), 0u);
  _cdrDriveEntry_t list[56];
  ASSERT_EQ(Scan(list), 1);
  ASSERT_EQ(ctrlSelDrive(0x000400FF, nullptr), 0u);
  EXPECT_EQ(cdrTestUnitReady(), 18u);
  uint8_t key = 0, asc = 0;
  recorder->Clear();
  EXPECT_EQ(cdrGetLastError(&key, &asc), 0u);
  EXPECT_TRUE(recorder->Sent().empty());  // latched
  ASSERT_EQ(ctrlSelDrive(0x000400FF, nullptr), 0u);
  recorder->Clear();
  EXPECT_EQ(cdrGetLastError(&key, &asc), 0u);
  ASSERT_EQ(recorder->Sent().size(), 1u);  // a fresh module asks the drive
  EXPECT_EQ(recorder->Sent()[0].cdb[0], 0x03);
}

TEST_F(Selection, ModelTwoModuleIsNotPartOfTheSuite) {
  Place(0, 4, 5, "KXR7200");
  ASSERT_EQ(ctrlInit(), 0u);
  _cdrDriveEntry_t list[56];
  ASSERT_EQ(Scan(list), 1);
  CDR_MODULE module = reinterpret_cast<CDR_MODULE>(1);
  EXPECT_EQ(ctrlSelDrive(0x000400FF, &module), 244u);
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(cdrTestUnitReady(), 244u);
}

TEST_F(Selection, UnknownDriveIsNotSelected) {
  Place(0, 4);
  Place(0, 2, 0, "SOME DISK");
  auto reader = Place(0, 3, 5, "CD-ROM READER");
  ASSERT_EQ(ctrlInit(), 0u);
  _cdrDriveEntry_t list[56];
  ASSERT_EQ(Scan(list), 1);
  EXPECT_EQ(ctrlSelDrive(0x000200FF, nullptr), 244u);
  EXPECT_EQ(ctrlSelDrive(0x000500FF, nullptr), 244u);
  // A CD-ROM reader is chosen by device and read through the MMC module.
  EXPECT_EQ(ctrlSelDrive(0x000300FF, nullptr), 0u);
  reader->Clear();
  EXPECT_EQ(cdrTestUnitReady(), 0u);
  EXPECT_EQ(cdrBlank(CDR_BLANK_FAST), CDR_ILLEGAL_TRACK_MODE);  // nothing erasable in it
  ASSERT_FALSE(reader->Sent().empty());
  EXPECT_EQ(Hex(reader->Sent()[0].cdb), "00 00 00 00 00 00");
}

TEST_F(Selection, DriveNamesAndDevices) {
  Place(0, 4);
  Place(2, 1, 5, "DW-R4852 CD-RW");
  ASSERT_EQ(ctrlInit(), 0u);
  uint8_t model = 0;
  char name[64];
  ASSERT_EQ(ctrlGetDriveName(0x020100FF, &model, name, sizeof name), 0u);
  EXPECT_EQ(model, CDR_MODEL_MMC);
  EXPECT_STREQ(name, "KESTROVA DW-R4852 CD-RW (2:1:0)");  // an emulated drive has no node
  ASSERT_EQ(ctrlGetDriveName(0x000400FF, &model, name, 12), 0u);
  EXPECT_EQ(model, CDR_MODEL_1);
  EXPECT_STREQ(name, "KESTROVA KX");  // cut to the room given
  EXPECT_EQ(ctrlGetDriveName(0x000500FF, &model, name, sizeof name), 244u);

  uint32_t id = 0;
  ASSERT_EQ(ctrlFindDrive("2:1:0", &id), 0u);
  EXPECT_EQ(id, 0x020100FFu);
  EXPECT_EQ(ctrlFindDrive("0:5:0", &id), 244u);
  EXPECT_EQ(ctrlFindDrive("/dev/sr0", &id), 244u);  // real devices are off in tests
  EXPECT_EQ(ctrlFindDrive("2:1", &id), 244u);
}

TEST_F(Selection, HostInquiryAndReadPort) {
  auto port = Place(0, 1, 3, "PORT");
  port->On(0x44, [](const dwemu::ScsiCommand& c) { return Answer(c, {1, 2, 3, 4}); });
  ASSERT_EQ(ctrlInit(), 0u);
  char manager[16] = {};
  char adapterText[16] = {};
  EXPECT_EQ(ctrlHostInq(0, manager, adapterText), 0u);
  EXPECT_NE(manager[0], 0);
  EXPECT_NE(adapterText[0], 0);
  uint8_t buffer[4] = {};
  EXPECT_EQ(ReadPort(buffer), 0u);
  EXPECT_EQ(Hex({buffer[0], buffer[1], buffer[2], buffer[3]}), "01 02 03 04");
  const auto trace = Trace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().address, "0:1:0");
  EXPECT_EQ(trace.back().cdb, "44 00 00 00 00 00");
  port->On(0x44, [](const dwemu::ScsiCommand&) { return Check(0x05, 0x20); });
  EXPECT_EQ(ReadPort(buffer), 4u);  // the request status of a failed command
}

}  // namespace
}  // namespace drive_test
