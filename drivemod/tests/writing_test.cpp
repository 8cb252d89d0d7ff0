// Writing: track parameters as sent, the asynchronous write with one write in flight, BUSY
// resends, and failures of the last write reported by the commands that end a track.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "module_fixture.h"

namespace drive_test {
namespace {

#define CALL(fixture, name) ((fixture).template Entry<decltype(&::name)>(#name))

// Fixture for the write tests. It makes Entry public so that CALL can reach it through any fixture
// object, and TearDown drops the module before the batch buffers are destroyed.
class Writing : public ModuleFixture {
 public:
  using ModuleFixture::Entry;
  void SetUp() override {
    ModuleFixture::SetUp();
    // Must follow the base SetUp, which creates recorder. Bytes 2 and 3 of the page, 0x11 and
    // 0x03, are what a set-up command reads, changes and sends back.
    recorder->OnModeSense(0x23, ModePage(0x23, 16, {{2, 0x11}, {3, 0x03}}));
  }
  // Value-initialises the structure, so fields without a parameter here go to the module as zero.
  _cdrWritePara_t Para(uint8_t track, uint8_t type, uint32_t blockLength,
                       uint8_t copyProhibited = 0, uint8_t preEmphasis = 0) {
    _cdrWritePara_t para = {};
    para.bTrack = track;
    para.bType = type;
    para.dwBlockLength = blockLength;
    para.bCopyProhibited = copyProhibited;
    para.bPreEmphasis = preEmphasis;
    return para;
  }
  // Two distinguishable batches of one 2352-byte block each.
  std::vector<uint8_t> first = std::vector<uint8_t>(2352 * 64, 0x11);
  // Holds 64 blocks of 2352 bytes, the largest batch _cdrWrite accepts. The fill value lets a test
  // tell from dataOut[0] which batch was sent.
  std::vector<uint8_t> second = std::vector<uint8_t>(2352 * 64, 0x22);
};

TEST_F(Writing, FirstTrackSetsDiscFormatThenTrackSetUp) {
  const _cdrWritePara_t para = Para(1, 0, 2336);
  EXPECT_EQ(CALL(*this, _cdrSetWritePara)(&para), 0u);
  const auto trace = Trace();
  // Stops the test here on a wrong count, because the lines below index the trace.
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[0].cdb, "1A 00 23 00 10 00");
  EXPECT_EQ(trace[1].cdb, "15 10 00 00 10 00");
  EXPECT_EQ(trace[2].cdb, "15 10 00 00 18 00");
  // Byte 2 is the data form, byte 3 the control nibble in its upper half, and byte 4 the track
  // number.
  EXPECT_EQ(trace[3].cdb, "E2 00 03 60 01 01 00 00 00 40");
  EXPECT_EQ(trace[3].flags, "0x00");
  const auto selects = recorder->Sent(0x15);
  // The write mode page keeps the test-write bit and takes the block length.
  EXPECT_EQ(Hex(selects[0].dataOut), "00 00 00 08 00 00 00 00 00 00 09 20 23 02 11 02");
  // The block length appears as 09 20, which is 2336, in the block descriptor of both pages.
  EXPECT_EQ(Hex(selects[1].dataOut),
            "00 00 00 08 02 00 00 00 00 00 09 20 24 0A 20 00 00 00 00 00 00 00 00 00");
}

struct TrackSetUpCase {
  const char* name;
  uint8_t type;
  uint32_t blockLength;
  uint8_t copyProhibited;
  uint8_t preEmphasis;
  const char* trackSetUp;  // E2 as sent for track 2
  uint8_t storedControl;   // as E7 then shows it
};

class TrackSetUp : public Writing, public ::testing::WithParamInterface<TrackSetUpCase> {};

// _cdrReserveTrack gets only a length, so the control value in its E7 command must come from what
// _cdrSetWritePara stored in the module before. The two calls therefore have to stay in this
// order.
TEST_P(TrackSetUp, ControlNibbleAndDataForm) {
  const TrackSetUpCase& c = GetParam();
  const _cdrWritePara_t para = Para(2, c.type, c.blockLength, c.copyProhibited, c.preEmphasis);
  EXPECT_EQ(CALL(*this, _cdrSetWritePara)(&para), 0u);
  const auto setUp = recorder->Sent(0xE2);
  ASSERT_EQ(setUp.size(), 1u);
  EXPECT_EQ(Hex(setUp[0].cdb), c.trackSetUp);
  EXPECT_TRUE(recorder->Sent(0x15).size() == 1u);  // no disc format for track 2
  uint8_t track = 0;
  EXPECT_EQ(CALL(*this, _cdrReserveTrack)(0x1000, &track), 0u);
  const auto reserve = recorder->Sent(0xE7);
  ASSERT_EQ(reserve.size(), 1u);
  EXPECT_EQ(reserve[0].cdb[2], c.storedControl);
  // The length 0x1000 goes out big-endian in bytes 5 to 8, followed by a zero byte.
  EXPECT_EQ(Hex(Bytes(reserve[0].cdb.begin() + 5, reserve[0].cdb.end())), "00 00 10 00 00");
}

// In the E2 control byte 0x40 marks data, 0x20 is cleared by copy prohibition and 0x10 marks
// pre-emphasis: audio with both flags gives 0x10, prohibited data 0x40. E7 ignores the
// prohibition, so those cases still show 0x3 and 0x6.
INSTANTIATE_TEST_SUITE_P(
    Module, TrackSetUp,
    ::testing::Values(
        TrackSetUpCase{"Mode2", 0, 2336, 0, 0, "E2 00 03 60 02 01 00 00 00 40", 0x6},
        TrackSetUpCase{"Mode1", 1, 2048, 0, 0, "E2 00 02 60 02 01 00 00 00 40", 0x6},
        TrackSetUpCase{"Form1", 2, 2056, 0, 0, "E2 00 04 60 02 01 00 00 00 40", 0x6},
        TrackSetUpCase{"Form2CopyProhibited", 3, 2332, 1, 0, "E2 00 08 40 02 01 00 00 00 40", 0x6},
        TrackSetUpCase{"Audio", 4, 2352, 0, 0, "E2 00 00 20 02 01 00 00 00 40", 0x2},
        TrackSetUpCase{"AudioPreEmphasis", 4, 2352, 0, 1, "E2 00 00 30 02 01 00 00 00 40", 0x3},
        TrackSetUpCase{"AudioCopyProhibitedPreEmphasis", 4, 2352, 1, 1,
                       "E2 00 00 10 02 01 00 00 00 40", 0x3}),
    [](const auto& info) { return std::string(info.param.name); });

// Track 0 asks the module to find the number itself: it reads 12 bytes (0x0C) of disc information
// with E9 and takes byte 3 of the answer, here 3, into E2.
TEST_F(Writing, NextTrackFromDiscInformation) {
  recorder->On(0xE9, [](const dwemu::ScsiCommand& c) {
    return Answer(c, {0x00, 0x0A, 0x00, 0x03, 0x00, 0x00, 0x10, 0x00, 0x00, 0x04, 0x00, 0x00});
  });
  const _cdrWritePara_t para = Para(0, 1, 2048);
  EXPECT_EQ(CALL(*this, _cdrSetWritePara)(&para), 0u);
  ASSERT_EQ(recorder->Sent(0xE9).size(), 1u);
  EXPECT_EQ(Hex(recorder->Sent(0xE9)[0].cdb), "E9 00 00 00 00 00 01 00 0C 40");
  EXPECT_EQ(recorder->Sent(0xE2)[0].cdb[4], 3);
}

TEST_F(Writing, FirstTrackWithWrongBlockLengthIsRefused) {
  // Type 1 goes with 2048-byte blocks in the other tests; 2352 must be rejected before the track
  // set-up command goes out.
  const _cdrWritePara_t para = Para(1, 1, 2352);
  EXPECT_EQ(CALL(*this, _cdrSetWritePara)(&para), 255u);
  EXPECT_TRUE(recorder->Sent(0xE2).empty());
}

TEST_F(Writing, WriteNeedsBlockSizeAndAtMost64Blocks) {
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 1, 0, first.data()), 255u);
  EXPECT_EQ(CALL(*this, _cdrSetDAOPara)(2352, 1), 0u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 65, 0, first.data()), 255u);
  // Neither refused write nor _cdrSetDAOPara itself may reach the drive.
  EXPECT_TRUE(recorder->Sent().empty());
  EXPECT_TRUE(Trace().empty());

  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 64, 0x1234, first.data()), 0u);
  // The write is asynchronous, so the flush comes before the trace is read; it waits for the write
  // to complete.
  EXPECT_EQ(CALL(*this, _cdrSyncCache)(), 0u);
  const auto trace = Trace();
  ASSERT_GE(trace.size(), 2u);
  // The length field 0x0040 is 64 blocks, and 64 x 2352 gives the 150528 bytes below. The argument
  // 0x1234 does not show in the command, whose address stays zero.
  EXPECT_EQ(trace[0].cdb, "2A 00 00 00 00 00 00 00 40 00");
  EXPECT_EQ(trace[0].flags, "0x10");
  EXPECT_EQ(trace[0].length, 150528);
  EXPECT_EQ(trace[1].cdb, "35 00 00 00 00 00 00 00 00 00");
  // The flush ends with the speed value 4.
  const auto selects = recorder->Sent(0x15);
  ASSERT_EQ(selects.size(), 1u);
  // Offset 14 is byte 2 of the mode page, after a 4-byte header and an 8-byte block descriptor.
  EXPECT_EQ(selects[0].dataOut[14], 4);
}

