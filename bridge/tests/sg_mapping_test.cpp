// The Linux SCSI generic backend through its seam: enumeration and adapter numbering, and every
// field of the request block <-> SG_IO mapping. Expected values are written out as numbers
// (from the kernel's <scsi/sg.h> and the SCSI midlayer), not taken from the backend.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <linux/fs.h>
#include <scsi/scsi.h>
#include <scsi/scsi_ioctl.h>

#include <map>
#include <set>

#include "bridge_test_util.h"
#include "dwtesting/scoped_env.h"
#include "sg_backend.h"

namespace bridge_test {
namespace {

// The fake matches requests against these literal numbers, so a backend that issues a different
// code ends in EINVAL instead of passing unnoticed.
constexpr unsigned long kSgIo = 0x2285;
constexpr unsigned long kSgGetScsiId = 0x2276;

// A SCSI address plus the peripheral type, written positionally in the tests: {3, 0, 1, 0, 5} is
// host 3, channel 0, target 1, LUN 0, type 5.
struct FakeNode {
  int host, channel, id, lun, type;
};

// A fake kernel: nodes with SCSI addresses, and one SG_IO answer given by the test. Block nodes
// (/dev/sr*) answer the block and SCSI ioctls; nodes listed in denied refuse to open.
struct FakeKernel {
  // Descriptors are derived from positions in this map (100 + index), so no node may be added or
  // removed once the backend has opened one. The map sorts by text: /dev/sg10 comes between
  // /dev/sg1 and /dev/sg2.
  std::map<std::string, FakeNode> nodes;
  // These get descriptors from 200 up, which is how ioctl tells the two kinds apart; it leaves
  // room for 100 generic nodes.
  std::map<std::string, FakeNode> blockNodes;
  // Checked before both maps, so a path can be listed as present and still refuse to open.
  std::set<std::string> denied;
  std::map<std::string, int> blkSectGet;     // BLKSECTGET answer by node
  std::map<std::string, int> reservedSize;   // SG_GET_RESERVED_SIZE answer by node
  std::map<std::string, std::string> files;  // /proc and /sys
  // Makes every exclusive open fail with EBUSY while plain opens go on working.
  bool exclusiveBusy = false;
  std::vector<std::string> exclusiveOpens;
  // Fills in the header as the kernel would and returns the ioctl result. When left empty, SG_IO
  // succeeds with the header unchanged.
  std::function<int(sg_io_hdr_t&)> answer;
  // Headers as they were when the call came in, copied before `answer` changes them. Their
  // pointers still lead to the caller's memory, so after the call they may be compared but not
  // followed.
  std::vector<sg_io_hdr_t> seen;
  // The CDB bytes are copied at the time of the call because cmdp in the saved header may no
  // longer be valid afterwards.
  std::vector<std::vector<std::uint8_t>> seenCdbs;
  std::vector<int> closed;

