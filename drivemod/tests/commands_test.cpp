// What the command module sends: command blocks, request flags, data lengths and parameter
// data, checked against the bridge's SCSI trace and a scripted recorder.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "dwhost/clock.h"
#include "module_fixture.h"

namespace drive_test {
namespace {

// The type comes from the header's declaration and the lookup from the name as text, so a call
// with wrong arguments fails to compile. The operand of decltype is not evaluated, so the macro
// itself makes no direct call to the function.
#define CALL(fixture, name) ((fixture).template Entry<decltype(&::name)>(#name))

// The using-declaration names Entry in the public section because the lambdas of the case table
// call it through a Commands reference without being members.
class Commands : public ModuleFixture {
 public:
  using ModuleFixture::Entry;
  // The parameter data of the n-th MODE SELECT.
  Bytes ModeSelectData(std::size_t n) {
    auto selects = recorder->Sent(0x15);
    // EXPECT_GT records the failure but lets the function go on, so the next line tests the bound
    // again and gives empty data instead of indexing past the end. The index n counts from 0.
    EXPECT_GT(selects.size(), n);
    return selects.size() > n ? selects[n].dataOut : Bytes{};
  }
};

// ---- One command per entry ----

struct CommandCase {
  const char* name;
  std::function<uint32_t(Commands&)> call;
  const char* cdb;  // as the trace shows it: CDB length field bytes
  const char* flags;
  // Compared with the first command the recorder got, in bytes. It is signed so that -1 can switch
  // the check off.
  long dataLength;  // data length asked for, -1 when not checked
};

// The fixture already is a gtest Test, so the parameter is mixed in with WithParamInterface;
// TestWithParam would bring in a second Test base.
class CommandTable : public Commands, public ::testing::WithParamInterface<CommandCase> {};

// Shared by the rows that transfer data. The largest transfer in the table is 2 blocks of 2352
// bytes, 4704 in all, so 8192 bytes are enough; a row that moves more needs a larger buffer.
std::array<std::uint8_t, 8192> g_buffer;

// Some arguments are wider than their field to pin down the truncation: _cdrLoadDisc(3) keeps bit
// 0 and sends 01, _cdrRecover(0x1234) sends 34, and _cdrWriteDAO(0x120, ...) sends 20.
// _cdrCloseSession(5, 7) shows that a nonzero first argument becomes 1 and that the second is
// ignored.
const CommandCase kCommandCases[] = {
    {"TestUnitReady", [](Commands& t) { return CALL(t, _cdrTestUnitReady)(); }, "00 00 00 00 00 00",
     "0x08", 0},
    {"RezeroUnit", [](Commands& t) { return CALL(t, _cdrRezeroUnit)(); }, "01 00 00 00 00 00",
     "0x08", 0},
    {"StartUnit", [](Commands& t) { return CALL(t, _cdrStartUnit)(1); }, "1B 01 00 00 01 00",
     "0x08", 0},
    {"StopUnit", [](Commands& t) { return CALL(t, _cdrStopUnit)(0); }, "1B 00 00 00 00 00", "0x08",
     0},
    {"LoadDisc", [](Commands& t) { return CALL(t, _cdrLoadDisc)(3); }, "1B 01 00 00 03 00", "0x08",
     0},
    {"UnloadDisc", [](Commands& t) { return CALL(t, _cdrUnloadDisc)(0); }, "1B 00 00 00 02 00",
     "0x08", 0},
    {"ReserveUnit", [](Commands& t) { return CALL(t, _cdrReserveUnit)(); }, "16 00 00 00 00 00",
     "0x00", 0},
    {"ReleaseUnit", [](Commands& t) { return CALL(t, _cdrReleaseUnit)(); }, "17 00 00 00 00 00",
     "0x00", 0},
    // PREVENT ALLOW goes out with the CDB length field 8.
    {"LockUnit", [](Commands& t) { return CALL(t, _cdrLockUnit)(); }, "1E 00 00 00 01 00 00 00",
     "0x00", 0},
    {"UnlockUnit", [](Commands& t) { return CALL(t, _cdrUnlockUnit)(); }, "1E 00 00 00 00 00 00 00",
     "0x00", 0},
    {"Recover", [](Commands& t) { return CALL(t, _cdrRecover)(0x1234); },
     "5F 00 00 00 00 34 00 00 00 00", "0x00", 0},
    {"ChkEmptyBuf",
     [](Commands& t) {
       uint16_t count = 0;
       return CALL(t, _cdrChkEmptyBuf)(&count);
     },
     "EA 00 00 00 00 00 00 00 00 00", "0x00", 2},
    {"Seek", [](Commands& t) { return CALL(t, _cdrSeek)(0x01020304); },
     "2B 00 01 02 03 04 00 00 00 00", "0x08", 0},
    {"Verify", [](Commands& t) { return CALL(t, _cdrVerify)(0x10, 0x0203); },
     "2F 00 00 00 00 10 00 02 03 00", "0x08", 0},
    {"ReadBuffer",
     [](Commands& t) { return CALL(t, _cdrReadBuffer)(0x010203, 0x40, g_buffer.data()); },
     "3C 00 00 01 02 03 00 00 40 00", "0x08", 0x40},
    {"WriteBuffer",
     [](Commands& t) { return CALL(t, _cdrWriteBuffer)(0x10, 0x20, g_buffer.data()); },
     "3B 00 00 00 00 10 00 00 20 00", "0x10", 0x20},
    {"Play", [](Commands& t) { return CALL(t, _cdrPlay)(0x100, 0x200); },
     "A5 00 00 00 01 00 00 00 02 00 00 80", "0x00", 0},
    {"PlayMsf",
     [](Commands& t) {
       // Six different values, so that a swapped start and end or a wrong byte order shows up in
       // bytes 3 to 8 of the command block.
       const uint8_t start[3] = {1, 2, 3};
       const uint8_t end[3] = {4, 5, 6};
       return CALL(t, _cdrPlayMsf)(start, end);
     },
     "47 00 00 01 02 03 04 05 06 80", "0x00", 0},
    {"PlayRelativeTrack", [](Commands& t) { return CALL(t, _cdrPlayRelativeTrack)(3, 0x10, 0x20); },
     "A9 00 00 00 00 10 00 00 00 20 03 80", "0x00", 0},
    // PAUSE/RESUME go out with the CDB length field 12.
    {"Pause", [](Commands& t) { return CALL(t, _cdrPause)(); },
     "4B 00 00 00 00 00 00 00 00 00 00 00", "0x00", 0},
    {"Resume", [](Commands& t) { return CALL(t, _cdrResume)(); },
     "4B 00 00 00 00 00 00 00 01 00 00 00", "0x00", 0},
    {"ReadCDDA", [](Commands& t) { return CALL(t, _cdrReadCDDA)(0x10, 2, g_buffer.data()); },
     "D4 00 00 00 00 10 00 00 00 02 00 80", "0x08", 4704},
    // 00:02:00 to 00:02:01 inclusive: two blocks from block 0.
    {"ReadCDDAMsf",
     [](Commands& t) {
       // At 75 frames a second 00:02:00 is frame 150, which is block 0. The end frame counts too,
       // so the length is 1 - 0 + 1 = 2 blocks, or 2 * 2352 = 4704 bytes.
       const uint8_t start[3] = {0, 2, 0};
       const uint8_t end[3] = {0, 2, 1};
       return CALL(t, _cdrReadCDDAMsf)(start, end, g_buffer.data());
     },
     "D4 00 00 00 00 00 00 00 00 02 00 80", "0x08", 4704},
    {"SyncCache", [](Commands& t) { return CALL(t, _cdrSyncCache)(); },
     "35 00 00 00 00 00 00 00 00 00", "0x08", 0},
    {"FinishTrk", [](Commands& t) { return CALL(t, _cdrFinishTrk)(); },
     "E3 01 00 00 00 00 00 00 02 00", "0x00", 0},
    {"CloseSessionLeaveOpen", [](Commands& t) { return CALL(t, _cdrCloseSession)(5, 7); },
     "E3 01 00 00 00 00 00 00 01 00", "0x00", 0},
    {"CloseSessionAndDisc", [](Commands& t) { return CALL(t, _cdrCloseSession)(0, 7); },
     "E3 01 00 00 00 00 00 00 00 00", "0x00", 0},
    {"WriteDAO", [](Commands& t) { return CALL(t, _cdrWriteDAO)(0x120, 0x18, g_buffer.data()); },
     "E6 00 20 00 00 00 00 00 18 00", "0x10", 0x18},
    {"GetUnitInfo",
     [](Commands& t) {
       // The entry sends INQUIRY first and then asks for the drive buffer through _cdrChkEmptyBuf;
       // this row checks the INQUIRY, whose length byte 0x32 is the 50 bytes asked for.
       _cdrUnitInfo_t info;
       return CALL(t, _cdrGetUnitInfo)(&info);
     },
     "12 00 00 00 32 00", "0x00", 50},
    {"GetErrorRequestSense", [](Commands& t) { return CALL(t, GetError)(); }, "03 00 00 00 14 00",
     "0x00", 20},
};

// Compares the first command alone, because some entries send more: _cdrSyncCache goes on to
// _cdrSetRdSp(4) when the flush succeeds. The entry's return value is dropped, so a row says
// nothing about the result.
TEST_P(CommandTable, SendsItsCommandBlock) {
  const CommandCase& c = GetParam();
  c.call(*this);
  const auto trace = Trace();
  // This must be an ASSERT, since the lines below index element 0 and an empty trace would be read
  // out of bounds.
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace[0].address, "0:4:0");
  EXPECT_EQ(trace[0].cdb, c.cdb);
  EXPECT_EQ(trace[0].flags, c.flags);
  // The trace supplies the command bytes and flags, while the data length is taken from what the
  // recorder received.
  const auto sent = recorder->Sent();
  ASSERT_FALSE(sent.empty());
  if (c.dataLength >= 0) {
    EXPECT_EQ(static_cast<long>(sent[0].dataLength), c.dataLength);
  }
}

// The row name becomes part of the test name, so it must be unique in the table and contain just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Module, CommandTable, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The quirky commands send no sense data: a CHECK CONDITION collects nothing, so the failure
// matches no row of the sense table (and the vendor page 0x20 test gives 240 here).
TEST_F(Commands, LockAndPauseCollectNoSense) {
  // Both handlers fail with the same sense, 02/3A, that TEST UNIT READY gets below, so the
  // different results come from the missing sense buffer and not from the drive's answer.
  recorder->On(0x1E, [](const dwemu::ScsiCommand&) { return Check(0x02, 0x3A); });
  recorder->On(0x4B, [](const dwemu::ScsiCommand&) { return Check(0x02, 0x3A); });
  EXPECT_EQ(CALL(*this, _cdrLockUnit)(), 240u);
  EXPECT_EQ(CALL(*this, _cdrPause)(), 240u);
  // Goes over the whole trace, not just the two failing commands. It has to stand before the TEST
  // UNIT READY below, which does collect sense.
  for (const auto& line : Trace()) EXPECT_EQ(line.sense, "") << line.cdb;
  // The same failure with sense data is "no medium".
  recorder->On(0x00, [](const dwemu::ScsiCommand&) { return Check(0x02, 0x3A); });
  EXPECT_EQ(CALL(*this, _cdrTestUnitReady)(), 18u);
}

// Resetting the medium after a test write waits up to ten times three seconds for the drive.
TEST_F(Commands, ResetMediumWaitsForTheDrive) {
  // The waits of _cdrResetMedium go to this clock, which adds them up, so the test does not take
  // the real 39 seconds. It is declared before the ScopedClock and is therefore destroyed after
  // it.
  dwhost::ManualClock clock;
  dwhost::ScopedClock installed(clock);
  int tries = 0;
  // The reset itself fails here, yet the first call must still return 0: its completion is not
  // examined once the drive becomes ready.
  recorder->On(0x01, [](const dwemu::ScsiCommand&) { return Check(0x03, 0xD1); });
  recorder->On(0x00, [&](const dwemu::ScsiCommand& c) {
    // Tries 1 and 2 report not ready and try 3 succeeds. The entry sleeps before each try, so the
    // total is 3 * 3000 = 9000 ms.
    return ++tries < 3 ? Check(0x02, 0x04) : Answer(c, {});
  });
  EXPECT_EQ(CALL(*this, _cdrResetMedium)(), 0u);
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(clock.SleptMs(), 9000u);
  EXPECT_EQ(Trace()[0].cdb, "01 00 00 00 00 40");

  // A drive that never becomes ready: the sense of the reset itself is the answer.
  Reset();
  recorder->On(0x00, [](const dwemu::ScsiCommand&) { return Check(0x02, 0x04); });
  // 54 stands for the reset's sense 03/D1, not for the 02/04 of the last try. The handler for 0x01
  // from the first half must therefore still be in place after Reset().
  EXPECT_EQ(CALL(*this, _cdrResetMedium)(), 54u);
  EXPECT_EQ(recorder->Sent(0x00).size(), 10u);
  // The clock keeps its total across Reset(), so the 10 * 3000 ms of the second call are added to
  // the 9000 of the first.
  EXPECT_EQ(clock.SleptMs(), 9000u + 30000u);
}

// ---- Mode parameters ----

TEST_F(Commands, SetRecoverParaWritesTheChangedPage) {
  // The byte offsets count from the start of the page, which follows the 4-byte header and the
  // 8-byte block descriptor. The 20 bytes thus hold a page of 8, and 0x77 is a value the entry
  // must carry over unchanged.
  recorder->OnModeSense(0x01, ModePage(0x01, 20, {{2, 0x00}, {3, 0x00}, {4, 0x77}}));
  EXPECT_EQ(CALL(*this, _cdrSetRecoverPara)(5, 0x21), 0u);
  const auto trace = Trace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].cdb, "1A 00 01 00 14 00");
  EXPECT_EQ(trace[0].flags, "0x08");
  EXPECT_EQ(trace[1].cdb, "15 10 00 00 14 00");
  EXPECT_EQ(trace[1].flags, "0x00");
  const Bytes data = ModeSelectData(0);
  ASSERT_EQ(data.size(), 20u);
  EXPECT_EQ(data[0], 0);  // mode data length cleared
  EXPECT_EQ(data[3], 8);
  // The second argument 0x21 lands in page byte 2 and the first, 5, in page byte 3; 0x77 in byte 4
  // survives.
  EXPECT_EQ(Hex(Bytes(data.begin() + 12, data.begin() + 17)), "01 06 21 05 77");
}

