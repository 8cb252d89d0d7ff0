// The ASPI entry points over the virtual adapter: support info, host adapter inquiry, device
// type, execute (pending then complete, status, sense, length), abort, invalid requests.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "bridge_test_util.h"

namespace bridge_test {
namespace {

using dwemu::ScsiCommand;
using dwemu::ScsiResult;

// The high byte of the support info is the ASPI status and the low byte the adapter count, so no
// adapters reads as 0xE8 and 0.
TEST_F(BridgeTest, NoAdaptersGivesNoAdaptersStatus) {
  EXPECT_EQ(GetASPI32SupportInfo(), 0xE800u);
  EXPECT_EQ(dwbridge::AdapterCount(), 0);
}

// Adapter numbers have no gaps: attaching to adapter 1 also brings adapter 0 into being. The
// result is then SS_COMP (0x01) in the high byte and a count of 2 in the low byte.
TEST_F(BridgeTest, SupportInfoCountsAdapters) {
  Attach(1, 4, 0);  // creates adapters 0 and 1
  EXPECT_EQ(GetASPI32SupportInfo(), 0x0102u);
}

// The two text fields are 16 bytes, padded with spaces and without a terminator, so the strings
// are built with an explicit length. "Virtual SCSI" is 12 characters and must be followed by
// exactly 4 spaces.
TEST_F(BridgeTest, HostAdapterInquiryFillsTexts) {
  Attach(0, 4, 0);
  alignas(8) SRB_HAInquiry srb{};
  srb.SRB_Cmd = SC_HA_INQUIRY;
  EXPECT_EQ(SendASPI32Command(&srb), SS_COMP);
  EXPECT_EQ(srb.SRB_Status, SS_COMP);
  EXPECT_EQ(srb.HA_Count, 1);
  EXPECT_EQ(srb.HA_SCSI_ID, 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(srb.HA_ManagerId), 16), "Discwright ASPI ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(srb.HA_Identifier), 16), "Virtual SCSI    ");

  // With one adapter the only valid number is 0, so 1 is the first one out of range. The error has
  // to appear both as the return value and in the block's status byte.
  alignas(8) SRB_HAInquiry missing{};
  missing.SRB_Cmd = SC_HA_INQUIRY;
  missing.SRB_HaId = 1;
  EXPECT_EQ(SendASPI32Command(&missing), SS_INVALID_HA);
  EXPECT_EQ(missing.SRB_Status, SS_INVALID_HA);
}

TEST_F(BridgeTest, DeviceTypeOfPresentAbsentAndMissingAdapter) {
  // The last argument is the device type the first row expects back. Type 0 is itself a valid SCSI
  // type (disk), so the failing rows can be told from a disk only by their status.
  Attach(0, 4, 0, {}, 4);
  struct Case {
    std::uint8_t adapter, target, lun, status, type;
  };
  const Case cases[] = {
      {0, 4, 0, SS_COMP, 4},        // the device
      {0, 3, 0, SS_NO_DEVICE, 0},   // empty target
      {0, 4, 1, SS_NO_DEVICE, 0},   // empty LUN
      {1, 4, 0, SS_INVALID_HA, 0},  // no such adapter
  };
  for (const auto& c : cases) {
    alignas(8) SRB_GDEVBlock srb = MakeDevTypeQuery(c.adapter, c.target, c.lun);
    EXPECT_EQ(SendASPI32Command(&srb), c.status) << int(c.target) << ":" << int(c.lun);
    EXPECT_EQ(srb.SRB_Status, c.status);
    EXPECT_EQ(srb.SRB_DeviceType, c.type);
  }
}

TEST_F(BridgeTest, ExecuteIsPendingUntilTheDeviceAnswers) {
  auto device = Attach(0, 4, 0, IdentityHandler(5, "KESTROVA", "KXR7100"));
  // The hold has to come before the request is sent. Otherwise the device could answer first and
  // the pending checks below would depend on timing.
  device->Hold();
  std::uint8_t data[50] = {};
  alignas(8) SRB_ExecSCSICmd srb = MakeExec(0, 4, 0, 0, {0x12, 0, 0, 0, 50, 0}, data, 50);
  EXPECT_EQ(SendASPI32Command(&srb), SS_PENDING);
  // Waiting here makes the next check mean something: the device has the command in hand, and the
  // block must still read as pending.
  device->WaitForEntered(1);
  EXPECT_EQ(SrbReadStatus(&srb), SS_PENDING);  // the device is still working on it
  device->Release();
  EXPECT_EQ(dwWaitForSrb(&srb), SS_COMP);
  EXPECT_EQ(srb.SRB_HaStat, HASTAT_OK);
  EXPECT_EQ(srb.SRB_TargStat, STATUS_GOOD);
  EXPECT_EQ(+srb.SRB_BufLen, 36u);  // what the device moved, not what was asked
  // The handler copies min(36, 50) = 36 bytes. Vendor sits at offset 8 and fills its 8 bytes, so
  // the product at offset 16 follows directly and both can be read as one 15-character string.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 8), 15), "KESTROVAKXR7100");
}

// Results as a device reports them, and what the caller finds in the block.
struct ResultCase {
  const char* name;
  ScsiResult result;
  // Sense allocation passed in the request block; the device may report more sense than this.
  std::uint8_t senseLength;
  std::uint8_t status, targetStatus;
  // Expected SRB_BufLen after completion: bytes moved, limited to the 64 bytes requested.
  std::uint32_t bufLen;
  std::vector<std::uint8_t> senseArea;  // first 16 bytes of the block's sense area
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ExecuteResult : public BridgeTest, public ::testing::WithParamInterface<ResultCase> {};

// Builds 18 bytes of fixed-format sense: 0x70 is a current error, the key is in byte 2, the
// additional sense code in byte 12, and byte 7 counts the 10 bytes that follow the first 8.
std::vector<std::uint8_t> Sense(std::uint8_t key, std::uint8_t asc) {
  std::vector<std::uint8_t> sense(18, 0);
  sense[0] = 0x70;
  sense[2] = key;
  sense[7] = 10;
  sense[12] = asc;
  sense[17] = 0x99;  // beyond 14 bytes: must not reach a 14-byte sense area
  return sense;
}

// The expected sense area: the same sense cut to 16 bytes, with everything from index `filled` on
// set to zero. Area(2, 0x3A, 14) keeps bytes 0 to 13, including 0x3A at 12, and has zeros at 14
// and 15.
std::vector<std::uint8_t> Area(std::uint8_t key, std::uint8_t asc, std::size_t filled) {
  auto area = Sense(key, asc);
  area.resize(16);
  for (std::size_t i = filled; i < area.size(); ++i) area[i] = 0;
  return area;
}

TEST_P(ExecuteResult, FillsStatusSenseAndLength) {
  const ResultCase& c = GetParam();
  // The handler returns the row's result without touching the data buffer. It may hold `c` by
  // reference because the parameter outlives the test body.
  Attach(0, 4, 0, [&c](const ScsiCommand&) { return c.result; });
  std::vector<std::uint8_t> data(64);
  alignas(8) SRB_ExecSCSICmd srb = MakeExec(0, 4, 0, SRB_DIR_IN, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0},
                                            data.data(), 64, c.senseLength);
  EXPECT_EQ(SendAndWait(&srb), c.status);
  EXPECT_EQ(srb.SRB_TargStat, c.targetStatus);
  EXPECT_EQ(srb.SRB_HaStat, HASTAT_OK);
  EXPECT_EQ(+srb.SRB_BufLen, c.bufLen);
  // All 16 bytes are compared, not only the allocated ones, so a write past the allocation shows
  // up as a nonzero byte.
  EXPECT_EQ(std::vector<std::uint8_t>(srb.SenseArea, srb.SenseArea + 16), c.senseArea);
}

ScsiResult Result(std::uint8_t status, std::size_t transferred,
                  std::vector<std::uint8_t> sense = {}) {
  ScsiResult r;
  r.targetStatus = status;
  r.transferred = transferred;
  r.sense = std::move(sense);
  return r;
}

// Status 2 is CHECK CONDITION and 8 is BUSY; either must turn into SS_ERR while the host adapter
// status stays OK. A device claiming 5000 bytes for a 64-byte request is cut to 64. With an
// allocation of 8 the code 0x24 in byte 12 is lost, which is why that row expects Area(5, 0, 8).
INSTANTIATE_TEST_SUITE_P(
    Table, ExecuteResult,
    ::testing::Values(
        ResultCase{"Good", Result(0, 64), 14, SS_COMP, 0, 64, std::vector<std::uint8_t>(16, 0)},
        ResultCase{"ShortRead", Result(0, 20), 14, SS_COMP, 0, 20,
                   std::vector<std::uint8_t>(16, 0)},
        ResultCase{"DeviceClaimsTooMuch", Result(0, 5000), 14, SS_COMP, 0, 64,
                   std::vector<std::uint8_t>(16, 0)},
        ResultCase{"NoMedium", Result(2, 0, Sense(2, 0x3A)), 14, SS_ERR, 2, 0, Area(2, 0x3A, 14)},
        ResultCase{"SenseCutToAllocation", Result(2, 0, Sense(5, 0x24)), 8, SS_ERR, 2, 0,
                   Area(5, 0, 8)},
        ResultCase{"NoSenseWanted", Result(2, 0, Sense(6, 0x28)), 0, SS_ERR, 2, 0,
                   std::vector<std::uint8_t>(16, 0)},
        ResultCase{"Busy", Result(8, 0), 14, SS_ERR, 8, 0, std::vector<std::uint8_t>(16, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgeTest, RequestsCompleteInOrderSent) {
  auto device = Attach(0, 4, 0);
  // Holding the device makes the requests pile up behind the first, so the order is decided by the
  // queue and not by how fast each one finishes.
  device->Hold();
  constexpr int kCount = 8;
  std::vector<std::uint8_t> buffers(kCount * 4);
  // Each block has its own heap allocation because a pending request refers to it by address;
  // blocks stored directly in the vector would move when it grows.
  std::vector<std::unique_ptr<SRB_ExecSCSICmd>> blocks;
  for (int i = 0; i < kCount; ++i) {
    blocks.push_back(std::make_unique<SRB_ExecSCSICmd>(
        MakeExec(0, 4, 0, SRB_DIR_OUT, {0x2A, 0, 0, 0, 0, static_cast<std::uint8_t>(i), 0, 0, 1, 0},
                 &buffers[static_cast<std::size_t>(i) * 4], 4)));
    EXPECT_EQ(SendASPI32Command(blocks.back().get()), SS_PENDING);
  }
  device->Release();
  for (auto& block : blocks) EXPECT_EQ(dwWaitForSrb(block.get()), SS_COMP);
  const auto commands = device->Commands();
  ASSERT_EQ(commands.size(), static_cast<std::size_t>(kCount));
  // Byte 5 of each CDB carries the loop index, so the recorded commands show the order of arrival.
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(commands[static_cast<std::size_t>(i)].cdb[5], i);
}

TEST_F(BridgeTest, AbortTakesAQueuedRequestBack) {
  auto device = Attach(0, 4, 0);
  device->Hold();
  std::uint8_t data[4] = {};
  alignas(8) SRB_ExecSCSICmd first = MakeExec(0, 4, 0, 0, {0x00, 0, 0, 0, 0, 0}, nullptr, 0);
  alignas(8) SRB_ExecSCSICmd second =
      MakeExec(0, 4, 0, SRB_DIR_IN, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, data, 4);
  ASSERT_EQ(SendASPI32Command(&first), SS_PENDING);
  device->WaitForEntered(1);  // the first is running and cannot be aborted
  ASSERT_EQ(SendASPI32Command(&second), SS_PENDING);

  alignas(8) SRB_Abort abortRunning{};
  abortRunning.SRB_Cmd = SC_ABORT_SRB;
  abortRunning.SRB_ToAbort = reinterpret_cast<std::uintptr_t>(&first);
  EXPECT_EQ(SendASPI32Command(&abortRunning), SS_ABORT_FAIL);

  alignas(8) SRB_Abort abortQueued{};
  abortQueued.SRB_Cmd = SC_ABORT_SRB;
  abortQueued.SRB_ToAbort = reinterpret_cast<std::uintptr_t>(&second);
  EXPECT_EQ(SendASPI32Command(&abortQueued), SS_COMP);
  // The device is still held at this point, so the aborted request must complete without any help
  // from it.
  EXPECT_EQ(dwWaitForSrb(&second), SS_ABORTED);

  // The release must come before the wait for the first request, which would otherwise never
  // return.
  device->Release();
  EXPECT_EQ(dwWaitForSrb(&first), SS_COMP);
  EXPECT_EQ(device->Commands().size(), 1u);  // the aborted request never reached the device
}

// Each block has one thing wrong with it. The error must come back from the call itself, and a
// later wait on the same block must return that same error instead of hanging.
TEST_F(BridgeTest, InvalidRequestsFailAtOnce) {
  Attach(0, 4, 0);
  std::uint8_t data[8] = {};
  struct Case {
    const char* name;
    SRB_ExecSCSICmd srb;
    std::uint8_t status;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"NoAdapter", MakeExec(3, 4, 0, 0, {0, 0, 0, 0, 0, 0}, nullptr, 0), SS_INVALID_HA});
  cases.push_back({"NoDevice", MakeExec(0, 1, 0, 0, {0x44, 0, 0, 0, 0, 0}, data, 4), SS_NO_DEVICE});
  cases.push_back({"NoCdb", MakeExec(0, 4, 0, 0, {}, nullptr, 0), SS_INVALID_SRB});
  cases.push_back({"NullBuffer", MakeExec(0, 4, 0, SRB_DIR_IN, {0x12, 0, 0, 0, 8, 0}, nullptr, 8),
                   SS_INVALID_SRB});
  Case stale{"LowAddressOnly", MakeExec(0, 4, 0, SRB_DIR_IN, {0x12, 0, 0, 0, 8, 0}, data, 8),
             SS_INVALID_SRB};
  // The request was good until here: a valid INQUIRY with an 8-byte buffer. Moving the pointer
  // field alone must get it rejected.
  stale.srb.SRB_BufPointer += 8;  // changed without SrbSetBuffer
  cases.push_back(stale);
  for (auto& c : cases) {
    alignas(8) SRB_ExecSCSICmd srb = c.srb;
    EXPECT_EQ(SendASPI32Command(&srb), c.status) << c.name;
    EXPECT_EQ(dwWaitForSrb(&srb), c.status) << c.name;
  }

  // Only a header is passed, so the command code has to be rejected before any field beyond the
  // header is read.
  alignas(8) SRB_Header unknown{};
  unknown.SRB_Cmd = 5;
  EXPECT_EQ(SendASPI32Command(&unknown), SS_INVALID_CMD);
}

TEST_F(BridgeTest, ResetAnswersForPresentDevice) {
  Attach(0, 4, 0);
  alignas(8) SRB_BusDeviceReset srb{};
  srb.SRB_Cmd = SC_RESET_DEV;
  srb.SRB_Target = 4;
  EXPECT_EQ(SendASPI32Command(&srb), SS_COMP);
  srb.SRB_Target = 5;
  EXPECT_EQ(SendASPI32Command(&srb), SS_NO_DEVICE);
}

// The suite declares PREVENT ALLOW (6 bytes) with CDB length 8 and PAUSE (10 bytes) with 12.
TEST_F(BridgeTest, DeviceGetsTheCommandGroupLength) {
  auto device = Attach(0, 4, 0);
  struct Case {
    SRB_ExecSCSICmd srb;
    std::size_t expected;
  };
  // The top three bits of the operation code give the group. 0x1E is group 0 (6 bytes) and 0x4B
  // group 2 (10 bytes), so their declared 8 and 12 are cut. 0xD4 and 0xE9 are in the vendor groups
  // 6 and 7, which have no standard length, so the declared 12 and 10 stand.
  const Case cases[] = {
      {MakeExec(0, 4, 0, 0, {0x1E, 0, 0, 0, 1, 0, 0, 0}, nullptr, 0, 0), 6},
      {MakeExec(0, 4, 0, 0, {0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, 0, 0), 10},
      {MakeExec(0, 4, 0, 0, {0xD4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x80}, nullptr, 0), 12},
      {MakeExec(0, 4, 0, 0, {0xE9, 0, 0, 0, 0, 0, 1, 0, 0x0C, 0x40}, nullptr, 0), 10},
  };
  for (const auto& c : cases) {
    alignas(8) SRB_ExecSCSICmd srb = c.srb;
    EXPECT_EQ(SendAndWait(&srb), SS_COMP);
  }
  // Commands can be matched to cases by index because each request was waited for before the next
  // was sent.
  const auto commands = device->Commands();
  ASSERT_EQ(commands.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(commands[i].cdb.size(), cases[i].expected);
}

TEST_F(BridgeTest, ManyThreadsOnTwoAdapters) {
  Attach(0, 4, 0);
  Attach(1, 2, 0);
  // Each worker has its own buffer, block and adapter, so what the threads share is the bridge
  // itself. A failed ASSERT only leaves the lambda; the other thread carries on and both are still
  // joined.
  auto worker = [](std::uint8_t adapter, std::uint8_t target) {
    std::vector<std::uint8_t> data(2048 * 16);
    for (int i = 0; i < 200; ++i) {
      alignas(8) SRB_ExecSCSICmd srb =
          MakeExec(adapter, target, 0, SRB_DIR_OUT, {0x2A, 0, 0, 0, 0, 0, 0, 0, 16, 0}, data.data(),
                   static_cast<std::uint32_t>(data.size()));
      ASSERT_EQ(SendAndWait(&srb), SS_COMP);
      ASSERT_EQ(+srb.SRB_BufLen, data.size());
    }
  };
  std::thread a(worker, 0, 4), b(worker, 1, 2);
  a.join();
  b.join();
}

TEST(BridgePlatform, IsNotWin32s) { EXPECT_EQ(IsWin32s(), 0); }

}  // namespace
}  // namespace bridge_test