  // Builds the set of system calls the backend uses. Each hook that touches the fake's state
  // captures `this`, so the FakeKernel must stay alive and in place while the backend can still
  // call them. Later changes to `files` or `answer` are seen by the hooks already handed out.
  dwbridge::SgSystem System() {
    dwbridge::SgSystem system;
    system.listNodes = [this] {
      std::vector<std::string> paths;
      for (const auto& [path, node] : nodes) paths.push_back(path);
      return paths;
    };
    system.open = [this](const std::string& path) { return Open(path); };
    system.ioctl = [this](int fd, unsigned long request, void* argument) {
      if (fd >= 200) return BlockIoctl(fd, request, argument);
      const std::string& path = std::next(nodes.begin(), fd - 100)->first;
      const FakeNode& node = std::next(nodes.begin(), fd - 100)->second;
      // A generic node gives this limit as an int in bytes, while a block node gives an unsigned
      // short in 512-byte sectors. BlockIoctl therefore has its own version. A node without an
      // entry falls through to EINVAL, meaning the limit is unknown.
      if (request == BLKSECTGET && blkSectGet.count(path)) {
        *static_cast<int*>(argument) = blkSectGet[path];
        return 0;
      }
      if (request == SG_GET_RESERVED_SIZE && reservedSize.count(path)) {
        *static_cast<int*>(argument) = reservedSize[path];
        return 0;
      }
      if (request == kSgGetScsiId) {
        auto* id = static_cast<sg_scsi_id*>(argument);
        id->host_no = node.host;
        id->channel = node.channel;
        id->scsi_id = node.id;
        id->lun = node.lun;
        id->scsi_type = node.type;
        return 0;
      }
      if (request == kSgIo) return SgIo(argument);
      errno = EINVAL;
      return -1;
    };
    system.close = [this](int fd) { closed.push_back(fd); };
    // Tests that use none of these features get a system without the block-node, exclusive-open
    // and file hooks, so the backend must also work when they are empty. The choice is made once,
    // here: a test that needs the hooks has to fill one of these members before calling Start.
    if (blockNodes.empty() && files.empty() && denied.empty() && !exclusiveBusy) return system;
    system.listBlockNodes = [this] {
      std::vector<std::string> paths;
      for (const auto& [path, node] : blockNodes) paths.push_back(path);
      return paths;
    };
    system.openExclusive = [this](const std::string& path) {
      // Noted before the busy check, so failed attempts are counted as well.
      exclusiveOpens.push_back(path);
      if (exclusiveBusy) {
        errno = EBUSY;
        return -1;
      }
      return Open(path);
    };
    system.readFile = [this](const std::string& path) -> std::optional<std::string> {
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
    system.groupOf = [](const std::string&) { return std::string("disk"); };
    return system;
  }

  // Gives a descriptor that encodes the node: with /dev/sg0 and /dev/sg1 present, /dev/sg1 opens
  // as 101, and the first block node as 200. Opening the same path twice gives the same number.
  // Failures set errno as open(2) does: EACCES when denied, ENOENT when unknown.
  int Open(const std::string& path) {
    if (denied.count(path)) {
      errno = EACCES;
      return -1;
    }
    if (auto it = nodes.find(path); it != nodes.end())
      return 100 + static_cast<int>(std::distance(nodes.begin(), it));
    if (auto it = blockNodes.find(path); it != blockNodes.end())
      return 200 + static_cast<int>(std::distance(blockNodes.begin(), it));
    errno = ENOENT;
    return -1;
  }

  int BlockIoctl(int fd, unsigned long request, void* argument) {
    const auto it = std::next(blockNodes.begin(), fd - 200);
    const FakeNode& node = it->second;
    if (request == SCSI_IOCTL_GET_IDLUN) {
      // The kernel packs the address into one word: target in the low byte, then LUN, channel and
      // the low 8 bits of the host. Host 4, target 1 gives 0x04000001. A host number above 255
      // does not fit, so the full number comes from SCSI_IOCTL_GET_BUS_NUMBER below.
      auto* idlun = static_cast<std::uint32_t*>(argument);
      idlun[0] = static_cast<std::uint32_t>(node.id | node.lun << 8 | node.channel << 16 |
                                            (node.host & 0xFF) << 24);
      return 0;
    }
    if (request == SCSI_IOCTL_GET_BUS_NUMBER) {
      *static_cast<int*>(argument) = node.host;
      return 0;
    }
    if (request == BLKSECTGET && blkSectGet.count(it->first)) {
      *static_cast<unsigned short*>(argument) = static_cast<unsigned short>(blkSectGet[it->first]);
      return 0;
    }
    if (request == kSgIo) return SgIo(argument);
    errno = EINVAL;
    return -1;
  }

  // Shared by generic and block nodes, so `seen` holds the requests of both in the order they were
  // made, including the INQUIRY sent to CD devices at start.
  int SgIo(void* argument) {
    auto& header = *static_cast<sg_io_hdr_t*>(argument);
    seen.push_back(header);
    seenCdbs.emplace_back(header.cmdp, header.cmdp + header.cmd_len);
    return answer ? answer(header) : 0;
  }
};

class SgBackend : public BridgeTest {
 protected:
  // The base goes first: it drops the adapters, which still close their descriptors through the
  // fake. Only then may the hooks that point into `kernel` be removed.
  void TearDown() override {
    BridgeTest::TearDown();
    dwbridge::UseSgSystem({});
  }
  // Real devices on, fake kernel in, plus one virtual adapter from the configuration.
  void Start(FakeKernel& kernel, const std::string& devicesText) {
    // The fake has to be in place before the configuration is applied, or the devices would be
    // looked for on the machine running the test.
    dwbridge::UseSgSystem(kernel.System());
    dwbridge::UseConfiguration(devicesText);
  }
  // Lasts for the whole test. A second ScopedEnv inside a test overrides it until the end of its
  // block.
  dwtesting::ScopedEnv sgOn_{"DWRIGHT_SG", "on"};
  FakeKernel kernel;  // outlives the adapters, which close their nodes in TearDown
};

// The node order would put host 3 first, since /dev/sg0 is on it. Numbering must go by host
// instead: host 1 becomes adapter 0, host 3 adapter 1, and the virtual adapter comes last as 2.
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
  // The fourth row is /dev/sg2 at target 0, LUN 1. The last two ask for a target that exists only
  // on adapter 0, once on the other real adapter and once on the empty virtual one.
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