TEST_F(Commands, SetRecoverParaRefusesUnknownFlagsBeforeModeSelect) {
  EXPECT_EQ(CALL(*this, _cdrSetRecoverPara)(5, 0x02), 255u);
  // The refusal comes after MODE SENSE but before MODE SELECT, so the drive's page stays as it
  // was.
  EXPECT_EQ(recorder->Sent(0x1A).size(), 1u);
  EXPECT_TRUE(recorder->Sent(0x15).empty());
}

struct TestModeCase {
  uint32_t on;
  // Byte 3 of page 0x23 as the drive reports it; the next field is the same byte as the module
  // must send it back.
  uint8_t sensed;
  uint8_t written;
};

class TestMode : public Commands, public ::testing::WithParamInterface<TestModeCase> {};

TEST_P(TestMode, SetsTheTestWriteBit) {
  recorder->OnModeSense(0x23, ModePage(0x23, 16, {{2, 0x5A}, {3, GetParam().sensed}}));
  EXPECT_EQ(CALL(*this, _cdrSetTestMode)(GetParam().on), 0u);
  const auto trace = Trace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].cdb, "1A 00 23 00 10 00");
  EXPECT_EQ(trace[1].cdb, "15 10 00 00 10 00");
  const Bytes data = ModeSelectData(0);
  ASSERT_EQ(data.size(), 16u);
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[3], 8);
  EXPECT_EQ(Hex(Bytes(data.begin() + 12, data.end())), Hex({0x23, 0x02, 0x5A, GetParam().written}));
}