TEST_F(Writing, BusyWriteIsSentAgainByTheNextWrite) {
  // Atomic because the handler may run on another thread than the test while a write is in flight.
  std::atomic<int> writes{0};
  recorder->On(0x2A,
               [&](const dwemu::ScsiCommand& c) { return ++writes == 1 ? Busy() : Answer(c, {}); });
  ASSERT_EQ(CALL(*this, _cdrSetDAOPara)(2352, 1), 0u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 1, 0, first.data()), 0u);
  // This call first settles the batch in flight: it sees BUSY, sends the first batch again, and
  // only then sends its own.
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 1, 0, second.data()), 0u);
  EXPECT_EQ(CALL(*this, _cdrSyncCache)(), 0u);
  const auto sent = recorder->Sent(0x2A);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].dataOut[0], 0x11);
  EXPECT_EQ(sent[1].dataOut[0], 0x11);  // the same batch again
  EXPECT_EQ(sent[2].dataOut[0], 0x22);
}

// A drive that stays busy fails the write after a bounded number of resends; the next batch is
// not sent, so nothing lands at a shifted address.
TEST_F(Writing, RepeatedBusyFails) {
  recorder->On(0x2A, [](const dwemu::ScsiCommand&) { return Busy(); });
  ASSERT_EQ(CALL(*this, _cdrSetDAOPara)(2352, 1), 0u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 1, 0, first.data()), 0u);
  EXPECT_NE(CALL(*this, _cdrWrite)(0, 1, 0, second.data()), 0u);
  const auto sent = recorder->Sent(0x2A);
  // One original send and four resends, after which the second call gives up and returns an error.
  EXPECT_EQ(sent.size(), 5u);
  for (const auto& write : sent) EXPECT_EQ(write.dataOut[0], 0x11);
}