  // Adapter 0 belongs to a real host, so a virtual device must not be put on it.
  EXPECT_THROW(dwbridge::AttachDevice(0, 4, 0, std::make_shared<ScriptedDevice>()),
               std::invalid_argument);
}

TEST_F(SgBackend, SwitchedOffByEnvironmentAndDevicesFile) {
  kernel.nodes = {{"/dev/sg0", {0, 0, 4, 0, 5}}};
  // The environment says "on" here, so the setting in the devices file alone must be enough to
  // switch the real devices off.
  Start(kernel, "real-devices = off\n");
  EXPECT_EQ(GetASPI32SupportInfo(), 0xE800u);
  {
    // Now the file is silent and the environment says "off": either one is enough. The
    // configuration is applied again after each change so that the devices are looked for anew.
    dwtesting::ScopedEnv off("DWRIGHT_SG", "off");
    dwbridge::UseConfiguration("");
    EXPECT_EQ(GetASPI32SupportInfo(), 0xE800u);
  }
  // The inner override has ended and "on" is back. The drive appearing now shows that the two
  // empty results above came from the switches and not from the fake.
  dwbridge::UseConfiguration("");
  EXPECT_EQ(GetASPI32SupportInfo(), 0x0101u);
}

// One row per mapping rule: what the block asks, what the kernel answers, what the block gets.
struct SgCase {
  const char* name;
  std::uint8_t flags;
  // The size of this vector is the declared CDB length, which may be more than what is sent.
  std::vector<std::uint8_t> cdb;
  std::uint32_t bufLen;
  std::uint8_t senseLen;
  // expected request
  int dxferDirection;
  // Bytes of the CDB that should reach the kernel: 6 for a PREVENT ALLOW declared with 8.
  unsigned cmdLen;
  unsigned dxferLen;
  // kernel answer
  unsigned char status;
  // Failures of the transport, as opposed to the target. They must end up in the host adapter
  // status and leave the target status at 0.
  unsigned short hostStatus, driverStatus;
  // Bytes asked for but not moved, as the kernel reports it. An INQUIRY for 50 with a residual of
  // 14 moved 36.
  int resid;
  std::vector<std::uint8_t> sense;
  // expected block
  std::uint8_t srbStatus, haStat, targStat;
  // Expected SRB_BufLen: the transfer length less the residual, kept between 0 and the transfer
  // length.
  std::uint32_t finalLen;
  // How many sense bytes must arrive in the block: the smaller of what the kernel wrote and what
  // the block allows. Everything after them must be zero.
  std::size_t senseCopied;
};

void PrintTo(const SgCase& c, std::ostream* os) { *os << c.name; }

class SgMapping : public SgBackend, public ::testing::WithParamInterface<SgCase> {};

// Runs one request through the whole path and checks both directions: first the header the kernel
// was given, then the block the caller gets back.
TEST_P(SgMapping, MapsEveryField) {
  const SgCase& c = GetParam();
  kernel.nodes = {{"/dev/sg0", {0, 0, 4, 0, 0}}};  // not a CD device: no INQUIRY at start
  kernel.answer = [&c](sg_io_hdr_t& header) {
    header.status = c.status;
    // The sg interface reports the status twice, the second time shifted right by one bit, so
    // CHECK CONDITION 2 appears here as 1. The fake keeps the two consistent.
    header.masked_status = c.status >> 1;
    header.host_status = c.hostStatus;
    header.driver_status = c.driverStatus;
    header.resid = c.resid;
    // As the real driver does, this writes no more sense than the backend's buffer holds, and
    // reports the count actually written.
    const auto n = std::min<std::size_t>(c.sense.size(), header.mx_sb_len);
    if (n != 0) std::memcpy(header.sbp, c.sense.data(), n);  // an empty table row has no data()
    header.sb_len_wr = static_cast<unsigned char>(n);
    return 0;
  };
  Start(kernel, "");
  // The extra byte keeps data() a real address when the length is 0. The null dxferp expected
  // below must then come from the zero length and not from a null buffer.
  std::vector<std::uint8_t> data(c.bufLen + 1);
  alignas(8) SRB_ExecSCSICmd srb =
      MakeExec(0, 4, 0, c.flags, {}, data.data(), c.bufLen, c.senseLen);
  // MakeExec takes the CDB as a literal list, so the row's vector is copied in afterwards, along
  // with its declared length.
  srb.SRB_CDBLen = static_cast<std::uint8_t>(c.cdb.size());
  std::copy(c.cdb.begin(), c.cdb.end(), srb.CDBByte);
  EXPECT_EQ(SendAndWait(&srb), c.srbStatus);

  // Exactly one request: no INQUIRY at start, no retry, and no separate REQUEST SENSE after an
  // error.
  ASSERT_EQ(kernel.seen.size(), 1u);
  const sg_io_hdr_t& h = kernel.seen[0];
  EXPECT_EQ(h.interface_id, 'S');
  EXPECT_EQ(h.dxfer_direction, c.dxferDirection);
  EXPECT_EQ(h.cmd_len, c.cmdLen);
  EXPECT_EQ(kernel.seenCdbs[0], std::vector<std::uint8_t>(c.cdb.begin(), c.cdb.begin() + c.cmdLen));
  EXPECT_EQ(h.dxfer_len, c.dxferLen);
  // The kernel must be given the caller's own buffer, not a copy of it.
  EXPECT_EQ(h.dxferp, c.dxferLen ? static_cast<void*>(data.data()) : nullptr);
  // The backend may collect more sense than the block wants, but never less, or the block's
  // allocation could not be filled.
  EXPECT_GE(h.mx_sb_len, c.senseLen);
  EXPECT_EQ(h.timeout, dwbridge::SgTimeoutMs(c.cdb[0]));

  EXPECT_EQ(srb.SRB_HaStat, c.haStat);
  EXPECT_EQ(srb.SRB_TargStat, c.targStat);
  EXPECT_EQ(+srb.SRB_BufLen, c.finalLen);
  // Goes over the whole area, so a sense byte written beyond the allocation or left over from the
  // kernel's answer is caught.
  for (std::size_t i = 0; i < sizeof srb.SenseArea; ++i) {
    const std::uint8_t expected = i < c.senseCopied ? c.sense[i] : 0;
    EXPECT_EQ(srb.SenseArea[i], expected) << "sense byte " << i;
  }
}

// Illegal request (key 5) with code 0x24, and a marker 0x77 in the last byte. An allocation of 14
// takes bytes 0 to 13, which includes the code and leaves the marker out.
const std::vector<std::uint8_t> kSense18 = {0x70, 0, 0x05, 0,    0, 0, 0, 10, 0,
                                            0,    0, 0,    0x24, 0, 0, 0, 0,  0x77};

// The values follow the order of SgCase. A residual of 5000 on 804 bytes must give 0 and not wrap
// around; one of -4 must give 804, not 808. Driver status 8 only says that sense is present, so
// CheckCondition keeps a host adapter status of 0. No-connect and bad-target share 0x11, the
// selection timeout. Aborted is the one row whose block status is SS_ABORTED instead of SS_ERR.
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

// The ioctl itself fails here, so no header fields describe the error. The INQUIRY at start gets
// the same EIO, yet the device must stay listed: the request ends in SS_ERR and not in
// SS_NO_DEVICE.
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
  // Nothing can be assumed to have moved, so the length drops from 8 to 0.
  EXPECT_EQ(+srb.SRB_BufLen, 0u);
}

TEST_F(SgBackend, EveryHostIsScanned) {
  // Twelve disk hosts before the writer, as on a machine with many disks and USB hosts.
  for (int host = 0; host < 12; ++host)
    kernel.nodes["/dev/sg" + std::to_string(host)] = {host, 0, 0, 0, 0};
  kernel.nodes["/dev/sg12"] = {12, 0, 0, 0, 5};
  Start(kernel, "");
  // The mask leaves the count: twelve disk hosts and the writer's. Hosts 0 to 12 have no gaps, so
  // the writer is adapter 12.
  ASSERT_EQ(GetASPI32SupportInfo() & 0xFF, 13u);
  alignas(8) SRB_GDEVBlock srb = MakeDevTypeQuery(12, 0, 0);
  EXPECT_EQ(SendASPI32Command(&srb), SS_COMP);
  EXPECT_EQ(srb.SRB_DeviceType, 5);
}

TEST_F(SgBackend, BlockNodesNameDrivesAndStandInForMissingGenericNodes) {
  kernel.nodes = {{"/dev/sg0", {0, 0, 0, 0, 0}}, {"/dev/sg1", {1, 0, 0, 0, 5}}};
  kernel.denied = {"/dev/sg2"};  // the second drive's generic node is not permitted
  // /dev/sr0 has the same address as /dev/sg1, so the two are one drive under two names. /dev/sr1
  // has no generic node at its address and must become a device of its own, on adapter 2 as host 4
  // is the third host.
  kernel.blockNodes = {{"/dev/sr0", {1, 0, 0, 0, 5}}, {"/dev/sr1", {4, 0, 1, 0, 5}}};
  kernel.blkSectGet = {{"/dev/sg1", 65536}, {"/dev/sr1", 240}};
  Start(kernel, "");
  ASSERT_EQ(GetASPI32SupportInfo() & 0xFF, 3u);  // hosts 0, 1 and 4
  char name[32] = {};
  // The result is the length of the name without its terminator, 8 for "/dev/sr0". The block name
  // is preferred even though requests go through the generic node.
  EXPECT_EQ(dwDevicePath(1, 0, 0, name, sizeof name), 8u);
  EXPECT_STREQ(name, "/dev/sr0");
  EXPECT_EQ(dwMaxTransfer(1, 0, 0), 65536u);  // bytes on a generic node
  EXPECT_EQ(dwDevicePath(2, 1, 0, name, sizeof name), 8u);
  EXPECT_STREQ(name, "/dev/sr1");
  // 240 sectors are 122880 bytes. Taking the unit from the wrong kind of node would be wrong by a
  // factor of 512.
  EXPECT_EQ(dwMaxTransfer(2, 1, 0), 240u * 512u);  // 512-byte sectors on a block node
  EXPECT_EQ(dwDevicePath(0, 0, 0, name, sizeof name), 8u);
  EXPECT_STREQ(name, "/dev/sg0");  // no block node: the generic node's name

  // Requests to the first drive go to its generic node, to the second to its block node.
  kernel.seen.clear();  // the INQUIRY of every CD device at start
  std::uint8_t data[8];
  for (std::uint8_t adapter : {1, 2}) {
    // The drive on adapter 1 is at target 0, the one on adapter 2 at target 1.
    alignas(8) SRB_ExecSCSICmd srb = MakeExec(adapter, adapter == 1 ? 0 : 1, 0, 0x08,
                                              {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, data, 8);
    EXPECT_EQ(SendAndWait(&srb), SS_COMP);
  }
  EXPECT_EQ(kernel.seen.size(), 2u);
}

TEST_F(SgBackend, TransferLimitFromTheKernel) {
  kernel.nodes = {
      {"/dev/sg0", {0, 0, 0, 0, 5}}, {"/dev/sg1", {1, 0, 0, 0, 5}}, {"/dev/sg2", {2, 0, 0, 0, 5}}};
  // Shares host 1 with /dev/sg1, which has no BLKSECTGET answer. That ties the drive to the sysfs
  // file of sr1.
  kernel.blockNodes = {{"/dev/sr1", {1, 0, 0, 0, 5}}};
  // All three have a reserved buffer, so it must give way wherever a better figure exists.
  kernel.reservedSize = {{"/dev/sg0", 32768}, {"/dev/sg1", 32768}, {"/dev/sg2", 32768}};
  kernel.blkSectGet = {{"/dev/sg2", 122880}};
  kernel.files = {{"/sys/block/sr1/queue/max_sectors_kb", "120\n"}};
  Start(kernel, "");
  EXPECT_EQ(dwMaxTransfer(0, 0, 0), 32768u);   // only the reserved buffer is known
  EXPECT_EQ(dwMaxTransfer(2, 0, 0), 122880u);  // BLKSECTGET first
  // The file holds kilobytes with a trailing newline: 120 * 1024 = 122880.
  EXPECT_EQ(dwMaxTransfer(1, 0, 0), 122880u);  // the block queue's limit in sysfs
  kernel.seen.clear();
  // A transfer over the limit is not sent: it fails as the transport would.
  std::vector<std::uint8_t> data(150528);
  // 64 blocks of 2352 bytes make 150528, which is more than the 122880 allowed on adapter 2. The
  // empty `seen` below shows that the request was refused before any SG_IO call.
  alignas(8) SRB_ExecSCSICmd srb =
      MakeExec(2, 0, 0, 0x10, {0x2A, 0, 0, 0, 0, 0, 0, 0, 64, 0}, data.data(), 150528);
  EXPECT_EQ(SendAndWait(&srb), SS_ERR);
  EXPECT_EQ(srb.SRB_HaStat, HASTAT_DO_DU);
  EXPECT_TRUE(kernel.seen.empty());
}

TEST_F(SgBackend, ExclusiveClaimAndMountedDisc) {
  kernel.nodes = {{"/dev/sg0", {0, 0, 0, 0, 5}}};
  kernel.blockNodes = {{"/dev/sr0", {0, 0, 0, 0, 5}}};
  // A mount table that does not mention the drive. It also makes `files` non-empty before Start,
  // without which the backend would get no readFile hook.
  kernel.files = {{"/proc/self/mounts", "/dev/sda1 / ext4 rw 0 0\n"}};
  Start(kernel, "");
  EXPECT_EQ(dwClaimDevice(0, 0, 0), DW_CLAIM_OK);
  // The process's own descriptor was closed before the exclusive open.
  EXPECT_EQ(kernel.exclusiveOpens, std::vector<std::string>{"/dev/sg0"});
  ASSERT_FALSE(kernel.closed.empty());
  // 100 is the descriptor of /dev/sg0, the only generic node here. The ASSERT above keeps back()
  // from being called on an empty vector.
  EXPECT_EQ(kernel.closed.back(), 100);
  EXPECT_EQ(dwClaimDevice(0, 0, 0), DW_CLAIM_OK);  // claimed once
  // Still one: a repeated claim must not try to open the node again, since the process itself
  // already holds it.
  EXPECT_EQ(kernel.exclusiveOpens.size(), 1u);
  EXPECT_EQ(dwClaimDevice(0, 3, 0), DW_CLAIM_NO_DEVICE);

  // The mount table is read on each claim, so a disc mounted later is noticed even on a drive
  // already claimed. The entry names the block node, so the generic node has to be matched to
  // /dev/sr0 first.
  kernel.files["/proc/self/mounts"] += "/dev/sr0 /media/cdrom iso9660 ro 0 0\n";
  EXPECT_EQ(dwClaimDevice(0, 0, 0), DW_CLAIM_MOUNTED);
}

TEST_F(SgBackend, AnotherProgramHoldingTheDriveIsBusy) {
  kernel.nodes = {{"/dev/sg0", {0, 0, 0, 0, 5}}};
  // Has to be set before Start, which decides there whether the exclusive-open hook is supplied.
  kernel.exclusiveBusy = true;
  Start(kernel, "");
  EXPECT_EQ(dwClaimDevice(0, 0, 0), DW_CLAIM_BUSY);
  // The drive stays usable through a plain descriptor.
  std::uint8_t data[8];
  alignas(8) SRB_ExecSCSICmd srb =
      MakeExec(0, 0, 0, 0x08, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, data, 8);
  // A claim gives up the plain descriptor before it tries the exclusive one, so after a failure
  // the node must be opened again for this request to get through.
  EXPECT_EQ(SendAndWait(&srb), SS_COMP);
}

TEST_F(SgBackend, PermissionProblemNamesTheDeviceAndItsGroup) {
  kernel.denied = {"/dev/sg0"};
  kernel.blockNodes = {{"/dev/sr0", {0, 0, 0, 0, 5}}};
  // With both nodes refused there is no other way to the drive, so the user has to be told.
  kernel.denied.insert("/dev/sr0");
  kernel.nodes = {{"/dev/sg0", {0, 0, 0, 0, 5}}};
  // Capturing starts before Start so that the message is caught whether it is written there or at
  // the first ASPI call.
  testing::internal::CaptureStderr();
  Start(kernel, "");
  // Called to make sure the devices have been looked for; the returned value does not matter here.
  GetASPI32SupportInfo();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("/dev/sg0 cannot be opened: permission denied"), std::string::npos) << said;
  EXPECT_NE(said.find("/dev/sr0"), std::string::npos) << said;
  // "disk" is the group the fake's groupOf gives for any path, so this shows that the real group
  // of the node is reported beside the usual one.
  EXPECT_NE(said.find("group 'disk' (usually 'cdrom')"), std::string::npos) << said;
  EXPECT_NE(dwbridge::PermissionMessage("/dev/sg3", "cdrom").find("usermod -aG cdrom"),
            std::string::npos);
}

// Questions such as TEST UNIT READY and INQUIRY get 10 seconds, reads and writes a minute, and
// START STOP UNIT two. SYNCHRONIZE CACHE, CLOSE TRACK/SESSION and BLANK get 30 minutes, because
// the drive may answer only when the disc work is finished and an early timeout would break off a
// good recording.
TEST(SgTimeouts, SecondsForQuestionsMinutesForClosing) {
  struct Case {
    std::uint8_t opcode;
    unsigned ms;
  };
  const Case cases[] = {{0x00, 10000},   {0x12, 10000}, {0x46, 10000},   {0x28, 60000},
                        {0x2A, 60000},   {0xBE, 60000}, {0x35, 1800000}, {0x5B, 1800000},
                        {0xA1, 1800000}, {0x1B, 120000}};
  // The unary plus prints the operation code as a number; a std::uint8_t would be printed as a
  // character.
  for (const Case& c : cases) EXPECT_EQ(dwbridge::SgTimeoutMs(c.opcode), c.ms) << +c.opcode;
}

}  // namespace
}  // namespace bridge_test