// Bit 1 follows the argument, bit 0 is cleared, and the other bits are kept: 0xFF becomes 0xFE
// when on and 0xFC when off, and 0x01 becomes 0x02. An argument of 3 sets the same single bit as
// 1.
INSTANTIATE_TEST_SUITE_P(Module, TestMode,
                         ::testing::Values(TestModeCase{1, 0xFF, 0xFE}, TestModeCase{0, 0xFF, 0xFC},
                                           TestModeCase{1, 0x01, 0x02},
                                           TestModeCase{3, 0x00, 0x02}),
                         [](const auto& info) {
                           return "On" + std::to_string(info.param.on) + "Sensed" +
                                  std::to_string(info.param.sensed);
                         });

// Both setters write page byte 2, 02 and then 04, and keep 0x40 in byte 3. The scripted MODE SENSE
// answer is fixed, so the speed read back is still 1.
TEST_F(Commands, SpeedIsOneValueForReadingAndWriting) {
  recorder->OnModeSense(0x20, ModePage(0x20, 16, {{2, 1}, {3, 0x40}}));
  EXPECT_EQ(CALL(*this, _cdrSetWrSp)(2), 0u);
  EXPECT_EQ(CALL(*this, _cdrSetRdSp)(4), 0u);
  const Bytes first = ModeSelectData(0);
  const Bytes second = ModeSelectData(1);
  EXPECT_EQ(Hex(Bytes(first.begin() + 12, first.end())), "20 02 02 40");
  EXPECT_EQ(Hex(Bytes(second.begin() + 12, second.end())), "20 02 04 40");
  uint8_t speed = 0, maximum = 0;
  EXPECT_EQ(CALL(*this, _cdrGetSpeed)(&speed, &maximum), 0u);
  EXPECT_EQ(speed, 1);  // as the scripted drive reports it
  EXPECT_EQ(maximum, 3);
}

