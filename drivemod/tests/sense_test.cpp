// How failures become result codes: the sense table, the vendor page 0x20 fallback, the latched
// last error, REQUEST SENSE, and the entries before a drive is selected.
#include <gtest/gtest.h>

#include <string>

#include "module_fixture.h"

namespace drive_test {
namespace {

#define CALL(fixture, name) ((fixture).template Entry<decltype(&::name)>(#name))

constexpr const char* kPage20Sense = "1A 00 20 00 10 00";

class Sense : public ModuleFixture {
 public:
  using ModuleFixture::Entry;

  // Every TEST UNIT READY fails with this sense; page 0x20 byte 3 bit 7 as given.
  void FailWith(uint8_t senseKey, uint8_t asc, bool page20NoMedium = false) {
    recorder->On(0x00, [=](const dwemu::ScsiCommand&) { return Check(senseKey, asc); });
    recorder->OnModeSense(
        0x20,
        ModePage(0x20, 16, {{2, 2}, {3, static_cast<uint8_t>(page20NoMedium ? 0x80 : 0x7F)}}));
  }
  bool SentPage20Test() const {
    for (const auto& line : Trace()) {
      if (line.cdb == kPage20Sense) return true;
    }
    return false;
  }
};

struct SenseCase {
  uint8_t senseKey;
  uint8_t asc;
  bool page20NoMedium;
  uint32_t result;
  bool unmatched;  // the page 0x20 test is made
};

class SenseTable : public Sense, public ::testing::WithParamInterface<SenseCase> {};

TEST_P(SenseTable, MapsSenseToResult) {
  const SenseCase& c = GetParam();
  FailWith(c.senseKey, c.asc, c.page20NoMedium);
  EXPECT_EQ(CALL(*this, _cdrTestUnitReady)(), c.result);
  EXPECT_EQ(SentPage20Test(), c.unmatched);
  // The raw key and code stay available without another command.
  Reset();
  uint8_t key = 0, asc = 0;
  EXPECT_EQ(CALL(*this, _cdrGetLastError)(&key, &asc), 0u);
  EXPECT_EQ(key, c.senseKey);
  EXPECT_EQ(asc, c.asc);
  EXPECT_TRUE(recorder->Sent().empty());
}

const SenseCase kSenseCases[] = {
    {0x02, 0x04, false, 17, false},
    {0x02, 0x3A, true, 18, false},
    {0x04, 0x09, false, 20, false},
    {0x04, 0xC5, false, 21, false},
    {0x03, 0xCB, false, 21, false},
    {0x05, 0x20, false, 32, false},
    {0x05, 0x1A, false, 33, false},
    {0x05, 0x21, false, 33, false},
    {0x05, 0x24, false, 33, false},
    {0x05, 0x25, false, 33, false},
    {0x05, 0x26, false, 33, false},
    {0x08, 0x64, false, 34, false},
    {0x05, 0xC1, false, 34, false},
    {0x05, 0xC4, false, 34, false},
    {0x05, 0xAB, false, 35, false},
    {0x02, 0x57, false, 49, false},
    {0x03, 0xAB, false, 50, false},
    {0x03, 0xCA, false, 50, false},
    {0x06, 0x28, false, 52, false},
    {0x05, 0xCC, false, 53, false},
    {0x03, 0xD1, false, 54, false},
    {0x05, 0xCF, false, 57, false},
    {0x05, 0xCD, false, 58, false},
    // Key 2 with the incorrect-length flag matches no row.
    {0x82, 0x04, false, 240, true},
    {0x82, 0x04, true, 16, true},
    // A vendor code under a key it has no row for falls to the page 0x20 test.
    {0x04, 0xAB, false, 240, true},
    {0x04, 0xAB, true, 16, true},
    {0x00, 0x00, false, 240, true},
};

INSTANTIATE_TEST_SUITE_P(Module, SenseTable, ::testing::ValuesIn(kSenseCases),
                         [](const auto& info) {
                           char name[32];
                           std::snprintf(name, sizeof name, "SK%02X_ASC%02X_%s",
                                         info.param.senseKey, info.param.asc,
                                         info.param.page20NoMedium ? "Page20Set" : "Page20Clear");
                           return std::string(name);
                         });

// A drive that fails everything, the page 0x20 test included, ends in 240 after exactly one
// extra command, and the stored sense is that of the command that failed.
TEST_F(Sense, DeadDriveDoesNotRecurse) {
  recorder->On(0x00, [](const dwemu::ScsiCommand&) { return Check(0x04, 0xAB); });
  recorder->On(0x1A, [](const dwemu::ScsiCommand&) { return Check(0x04, 0x44); });
  EXPECT_EQ(CALL(*this, _cdrTestUnitReady)(), 240u);
  EXPECT_EQ(recorder->Sent().size(), 2u);
  uint8_t key = 0, asc = 0;
  EXPECT_EQ(CALL(*this, _cdrGetLastError)(&key, &asc), 0u);
  EXPECT_EQ(key, 0x04);
  EXPECT_EQ(asc, 0xAB);
  // Match_Error itself maps the stored pair again.
  EXPECT_EQ(CALL(*this, Match_Error)(), 240u);
}

TEST_F(Sense, LastErrorAsksTheDriveWhenNothingIsLatched) {
  recorder->On(0x03, [](const dwemu::ScsiCommand& c) {
    Bytes sense(20, 0);
    sense[2] = 0x85;  // key 5 with a flag bit
    sense[12] = 0x11;
    return Answer(c, sense);
  });
  EXPECT_EQ(CALL(*this, _cdrTestUnitReady)(), 0u);
  uint8_t key = 0, asc = 0;
  EXPECT_EQ(CALL(*this, _cdrGetLastError)(&key, &asc), 0u);
  EXPECT_EQ(key, 0x05);
  EXPECT_EQ(asc, 0x11);
  const auto sent = recorder->Sent(0x03);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Hex(sent[0].cdb), "03 00 00 00 14 00");
  EXPECT_EQ(sent[0].dataLength, 20u);
}

TEST_F(Sense, GetErrorMapsRequestSense) {
  recorder->On(0x03, [](const dwemu::ScsiCommand& c) {
    Bytes sense(20, 0xEE);  // all twenty bytes arrive
    sense[2] = 0x23;
    sense[12] = 0xAB;
    return Answer(c, sense);
  });
  EXPECT_EQ(CALL(*this, GetError)(), 50u);
  uint8_t key = 0, asc = 0;
  EXPECT_EQ(CALL(*this, _cdrGetLastError)(&key, &asc), 0u);
  EXPECT_EQ(key, 3);
  EXPECT_EQ(asc, 0xAB);
}

TEST_F(Sense, GetErrorWhenRequestSenseFails) {
  recorder->On(0x03, [](const dwemu::ScsiCommand&) { return Check(0x02, 0x04); });
  EXPECT_EQ(CALL(*this, GetError)(), 240u);
}

TEST_F(Sense, SecondSelectionKeepsTheFirstAddress) {
  auto other = Place(0, 5);
  EXPECT_EQ(CALL(*this, cdrSelDrive)(0, 5, 0), 0u);
  EXPECT_EQ(CALL(*this, _cdrTestUnitReady)(), 0u);
  ASSERT_EQ(Trace().size(), 1u);
  EXPECT_EQ(Trace()[0].address, "0:4:0");
  EXPECT_TRUE(other->Sent().empty());
}

TEST_F(Sense, VersionAndUnsupportedEntries) {
  uint32_t version = 0;
  EXPECT_EQ(CALL(*this, _cdrGetVersion)(&version), 0u);
  EXPECT_EQ(version, 0x10000u);
  uint8_t bytes[16] = {};
  EXPECT_EQ(CALL(*this, _cdrFormatTrk)(1, 2, 3, 4), 255u);
  EXPECT_EQ(CALL(*this, _cdrReadOPC)(1, 2, 3, bytes), 255u);
  EXPECT_EQ(CALL(*this, _cdrSetOPC)(1, 2, 3), 255u);
  EXPECT_EQ(CALL(*this, _cdrSetSubHeader)(1, 2, 3, bytes), 255u);
  EXPECT_EQ(CALL(*this, _cdrGetSubHeader)(1, 2, 3, bytes), 255u);
  EXPECT_EQ(CALL(*this, _cdrSetCatalog)(1, bytes), 255u);
  EXPECT_EQ(CALL(*this, _cdrGetCatalog)(bytes), 255u);
  EXPECT_EQ(CALL(*this, _cdrBlank)(CDR_BLANK_FAST), CDR_NOT_SUPPORTED);  // write-once discs only
  EXPECT_TRUE(recorder->Sent().empty());
}

class Unselected : public Sense {
 protected:
  void SetUp() override {
    selectDrive_ = false;
    Sense::SetUp();
  }
};

// A request that never reaches a drive (nothing at target 6) is a transport failure, not "no
// medium" or an unknown error, and nothing is asked of a vendor page.
TEST_F(Unselected, LostRequestIsATransportFailure) {
  ASSERT_EQ(CALL(*this, cdrSelDrive)(0, 6, 0), 0u);
  EXPECT_EQ(CALL(*this, _cdrTestUnitReady)(), CDR_TRANSPORT_FAILURE);
  _cdrMedium_t medium;
  EXPECT_EQ(CALL(*this, _cdrGetMedium)(&medium), CDR_TRANSPORT_FAILURE);
  EXPECT_TRUE(recorder->Sent().empty());
}

TEST_F(Unselected, EntriesNeedASelectedDrive) {
  uint8_t a = 0, b = 0;
  _cdrTocEntry_t toc[99];
  _cdrMedium_t medium;
  _cdrWritePara_t para = {};
  uint8_t buffer[2352];
  EXPECT_EQ(CALL(*this, _cdrTestUnitReady)(), 244u);
  EXPECT_EQ(CALL(*this, _cdrLoadDisc)(0), 244u);
  EXPECT_EQ(CALL(*this, _cdrGetTOC)(&a, &b, toc), 244u);
  EXPECT_EQ(CALL(*this, _cdrGetMedium)(&medium), 244u);
  EXPECT_EQ(CALL(*this, _cdrSetWritePara)(&para), 244u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 1, 0, buffer), 244u);
  EXPECT_EQ(CALL(*this, _cdrSetDAOPara)(2352, 1), 244u);
  EXPECT_EQ(CALL(*this, _cdrGetLastError)(&a, &b), 244u);
  EXPECT_EQ(CALL(*this, GetError)(), 244u);
  EXPECT_TRUE(recorder->Sent().empty());
}

}  // namespace
}  // namespace drive_test
