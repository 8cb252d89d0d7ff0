// The Linux SCSI generic backend through its seam: enumeration and adapter numbering, and every
// field of the request block <-> SG_IO mapping. Expected values are written out as numbers
// (from the kernel's <scsi/sg.h> and the SCSI midlayer), not taken from the backend.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "bridge_test_util.h"
#include "dwtesting/scoped_env.h"
#include "sg_backend.h"

namespace bridge_test {
namespace {

constexpr unsigned long kSgIo = 0x2285;
constexpr unsigned long kSgGetScsiId = 0x2276;

struct FakeNode {
  int host, channel, id, lun, type;
};

// A fake kernel: nodes with SCSI addresses, and one SG_IO answer given by the test.
struct FakeKernel {
  std::map<std::string, FakeNode> nodes;
  std::function<int(sg_io_hdr_t&)> answer;
  std::vector<sg_io_hdr_t> seen;
  std::vector<std::vector<std::uint8_t>> seenCdbs;
  std::vector<int> closed;

  dwbridge::SgSystem System() {
    dwbridge::SgSystem system;
    system.listNodes = [this] {
      std::vector<std::string> paths;
      for (const auto& [path, node] : nodes) paths.push_back(path);
      return paths;
    };
    system.open = [this](const std::string& path) {
      auto it = nodes.find(path);
      if (it == nodes.end()) return -1;
      return 100 + static_cast<int>(std::distance(nodes.begin(), it));
    };
    system.ioctl = [this](int fd, unsigned long request, void* argument) {
      const FakeNode& node = std::next(nodes.begin(), fd - 100)->second;
      if (request == kSgGetScsiId) {
        auto* id = static_cast<sg_scsi_id*>(argument);
        id->host_no = node.host;
        id->channel = node.channel;
        id->scsi_id = node.id;
        id->lun = node.lun;
        id->scsi_type = node.type;
        return 0;
      }
      if (request == kSgIo) {
        auto& header = *static_cast<sg_io_hdr_t*>(argument);
        seen.push_back(header);
        seenCdbs.emplace_back(header.cmdp, header.cmdp + header.cmd_len);
        return answer ? answer(header) : 0;
      }
      errno = EINVAL;
      return -1;
    };
    system.close = [this](int fd) { closed.push_back(fd); };
    return system;
  }
};

class SgBackend : public BridgeTest {
 protected:
  void TearDown() override {
    BridgeTest::TearDown();
    dwbridge::UseSgSystem({});
  }
  // Real devices on, fake kernel in, plus one virtual adapter from the configuration.
  void Start(FakeKernel& kernel, const std::string& devicesText) {
    dwbridge::UseSgSystem(kernel.System());
    dwbridge::UseConfiguration(devicesText);
  }
  dwtesting::ScopedEnv sgOn_{"DWRIGHT_SG", "on"};
  FakeKernel kernel;  // outlives the adapters, which close their nodes in TearDown
};

TEST_F(SgBackend, AdaptersNumberedByHostThenVirtual) {
  kernel.nodes = {{"/dev/sg0", {3, 0, 1, 0, 0}},   // a disk on host 3
                  {"/dev/sg1", {1, 0, 5, 0, 5}},   // a CD-ROM drive on host 1
                  {"/dev/sg10", {1, 0, 2, 0, 4}},  // a write-once device on host 1
                  {"/dev/sg2", {3, 0, 0, 1, 5}}};
  Start(kernel, "[adapter]\n");
  ASSERT_EQ(GetASPI32SupportInfo(), 0x0103u);  // hosts 1 and 3, then the virtual one

  struct Case {
    std::uint8_t adapter, target, lun, status, type;
  };
  const Case cases[] = {{0, 5, 0, SS_COMP, 5},      {0, 2, 0, SS_COMP, 4},
                        {1, 1, 0, SS_COMP, 0},      {1, 0, 1, SS_COMP, 5},
                        {1, 5, 0, SS_NO_DEVICE, 0}, {2, 5, 0, SS_NO_DEVICE, 0}};
  for (const auto& c : cases) {
    alignas(8) SRB_GDEVBlock srb = MakeDevTypeQuery(c.adapter, c.target, c.lun);
    EXPECT_EQ(SendASPI32Command(&srb), c.status);
    EXPECT_EQ(srb.SRB_DeviceType, c.type);
  }
  alignas(8) SRB_HAInquiry inquiry{};
  inquiry.SRB_Cmd = SC_HA_INQUIRY;
  inquiry.SRB_HaId = 1;
  ASSERT_EQ(SendASPI32Command(&inquiry), SS_COMP);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry.HA_Identifier), 16), "SG host 3       ");

  EXPECT_THROW(dwbridge::AttachDevice(0, 4, 0, std::make_shared<ScriptedDevice>()),
               std::invalid_argument);
}