TEST_F(Commands, AudioParaChangesOnlyItsFields) {
  recorder->OnModeSense(
      0x0E, ModePage(0x0E, 28, {{2, 0x01}, {8, 0xA1}, {9, 0x10}, {10, 0xB2}, {11, 0x20}}));
  // The two 9s must not reach the page. Channels replace just the low four bits, so 0xA1 with 0x03
  // gives 0xA3 and 0xB2 with 0x0C gives 0xBC; the volumes replace whole bytes. Page byte 2 goes
  // from 0x01 to 0x05.
  const _cdrAudioPara_t para = {{9, 9}, 0x03, 0xF0, 0x0C, 0x80};
  EXPECT_EQ(CALL(*this, _cdrSetAudioPara)(&para), 0u);
  const Bytes data = ModeSelectData(0);
  ASSERT_EQ(data.size(), 28u);
  EXPECT_EQ(Hex(Bytes(data.begin() + 12, data.begin() + 24)),
            "0E 0E 05 00 00 00 00 00 A3 F0 BC 80");
  _cdrAudioPara_t read = {};
  EXPECT_EQ(CALL(*this, _cdrGetAudioPara)(&read), 0u);
  // Reading drops the high four bits: 0xA1 gives channel 0x01 and 0xB2 gives 0x02. The values are
  // those of the scripted page, not the ones just set.
  EXPECT_EQ(read.bPort0Channel, 0x01);
  EXPECT_EQ(read.bPort0Volume, 0x10);
  EXPECT_EQ(read.bPort1Channel, 0x02);
  EXPECT_EQ(read.bPort1Volume, 0x20);
}