TEST_F(Writing, FailedWriteIsReportedByTheNextWrite) {
  std::atomic<int> writes{0};
  recorder->On(0x2A, [&](const dwemu::ScsiCommand& c) {
    return ++writes == 1 ? Check(0x03, 0xCB) : Answer(c, {});
  });
  ASSERT_EQ(CALL(*this, _cdrSetDAOPara)(2048, 1), 0u);
  // Returns 0 because the command was only started; its sense 03/CB comes back as code 21 from the
  // next call.
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 2, 0, first.data()), 0u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 2, 0, second.data()), 21u);
  EXPECT_EQ(recorder->Sent(0x2A).size(), 1u);  // the new write was not sent
}

// A write whose transport failed (target status still GOOD) is no success.
TEST_F(Writing, TransportFailureIsNoSuccess) {
  recorder->On(0x2A, [](const dwemu::ScsiCommand&) -> dwemu::ScsiResult {
    throw std::runtime_error("gone");
  });
  ASSERT_EQ(CALL(*this, _cdrSetDAOPara)(2352, 1), 0u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 1, 0, first.data()), 0u);
  // Checks only that the result is not zero, so the exact code for a transport failure is left
  // open.
  EXPECT_NE(CALL(*this, _cdrWrite)(0, 1, 0, second.data()), 0u);
}

// The last batch of a track is judged by the cache flush that follows it; the flush itself is
// still sent.
TEST_F(Writing, SyncCacheReportsAFailedLastWrite) {
  recorder->On(0x2A, [](const dwemu::ScsiCommand&) { return Check(0x05, 0x21); });
  ASSERT_EQ(CALL(*this, _cdrSetDAOPara)(2352, 1), 0u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 1, 0, first.data()), 0u);
  // Sense 05/21 maps to 33, while _cdrGetLastError below hands out the raw key and code.
  EXPECT_EQ(CALL(*this, _cdrSyncCache)(), 33u);
  EXPECT_EQ(recorder->Sent(0x35).size(), 1u);
  uint8_t key = 0, asc = 0;
  EXPECT_EQ(CALL(*this, _cdrGetLastError)(&key, &asc), 0u);
  EXPECT_EQ(key, 0x05);
  EXPECT_EQ(asc, 0x21);
  // Once reported, the failure is not reported again.
  EXPECT_EQ(CALL(*this, _cdrSyncCache)(), 0u);
}