TEST_F(SgBackend, SwitchedOffByEnvironmentAndDevicesFile) {
  kernel.nodes = {{"/dev/sg0", {0, 0, 4, 0, 5}}};
  Start(kernel, "real-devices = off\n");
  EXPECT_EQ(GetASPI32SupportInfo(), 0xE800u);
  {
    dwtesting::ScopedEnv off("DWRIGHT_SG", "off");
    dwbridge::UseConfiguration("");
    EXPECT_EQ(GetASPI32SupportInfo(), 0xE800u);
  }
  dwbridge::UseConfiguration("");
  EXPECT_EQ(GetASPI32SupportInfo(), 0x0101u);
}

// One row per mapping rule: what the block asks, what the kernel answers, what the block gets.
struct SgCase {
  const char* name;
  std::uint8_t flags;
  std::vector<std::uint8_t> cdb;
  std::uint32_t bufLen;
  std::uint8_t senseLen;
  // expected request
  int dxferDirection;
  unsigned cmdLen;
  unsigned dxferLen;
  // kernel answer
  unsigned char status;
  unsigned short hostStatus, driverStatus;
  int resid;
  std::vector<std::uint8_t> sense;
  // expected block
  std::uint8_t srbStatus, haStat, targStat;
  std::uint32_t finalLen;
  std::size_t senseCopied;
};

void PrintTo(const SgCase& c, std::ostream* os) { *os << c.name; }

class SgMapping : public SgBackend, public ::testing::WithParamInterface<SgCase> {};

TEST_P(SgMapping, MapsEveryField) {
  const SgCase& c = GetParam();
  kernel.nodes = {{"/dev/sg0", {0, 0, 4, 0, 0}}};  // not a CD device: no INQUIRY at start
  kernel.answer = [&c](sg_io_hdr_t& header) {
    header.status = c.status;
    header.masked_status = c.status >> 1;
    header.host_status = c.hostStatus;
    header.driver_status = c.driverStatus;
    header.resid = c.resid;
    const auto n = std::min<std::size_t>(c.sense.size(), header.mx_sb_len);
    if (n != 0) std::memcpy(header.sbp, c.sense.data(), n);  // an empty table row has no data()
    header.sb_len_wr = static_cast<unsigned char>(n);
    return 0;
  };
  Start(kernel, "");
  std::vector<std::uint8_t> data(c.bufLen + 1);
  alignas(8) SRB_ExecSCSICmd srb =
      MakeExec(0, 4, 0, c.flags, {}, data.data(), c.bufLen, c.senseLen);
  srb.SRB_CDBLen = static_cast<std::uint8_t>(c.cdb.size());
  std::copy(c.cdb.begin(), c.cdb.end(), srb.CDBByte);
  EXPECT_EQ(SendAndWait(&srb), c.srbStatus);

  ASSERT_EQ(kernel.seen.size(), 1u);
  const sg_io_hdr_t& h = kernel.seen[0];
  EXPECT_EQ(h.interface_id, 'S');
  EXPECT_EQ(h.dxfer_direction, c.dxferDirection);
  EXPECT_EQ(h.cmd_len, c.cmdLen);
  EXPECT_EQ(kernel.seenCdbs[0], std::vector<std::uint8_t>(c.cdb.begin(), c.cdb.begin() + c.cmdLen));
  EXPECT_EQ(h.dxfer_len, c.dxferLen);
  EXPECT_EQ(h.dxferp, c.dxferLen ? static_cast<void*>(data.data()) : nullptr);
  EXPECT_GE(h.mx_sb_len, c.senseLen);
  EXPECT_EQ(h.timeout, dwbridge::SgTimeoutMs(c.cdb[0]));

  EXPECT_EQ(srb.SRB_HaStat, c.haStat);
  EXPECT_EQ(srb.SRB_TargStat, c.targStat);
  EXPECT_EQ(+srb.SRB_BufLen, c.finalLen);
  for (std::size_t i = 0; i < sizeof srb.SenseArea; ++i) {
    const std::uint8_t expected = i < c.senseCopied ? c.sense[i] : 0;
    EXPECT_EQ(srb.SenseArea[i], expected) << "sense byte " << i;
  }
}