TEST_F(Commands, UnitInfoFromInquiryAndBuffer) {
  recorder->On(0xEA, [](const dwemu::ScsiCommand& c) {
    return Answer(c, {0x01, 0x40});
  });  // 320 blocks
  _cdrUnitInfo_t info;
  // Filled with a nonzero pattern so that a field the entry leaves untouched is noticed, above all
  // the two bytes expected to be 0 at the end.
  std::memset(&info, 0x55, sizeof info);
  EXPECT_EQ(CALL(*this, _cdrGetUnitInfo)(&info), 0u);
  EXPECT_EQ(info.bDeviceType, 5);
  // 320 blocks of 2352 bytes are 752640 bytes, which is 735 units of 1024. The unary plus hands
  // EXPECT_EQ an int copy instead of a reference to the member.
  EXPECT_EQ(+info.wBufferSize, 735);
  EXPECT_EQ(std::string(info.strVendorId, 8), "KESTROVA");
  EXPECT_EQ(std::string(info.strProductId, 16), "KXR7100         ");
  EXPECT_EQ(std::string(info.strRevision, 4), "1.00");
  EXPECT_EQ(info.bVendorSpecific[0], 0xA0);
  // Index 0 is INQUIRY byte 36, so index 13 is byte 49, the last of the 50 bytes asked for. Index
  // 14 takes the extra zero byte of the entry's 51-byte buffer.
  EXPECT_EQ(info.bVendorSpecific[13], 0xAD);
  EXPECT_EQ(info.bVendorSpecific[14], 0);  // INQUIRY byte 50 was never sent
  EXPECT_EQ(info.bZero, 0);
}

// ---- Reading ----