TEST_F(Writing, SetWriteParaReportsAFailedLastWrite) {
  recorder->On(0x2A, [](const dwemu::ScsiCommand&) { return Check(0x03, 0xD1); });
  ASSERT_EQ(CALL(*this, _cdrSetDAOPara)(2352, 1), 0u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 1, 0, first.data()), 0u);
  const _cdrWritePara_t para = Para(2, 4, 2352);
  // The call returns 54, for sense 03/D1 of the earlier write, even though its own commands are
  // still sent.
  EXPECT_EQ(CALL(*this, _cdrSetWritePara)(&para), 54u);
  EXPECT_EQ(recorder->Sent(0xE2).size(), 1u);  // the drive sees the same commands
}

// With the idle flag cleared by the disc-at-once set-up, the next write still waits for and
// judges the one in flight.
TEST_F(Writing, DaoParaKeepsWaitingForTheWriteInFlight) {
  recorder->On(0x2A, [](const dwemu::ScsiCommand&) { return Check(0x03, 0xCB); });
  ASSERT_EQ(CALL(*this, _cdrSetDAOPara)(2352, 1), 0u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 1, 0, first.data()), 0u);
  // Returns 0 although the write in flight fails; that failure must stay pending for the next
  // write to report as 21.
  EXPECT_EQ(CALL(*this, _cdrSetDAOPara)(2352, 0), 0u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 1, 0, second.data()), 21u);
}

TEST_F(Writing, WriteTrackWaitsForCompletion) {
  const _cdrWritePara_t para = Para(2, 1, 2048);
  ASSERT_EQ(CALL(*this, _cdrSetWritePara)(&para), 0u);
  // Drops the set-up commands from the trace, leaving just the write. The block size of 2048 stays
  // stored in the module.
  Reset();
  EXPECT_EQ(CALL(*this, _cdrWriteTrack)(7, 8, 9, 50, first.data()), 0u);
  // Read without a flush, since _cdrWriteTrack returns only after completion. 50 blocks are 0x32,
  // and 50 x 2048 is 102400 bytes.
  const auto trace = Trace();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].cdb, "2A 00 00 00 00 00 00 00 32 00");
  EXPECT_EQ(trace[0].length, 102400);
}

TEST_F(Writing, GetWriteParaFromPages) {
  recorder->OnModeSense(0x24, ModePage(0x24, 24, {{2, 0x20}, {6, 0x85}}, 0x00, 2056));
  Bytes vendor = ModePage(0x22, 32, {{2, 0x03}, {3, 7}});
  // The literal is split because a hex escape takes every hex digit that follows: "\x01CD" would
  // be read as one character.
  const char text[] =
      "AB\x01"
      "CD\x7F"
      "E";
  // Copies seven bytes without the terminator to page byte 5, past the 12 bytes of header and
  // block descriptor.
  std::memcpy(vendor.data() + 12 + 5, text, 7);
  recorder->OnModeSense(0x22, vendor);
  _cdrWritePara_t para;
  EXPECT_EQ(CALL(*this, _cdrGetWritePara)(&para), 0u);
  EXPECT_EQ(para.bFormat, 0x05);
  EXPECT_EQ(para.bTrack, 7);
  EXPECT_EQ(para.bType, 2);
  // The unary plus passes a copy of the value, so EXPECT_EQ does not bind a reference to the
  // structure's field.
  EXPECT_EQ(+para.dwBlockLength, 2056u);
  EXPECT_EQ(para.bCopyProhibited, 1);
  EXPECT_EQ(para.bPreEmphasis, 1);
  // The unprintable bytes 0x01 and 0x7F are each replaced by the character '0'.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(para.bVendor), 7), "AB0CD0E");
  EXPECT_EQ(para.bEngine[0], 0xFF);
  EXPECT_EQ(para.bZero, 0);
  const auto trace = Trace();
  ASSERT_EQ(trace.size(), 2u);
  // The allocation lengths 0x18 and 0x20 match the 24 and 32 bytes of the scripted pages.
  EXPECT_EQ(trace[0].cdb, "1A 00 24 00 18 00");
  EXPECT_EQ(trace[1].cdb, "1A 00 22 00 20 00");
  EXPECT_EQ(trace[1].flags, "0x00");
}

}  // namespace
}  // namespace drive_test