const std::vector<std::uint8_t> kSense18 = {0x70, 0, 0x05, 0,    0, 0, 0, 10, 0,
                                            0,    0, 0,    0x24, 0, 0, 0, 0,  0x77};

INSTANTIATE_TEST_SUITE_P(
    Table, SgMapping,
    ::testing::Values(
        // direction by flags (-3 from device, -2 to device, -1 none)
        SgCase{"ReadByFlags",
               0x08,
               {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0},
               2048,
               14,
               -3,
               10,
               2048,
               0,
               0,
               0,
               0,
               {},
               SS_COMP,
               0x00,
               0,
               2048,
               0},
        SgCase{"WriteByFlags",
               0x10,
               {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0},
               2048,
               14,
               -2,
               10,
               2048,
               0,
               0,
               0,
               0,
               {},
               SS_COMP,
               0x00,
               0,
               2048,
               0},
        SgCase{"NoData",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0,
               0,
               0,
               0,
               {},
               SS_COMP,
               0x00,
               0,
               0,
               0},
        // direction by operation code with flags 0
        SgCase{"InquiryByOpcode",
               0x00,
               {0x12, 0, 0, 0, 50, 0},
               50,
               14,
               -3,
               6,
               50,
               0,
               0,
               0,
               14,
               {},
               SS_COMP,
               0x00,
               0,
               36,
               0},
        SgCase{"ModeSelectByOpcode",
               0x00,
               {0x15, 0x10, 0, 0, 12, 0},
               12,
               14,
               -2,
               6,
               12,
               0,
               0,
               0,
               0,
               {},
               SS_COMP,
               0x00,
               0,
               12,
               0},
        // CDB length: declared 8 for a 6-byte command goes out as 6
        SgCase{"LockUnitLength",
               0x00,
               {0x1E, 0, 0, 0, 1, 0, 0, 0},
               0,
               0,
               -1,
               6,
               0,
               0,
               0,
               0,
               0,
               {},
               SS_COMP,
               0x00,
               0,
               0,
               0},
        SgCase{"VendorTwelve",
               0x08,
               {0xD4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x80},
               2352,
               14,
               -3,
               12,
               2352,
               0,
               0,
               0,
               0,
               {},
               SS_COMP,
               0x00,
               0,
               2352,
               0},
        // residual larger than the transfer, negative residual
        SgCase{"ResidualClamped",
               0x08,
               {0x43, 0, 0, 0, 0, 0, 0, 3, 0x24, 0},
               804,
               14,
               -3,
               10,
               804,
               0,
               0,
               0,
               5000,
               {},
               SS_COMP,
               0x00,
               0,
               0,
               0},
        SgCase{"NegativeResidual",
               0x08,
               {0x43, 0, 0, 0, 0, 0, 0, 3, 0x24, 0},
               804,
               14,
               -3,
               10,
               804,
               0,
               0,
               0,
               -4,
               {},
               SS_COMP,
               0x00,
               0,
               804,
               0},
        // CHECK CONDITION with sense (driver status 8 = sense available), cut to 14 bytes
        SgCase{"CheckCondition",
               0x08,
               {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0},
               2048,
               14,
               -3,
               10,
               2048,
               0x02,
               0,
               0x08,
               2048,
               kSense18,
               SS_ERR,
               0x00,
               2,
               0,
               14},
        SgCase{"SenseAllocationZero",
               0x08,
               {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0},
               2048,
               0,
               -3,
               10,
               2048,
               0x02,
               0,
               0x08,
               2048,
               kSense18,
               SS_ERR,
               0x00,
               2,
               0,
               0},
        SgCase{"ShortSense",
               0x08,
               {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0},
               2048,
               14,
               -3,
               10,
               2048,
               0x02,
               0,
               0x08,
               2048,
               {0x70, 0, 0x02, 0, 0, 0, 0, 0},
               SS_ERR,
               0x00,
               2,
               0,
               8},
        SgCase{"Busy",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0x08,
               0,
               0,
               0,
               {},
               SS_ERR,
               0x00,
               8,
               0,
               0},
        // host status: DID_NO_CONNECT 1, DID_TIME_OUT 3, DID_BAD_TARGET 4, DID_PARITY 6,
        // DID_ERROR 7, DID_RESET 8, DID_ABORT 5
        SgCase{"NoConnect",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0,
               1,
               0,
               0,
               {},
               SS_ERR,
               0x11,
               0,
               0,
               0},
        SgCase{"HostTimeout",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0,
               3,
               0,
               0,
               {},
               SS_ERR,
               0x09,
               0,
               0,
               0},
        SgCase{"BadTarget",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0,
               4,
               0,
               0,
               {},
               SS_ERR,
               0x11,
               0,
               0,
               0},
        SgCase{"Parity",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0,
               6,
               0,
               0,
               {},
               SS_ERR,
               0x0F,
               0,
               0,
               0},
        SgCase{"HostError",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0,
               7,
               0,
               0,
               {},
               SS_ERR,
               0x13,
               0,
               0,
               0},
        SgCase{"BusReset",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0,
               8,
               0,
               0,
               {},
               SS_ERR,
               0x0E,
               0,
               0,
               0},
        SgCase{"Aborted",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0,
               5,
               0,
               0,
               {},
               SS_ABORTED,
               0x13,
               0,
               0,
               0},
        // driver status: DRIVER_TIMEOUT 6, DRIVER_ERROR 4
        SgCase{"DriverTimeout",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0,
               0,
               6,
               0,
               {},
               SS_ERR,
               0x0B,
               0,
               0,
               0},
        SgCase{"DriverError",
               0x08,
               {0x00, 0, 0, 0, 0, 0},
               0,
               14,
               -1,
               6,
               0,
               0,
               0,
               4,
               0,
               {},
               SS_ERR,
               0x13,
               0,
               0,
               0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SgBackend, FailedIoctlIsAnError) {
  kernel.nodes = {{"/dev/sg0", {0, 0, 4, 0, 5}}};
  kernel.answer = [](sg_io_hdr_t&) {
    errno = EIO;
    return -1;
  };
  Start(kernel, "");
  std::uint8_t data[8];
  alignas(8) SRB_ExecSCSICmd srb =
      MakeExec(0, 4, 0, 0x08, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, data, 8);
  EXPECT_EQ(SendAndWait(&srb), SS_ERR);
  EXPECT_EQ(srb.SRB_HaStat, HASTAT_BUS_FREE);
  EXPECT_EQ(+srb.SRB_BufLen, 0u);
}

}  // namespace
}  // namespace bridge_test