TEST_F(Commands, SetReadParaSetsSpeedThenBlockDescriptor) {
  EXPECT_EQ(CALL(*this, _cdrSetReadPara)(4, 1, 2048), 0u);
  const auto trace = Trace();
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0].cdb, "1A 00 20 00 10 00");
  EXPECT_EQ(trace[1].cdb, "15 10 00 00 10 00");
  // Byte 14 is page byte 2, the speed, after 12 bytes of header and block descriptor.
  EXPECT_EQ(ModeSelectData(0)[14], 4);
  EXPECT_EQ(trace[2].cdb, "15 10 00 00 0C 00");
  EXPECT_EQ(trace[2].flags, "0x00");
  // A header and a block descriptor with no page behind them, 12 bytes in all: density 0 in byte 4
  // and the block length 00 08 00, or 2048, in bytes 9 to 11.
  EXPECT_EQ(Hex(ModeSelectData(1)), "00 00 00 08 00 00 00 00 00 00 08 00");

  // The read format sizes READ(6): 7 blocks of 2048 bytes at 0x123456.
  Reset();
  std::vector<uint8_t> buffer(7 * 2048);
  // The 99 does not appear in the command block. The block size is not passed either: it comes
  // from _cdrSetReadPara above and has to outlast Reset(), giving 7 * 2048 = 14336 bytes.
  EXPECT_EQ(CALL(*this, _cdrRead)(99, 0x123456, 7, buffer.data()), 0u);
  const auto read = Trace();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].cdb, "08 12 34 56 07 80");
  EXPECT_EQ(read[0].flags, "0x08");
  EXPECT_EQ(recorder->Sent()[0].dataLength, 14336u);
}

struct DensityCase {
  uint32_t type;
  uint32_t blockSize;
  int density;  // -1: refused with 255
};

// Block length of the block descriptor of MODE SELECT parameter data.
uint32_t ReadBe3(const Bytes& data) {
  // Data too short for a header and block descriptor gives 0, which matches no block size in the
  // table. Bytes 00 09 20 give 2336.
  return data.size() < 12 ? 0 : (uint32_t{data[9]} << 16) | (uint32_t{data[10]} << 8) | data[11];
}

class ReadFormat : public Commands, public ::testing::WithParamInterface<DensityCase> {};

TEST_P(ReadFormat, DensityByTypeAndBlockSize) {
  const DensityCase& c = GetParam();
  const uint32_t result = CALL(*this, _cdrSetReadPara)(2, c.type, c.blockSize);
  const auto selects = recorder->Sent(0x15);
  if (c.density < 0) {
    EXPECT_EQ(result, 255u);
    // _cdrSetReadPara changes the speed before it judges the type and block size, so a refused
    // format still leaves one MODE SELECT behind.
    EXPECT_EQ(selects.size(), 1u);  // the speed was already changed
    return;
  }
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(selects.size(), 2u);
  EXPECT_EQ(selects[1].dataOut[4], c.density);
  EXPECT_EQ(ReadBe3(selects[1].dataOut), c.blockSize);
}

// The same block size can be right for one type and refused for another: 2048 passes for type 1
// and fails for types 0, 3, 5 and 6. Type 0 picks its density by size, while type 4 gives 0x81
// even for 1234.
INSTANTIATE_TEST_SUITE_P(Module, ReadFormat,
                         ::testing::Values(DensityCase{0, 2336, 0x02}, DensityCase{0, 2340, 0x03},
                                           DensityCase{0, 2048, -1}, DensityCase{1, 2048, 0x00},
                                           DensityCase{1, 2340, 0x00}, DensityCase{2, 2056, 0x00},
                                           DensityCase{3, 2332, 0x00}, DensityCase{3, 2048, -1},
                                           DensityCase{4, 2352, 0x81}, DensityCase{4, 1234, 0x81},
                                           DensityCase{5, 2352, 0x00}, DensityCase{5, 2048, -1},
                                           DensityCase{6, 2048, -1}),
                         [](const auto& info) {
                           // Type and block size together form the test name, so a pair may appear
                           // just once in the list.
                           return "Type" + std::to_string(info.param.type) + "Block" +
                                  std::to_string(info.param.blockSize);
                         });

TEST_F(Commands, GetReadParaDerivesTheType) {
  recorder->OnModeSense(0x20, ModePage(0x20, 16, {{2, 2}}));
  // The last two arguments fill the block descriptor, density 0x81 and length 2352. Together with
  // page byte 2 at 0 they must come back as type 4, the type that _cdrSetReadPara sends with
  // density 0x81.
  recorder->OnModeSense(0x24, ModePage(0x24, 24, {{2, 0x00}}, 0x81, 2352));
  uint8_t speed = 0, type = 0;
  uint32_t blockSize = 0;
  EXPECT_EQ(CALL(*this, _cdrGetReadPara)(&speed, &type, &blockSize), 0u);
  EXPECT_EQ(speed, 2);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(blockSize, 2352u);
  EXPECT_EQ(Trace()[1].cdb, "1A 00 24 00 18 00");
  // This MODE SENSE goes out without a direction flag, unlike the one for page 0x01 in the
  // recovery test, which carries 0x08.
  EXPECT_EQ(Trace()[1].flags, "0x00");
}

}  // namespace
}  // namespace drive_test
