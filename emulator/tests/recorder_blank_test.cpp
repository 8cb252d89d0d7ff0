// A blank CD-R in the emulated recorder: identity, readiness and what the disc reports.
#include "scsi_helpers.h"

namespace dwemu::testing {
namespace {

// Sends SCSI commands to a recorder with an unwritten disc and compares status, reply bytes and
// sense data with fixed values. Most tests work on device_, which comes from the RecorderTest
// fixture; two open devices of their own in temporary folders. A test that expects an answer
// generally asserts good() before it looks at the reply, and one that expects a refusal compares
// key() and asc(). Order matters in the eject, lock and sense tests, where a command meets the
// state left by the one before it.
class BlankRecorder : public RecorderTest {};

TEST_F(BlankRecorder, InquiryNamesModelOne) {
  auto a = Send(*device_, cdb::Inquiry(), 50);
  ASSERT_TRUE(a.good());
  EXPECT_EQ(a.result.transferred, 50u);
  EXPECT_EQ(a.data[0], 5);
  EXPECT_EQ(std::string(a.data.begin() + 8, a.data.begin() + 16), "KESTROVA");
  // The range is 16 bytes wide, so the seven characters of the model need nine trailing blanks to
  // compare equal.
  EXPECT_EQ(std::string(a.data.begin() + 16, a.data.begin() + 32), "KXR7100         ");
}

TEST_F(BlankRecorder, DeviceTypeIsConfigurable) {
  DeviceSpec spec;
  spec.mediumDir = TempFolder("worm");
  // Overrides the 5 that the fixture's device answers in byte 0; it has to be in the spec before
  // OpenDevice runs.
  spec.deviceType = 4;
  auto device = OpenDevice(spec);
  EXPECT_EQ(Send(*device, cdb::Inquiry(), 50).data[0], 4);
}

TEST_F(BlankRecorder, ReadyWithBlankDisc) {
  EXPECT_TRUE(Send(*device_, cdb::TestUnitReady()).good());
}

TEST_F(BlankRecorder, DiscInformationStartsBeforeBlockZero) {
  auto a = Send(*device_, cdb::DiscInfo(), 12);
  ASSERT_TRUE(a.good());
  EXPECT_EQ(a.data[3], 1);            // next track
  EXPECT_EQ(a.be32(4), 0xFFFFFF6Au);  // -150 as two's complement
  // 74 minutes x 60 seconds x 75 blocks = 333000.
  EXPECT_EQ(a.be32(8), 333000u);      // remaining blocks of a 74-minute disc
}

TEST_F(BlankRecorder, TrackInformationHasNoTracks) {
  auto a = Send(*device_, cdb::TrackInfo(0), 1984);
  ASSERT_TRUE(a.good());
  // The command succeeds and reports zero, whereas the table of contents of the same disc is
  // refused with a check condition.
  EXPECT_EQ(a.data[3], 0);
}

TEST_F(BlankRecorder, MediumStatusPageSaysBlankCdr) {
  auto a = Send(*device_, cdb::ModeSense(0x25, 16), 16);
  ASSERT_TRUE(a.good());
  EXPECT_EQ(a.data[12], 0x25);
  EXPECT_EQ(a.data[14], 0x20);  // 120 mm, writable, nothing recorded
  EXPECT_EQ(a.data[15], 0xFF);  // no disc type yet
}

TEST_F(BlankRecorder, TableOfContentsCannotBeRead) {
  auto a = Send(*device_, cdb::Toc(0), 804);
  EXPECT_EQ(a.status(), kStatusCheckCondition);
  EXPECT_EQ(a.key(), 5);
  EXPECT_EQ(a.asc(), 0x24);
}

TEST_F(BlankRecorder, CapacityOfBlankDiscIsZero) {
  auto a = Send(*device_, cdb::ReadCapacity(), 8);
  ASSERT_TRUE(a.good());
  EXPECT_EQ(a.be32(0), 0u);
  // The block length is still reported although the capacity is zero.
  EXPECT_EQ(a.be32(4), 2048u);
}

TEST_F(BlankRecorder, FreeBufferStaysFullAtInstantSpeed) {
  auto a = Send(*device_, cdb::FreeBuffer(), 2);
  ASSERT_TRUE(a.good());
  EXPECT_EQ(a.be16(0), 448u);
}

TEST_F(BlankRecorder, ReadingBlankAreaIsBlankCheck) {
  // The read format must be accepted first, so that the refusal below is about the unwritten area
  // and not about the block size.
  ASSERT_TRUE(SelectReadFormat(*device_, 0x00, 2048).good());
  auto a = Send(*device_, cdb::Read6(0, 1), 2048);
  EXPECT_EQ(a.key(), 8);
  EXPECT_EQ(a.asc(), 0x64);
}

TEST_F(BlankRecorder, UnknownOperationCode) {
  auto a = Send(*device_, {0xC7, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(a.key(), 5);
  EXPECT_EQ(a.asc(), 0x20);
  // The failed command already returned its sense data; asking again must still give the same key
  // in byte 2 and the same code in byte 12.
  auto sense = Send(*device_, cdb::RequestSense(), 20);
  ASSERT_TRUE(sense.good());
  EXPECT_EQ(sense.data[2], 5);
  EXPECT_EQ(sense.data[12], 0x20);
}

struct ModeCase {
  std::uint8_t page;
  // Size of the whole reply, header and block descriptor included: 16 means 12 bytes in front and
  // a page of 4.
  std::uint8_t length;
};
class ModePages : public BlankRecorder, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModePages, SenseAnswersThePageAtOffsetTwelve) {
  auto a = Send(*device_, cdb::ModeSense(GetParam().page, GetParam().length), GetParam().length);
  ASSERT_TRUE(a.good());
  // The descriptor takes 8 bytes after the 4-byte header, which is why the page begins at 4 + 8 =
  // 12.
  EXPECT_EQ(a.data[3], 8);
  // The mask drops the top two bits, which are not part of the page code.
  EXPECT_EQ(a.data[12] & 0x3F, GetParam().page);
  // The length byte does not count itself: a 28-byte reply holds 27 here.
  EXPECT_EQ(a.data[0] + 1u, GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(All, ModePages,
                         ::testing::Values(ModeCase{0x01, 20}, ModeCase{0x0E, 28},
                                           ModeCase{0x20, 16}, ModeCase{0x22, 32},
                                           ModeCase{0x23, 16}, ModeCase{0x24, 24},
                                           ModeCase{0x25, 16}),
                         [](const auto& info) {
                           char name[16];
                           // GoogleTest needs unique names made of letters, digits and
                           // underscores; page 0x0E becomes Page0E.
                           std::snprintf(name, sizeof name, "Page%02X", info.param.page);
                           return std::string(name);
                         });

TEST_F(BlankRecorder, SpeedAndTestWriteAreKept) {
  // Four header bytes, with the descriptor length 8 in the last, then the descriptor with block
  // length 0x000800 = 2048, then page 0x20 with two bytes of content, the first being speed 2.
  std::vector<std::uint8_t> speed = {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x08, 0, 0x20, 0x02, 2, 0};
  ASSERT_TRUE(Send(*device_, cdb::ModeSelect(16), 0, speed).good());
  EXPECT_EQ(Send(*device_, cdb::ModeSense(0x20, 16), 16).data[14], 2);
  ASSERT_TRUE(SelectWriteMode(*device_, 2048, true).good());
  EXPECT_EQ(Send(*device_, cdb::ModeSense(0x23, 16), 16).data[15], 0x02);
}

TEST_F(BlankRecorder, BadBlockDescriptorRefused) {
  auto a = SelectReadFormat(*device_, 0x00, 1000);
  EXPECT_EQ(a.key(), 5);
  EXPECT_EQ(a.asc(), 0x26);
}

TEST_F(BlankRecorder, EjectAndLoadKeepTheDisc) {
  ASSERT_TRUE(Send(*device_, cdb::UnloadDisc()).good());
  auto open = Send(*device_, cdb::TestUnitReady());
  EXPECT_EQ(open.key(), 2);
  EXPECT_EQ(open.asc(), 0x3A);
  ASSERT_TRUE(Send(*device_, cdb::LoadDisc()).good());
  auto changed = Send(*device_, cdb::TestUnitReady());
  // The disc change is reported once: this command fails with it and the next one succeeds.
  EXPECT_EQ(changed.key(), 6);
  EXPECT_EQ(changed.asc(), 0x28);
  EXPECT_TRUE(Send(*device_, cdb::TestUnitReady()).good());
  EXPECT_TRUE(GetDriveStatus(*device_).hasMedium);
}

TEST_F(BlankRecorder, PreventedRemovalRefusesEject) {
  ASSERT_TRUE(Send(*device_, cdb::Lock()).good());
  auto a = Send(*device_, cdb::UnloadDisc());
  EXPECT_EQ(a.key(), 5);
  EXPECT_EQ(a.asc(), 0x53);
  ASSERT_TRUE(Send(*device_, cdb::Unlock()).good());
  EXPECT_TRUE(Send(*device_, cdb::UnloadDisc()).good());
}

TEST(BlankMedia, CapacitiesOfTheDiscKinds) {
  EXPECT_EQ(BlankCapacity(BlankDisc::Min63), 283500u);
  EXPECT_EQ(BlankCapacity(BlankDisc::Min74), 333000u);
  EXPECT_EQ(BlankCapacity(BlankDisc::Min80), 360000u);
  // 108000 / 75 / 60 = 24 minutes; the 80 here is the diameter, not the playing time as in Min80.
  EXPECT_EQ(BlankCapacity(BlankDisc::Mm80), 108000u);
  const std::string dir = TempFolder("small");
  ASSERT_TRUE(CreateBlankMedium(dir + "/m", BlankDisc::Mm80));
  auto device = OpenRecorder(dir);
  ASSERT_TRUE(InsertMedium(*device, dir + "/m"));
  Settle(*device);
  auto page = Send(*device, cdb::ModeSense(0x25, 16), 16);
  // Keeps only the two size bits: 0x10 for this disc, against 0x20 for a 120 mm one.
  EXPECT_EQ(page.data[14] & 0x30, 0x10);
  EXPECT_EQ(Send(*device, cdb::DiscInfo(), 12).be32(8), 108000u);
}

}  // namespace
}  // namespace dwemu::testing
