// The Linux SCSI generic backend.
#include "sg_backend.h"

#include "dwbridge.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <scsi/scsi.h>
#include <scsi/scsi_ioctl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

namespace dwbridge {
namespace {

// Host status values of the SCSI midlayer (DID_*), as SG_IO reports them.
constexpr unsigned short kDidOk = 0x00;
constexpr unsigned short kDidNoConnect = 0x01;
constexpr unsigned short kDidTimeOut = 0x03;
constexpr unsigned short kDidBadTarget = 0x04;
constexpr unsigned short kDidAbort = 0x05;
constexpr unsigned short kDidParity = 0x06;
constexpr unsigned short kDidReset = 0x08;
// Driver status values (low nibble; the high nibble carries suggestions).
constexpr unsigned short kDriverOk = 0x00;
constexpr unsigned short kDriverTimeout = 0x06;
constexpr unsigned short kDriverSense = 0x08;

// Guards g_system alone; users work on the copy that CurrentSgSystem returns.
std::mutex g_systemMutex;
SgSystem g_system;  // empty: the real one

// Reads the trailing digits, so "/dev/sg12" gives 12 and sorting puts sg2 before sg10. A path
// without trailing digits gives 0.
unsigned NodeNumber(const std::string& path) {
  const auto digits = path.find_last_not_of("0123456789");
  return static_cast<unsigned>(std::strtoul(path.c_str() + digits + 1, nullptr, 10));
}

// A plain record that does not close its descriptor: once passed to SgAdapter::Add, the adapter's
// destructor does that.
struct SgDevice {
  int fd = -1;
  std::uint8_t target = 0;
  std::uint8_t lun = 0;
  std::uint8_t type = 0;
  std::string path{};       // the node requests go to (/dev/sg3, or /dev/sr0 without one)
  std::string blockPath{};  // the drive's block node (/dev/sr0), empty when unknown
  // Zero means that no limit is known, and Execute then refuses nothing for its size.
  std::uint32_t maxTransfer = 0;
  // Set once the exclusive open has succeeded, so a repeated Claim does not reopen the node.
  bool claimed = false;
};

constexpr const char* kMountsFile = "/proc/self/mounts";

// Whether a block node appears as the source of a mount.
bool IsMounted(const SgSystem& system, const std::string& blockPath) {
  if (blockPath.empty() || !system.readFile) return false;
  const std::optional<std::string> mounts = system.readFile(kMountsFile);
  if (!mounts) return false;
  std::istringstream lines(*mounts);
  std::string source;
  std::string rest;
  // The first field is the mount's source; getline then discards the rest of the line so that the
  // next round starts at a new source.
  while (lines >> source && std::getline(lines, rest)) {
    if (source == blockPath) return true;
  }
  return false;
}

// The devices of one SCSI host and channel, with ownership of their descriptors. Enumeration fills
// it through Add, SetBlockPath and FillMissingLimits, which take no lock because the adapter has
// not been handed out yet. Later, mutex_ keeps a descriptor from being replaced while a request
// uses it.
class SgAdapter : public Adapter {
 public:
  SgAdapter(SgSystem system, int host, int channel)
      : system_(std::move(system)), host_(host), channel_(channel) {}
  ~SgAdapter() override {
    for (const auto& device : devices_) system_.close(device.fd);
  }

  void Add(const SgDevice& device) { devices_.push_back(device); }
  bool Empty() const { return devices_.empty(); }

  // Channel 0 is left out: host 2 gives "SG host 2" and its channel 1 gives "SG host 2.1". The
  // text is cut to 16 characters.
  std::string Identifier() const override {
    std::string text = "SG host " + std::to_string(host_);
    if (channel_ != 0) text += '.' + std::to_string(channel_);
    return text.substr(0, 16);
  }
  bool IsVirtual() const override { return false; }

  std::optional<std::uint8_t> DeviceType(std::uint8_t target, std::uint8_t lun) const override {
    const SgDevice* device = Find(target, lun);
    if (device == nullptr) return std::nullopt;
    return device->type;
  }

  std::uint32_t MaxTransfer(std::uint8_t target, std::uint8_t lun) const override {
    std::lock_guard lock(mutex_);
    const SgDevice* device = Find(target, lun);
    return device ? device->maxTransfer : 0;
  }

  // Prefers the block node, which names the drive, and falls back to the node that requests use.
  std::string DevicePath(std::uint8_t target, std::uint8_t lun) const override {
    std::lock_guard lock(mutex_);
    const SgDevice* device = Find(target, lun);
    if (device == nullptr) return {};
    return device->blockPath.empty() ? device->path : device->blockPath;
  }

  // The node is opened again with O_EXCL (after closing the process's own descriptor, which
  // would otherwise count as another user).
  int Claim(std::uint8_t target, std::uint8_t lun) override {
    std::lock_guard lock(mutex_);
    SgDevice* device = Find(target, lun);
    if (device == nullptr) return DW_CLAIM_NO_DEVICE;
    // The mount table lists block nodes, hence blockPath here. The test comes first, so a mounted
    // drive is refused even when it was claimed before.
    if (IsMounted(system_, device->blockPath)) return DW_CLAIM_MOUNTED;
    if (device->claimed || !system_.openExclusive) return DW_CLAIM_OK;
    system_.close(device->fd);
    const int fd = system_.openExclusive(device->path);
    if (fd >= 0) {
      device->fd = fd;
      device->claimed = true;
      return DW_CLAIM_OK;
    }
    // The exclusive open failed, so the node is opened in the ordinary way again to keep the
    // device usable for requests.
    device->fd = system_.open(device->path);
    return DW_CLAIM_BUSY;
  }

  // Holds the lock until the device has answered, so a Claim or Reset on this adapter waits for
  // the running request. On return SRB_BufLen is the number of bytes moved, which is 0 on the
  // paths that end before ApplySgResult.
  std::uint8_t Execute(SRB_ExecSCSICmd& srb, const PreparedRequest& request) override {
    std::lock_guard lock(mutex_);
    const SgDevice* device = Find(srb.SRB_Target, srb.SRB_Lun);
    if (device == nullptr) {
      srb.SRB_HaStat = HASTAT_SEL_TO;
      srb.SRB_BufLen = 0;
      return SS_NO_DEVICE;
    }
    // The kernel writes sense data here first, because the caller may have declared less room than
    // SRB_SENSE_AREA.
    std::uint8_t sense[SRB_SENSE_AREA] = {};
    sg_io_hdr_t header;
    PrepareSgRequest(srb, request, sense, header);
    // A transfer the kernel would refuse is not sent: it fails as the transport would.
    if (device->maxTransfer != 0 && header.dxfer_len > device->maxTransfer) {
      srb.SRB_HaStat = HASTAT_DO_DU;
      srb.SRB_BufLen = 0;
      return SS_ERR;
    }
    // A negative result means that the request itself could not be carried out, so the header
    // holds no outcome. A command that the target rejected still returns 0 here and is judged by
    // ApplySgResult.
    if (system_.ioctl(device->fd, SG_IO, &header) < 0) {
      srb.SRB_HaStat = HASTAT_BUS_FREE;
      srb.SRB_BufLen = 0;
      return (errno == ENODEV || errno == ENXIO) ? SS_NO_DEVICE : SS_ERR;
    }
    return ApplySgResult(header, sense, srb);
  }

  std::uint8_t Reset(SRB_BusDeviceReset& srb) override {
    std::lock_guard lock(mutex_);
    const SgDevice* device = Find(srb.SRB_Target, srb.SRB_Lun);
    if (device == nullptr) return SS_NO_DEVICE;
    // SG_SCSI_RESET takes a pointer to the kind of reset; this one asks for the addressed device
    // rather than the bus or host.
    int what = SG_SCSI_RESET_DEVICE;
    const bool ok = system_.ioctl(device->fd, SG_SCSI_RESET, &what) == 0;
    srb.SRB_HaStat = ok ? HASTAT_OK : HASTAT_BUS_FREE;
    srb.SRB_TargStat = STATUS_GOOD;
    return ok ? SS_COMP : SS_ERR;
  }

 private:
  // Returns the first match as a pointer into devices_, which a later Add may invalidate.
  // Enumeration makes its last Add before any request can run.
  const SgDevice* Find(std::uint8_t target, std::uint8_t lun) const {
    for (const auto& device : devices_) {
      if (device.target == target && device.lun == lun) return &device;
    }
    return nullptr;
  }
  SgDevice* Find(std::uint8_t target, std::uint8_t lun) {
    for (auto& device : devices_) {
      if (device.target == target && device.lun == lun) return &device;
    }
    return nullptr;
  }

 public:
  bool Has(std::uint8_t target, std::uint8_t lun) const { return Find(target, lun) != nullptr; }
  void SetBlockPath(std::uint8_t target, std::uint8_t lun, const std::string& path,
                    std::uint32_t blockLimit) {
    SgDevice* device = Find(target, lun);
    if (device == nullptr) return;
    device->blockPath = path;
    // A limit that the generic node reported stays in force; the block node's value only fills a
    // gap.
    if (device->maxTransfer == 0) device->maxTransfer = blockLimit;
  }
  void FillMissingLimits(const std::function<std::uint32_t(int fd)>& ask) {
    for (auto& device : devices_) {
      // Equal paths mark a block node standing in for a generic one. It is skipped because the
      // generic-node query would read its BLKSECTGET answer as bytes instead of sectors.
      if (device.maxTransfer == 0 && device.blockPath != device.path)
        device.maxTransfer = ask(device.fd);
    }
  }

 private:
  mutable std::mutex mutex_;  // the worker executes while a claim may reopen the node

  SgSystem system_;
  int host_;
  int channel_;
  std::vector<SgDevice> devices_;
};

// The host status decides first, and the driver status counts only when the host reports no error.
// An abort falls under the default here, and ApplySgResult turns it into SS_ABORTED.
std::uint8_t HostAdapterStatus(const sg_io_hdr_t& header) {
  switch (header.host_status) {
    case kDidOk:
      break;
    case kDidNoConnect:
    case kDidBadTarget:
      return HASTAT_SEL_TO;
    case kDidTimeOut:
      return HASTAT_TIMEOUT;
    case kDidParity:
      return HASTAT_PARITY_ERROR;
    case kDidReset:
      return HASTAT_BUS_RESET;
    default:
      return HASTAT_BUS_FREE;
  }
  const unsigned driver = header.driver_status & 0x0F;
  // Available sense data is no adapter failure: 0x28 masked to 0x08 gives HASTAT_OK, and the
  // target status tells what happened.
  if (driver == kDriverOk || driver == kDriverSense) return HASTAT_OK;
  if (driver == kDriverTimeout) return HASTAT_COMMAND_TIMEOUT;
  return HASTAT_BUS_FREE;
}

}  // namespace

// Takes names made of the prefix and digits alone, so "sg" matches sg0 but neither sg nor sga. The
// order is that of the directory, so callers must sort; an unreadable /dev gives an empty list.
std::vector<std::string> ListDev(const char* prefix) {
  std::vector<std::string> nodes;
  const std::size_t length = std::strlen(prefix);
  if (DIR* dir = opendir("/dev")) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > length && name.compare(0, length, prefix) == 0 &&
          name.find_first_not_of("0123456789", length) == std::string::npos) {
        nodes.push_back("/dev/" + name);
      }
    }
    closedir(dir);
  }
  return nodes;
}

int OpenNode(const std::string& path, int extraFlags) {
  // O_NONBLOCK lets an optical drive be opened without a medium, and keeps an exclusive open of a
  // busy generic node from waiting for it to become free.
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | extraFlags);
  // Falls back to read-only where writing is not permitted. EBUSY is excluded because it means
  // that another user holds the node, which the access mode does not change. On failure errno is
  // left for PermissionDenied.
  if (fd < 0 && errno != EBUSY)
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags);
  if (fd >= 0) {
    // Non-blocking only for the open itself: SG_IO then waits for the device.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  return fd;
}

SgSystem RealSgSystem() {
  SgSystem system;
  system.listNodes = [] { return ListDev("sg"); };
  system.listBlockNodes = [] { return ListDev("sr"); };
  system.open = [](const std::string& path) { return OpenNode(path, 0); };
  system.openExclusive = [](const std::string& path) { return OpenNode(path, O_EXCL); };
  // ::ioctl is variadic, so a lambda gives it the fixed signature that the member needs.
  system.ioctl = [](int fd, unsigned long request, void* argument) {
    return ::ioctl(fd, request, argument);
  };
  system.close = [](int fd) { ::close(fd); };
  system.readFile = [](const std::string& path) -> std::optional<std::string> {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    // Reads to the end of the stream instead of asking for a size, since files under /proc and
    // /sys do not report a useful one.
    text << file.rdbuf();
    return text.str();
  };
  system.groupOf = [](const std::string& path) -> std::string {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    if (const group* owner = ::getgrgid(info.st_gid)) return owner->gr_name;
    // A group without a name is given by its number; an empty result means that the node could not
    // be examined.
    return std::to_string(info.st_gid);
  };
  return system;
}

// Affects later calls of CurrentSgSystem. Existing adapters keep the copy they were built with, so
// their descriptors are closed by the system that opened them.
void UseSgSystem(SgSystem system) {
  std::lock_guard lock(g_systemMutex);
  g_system = std::move(system);
}

SgSystem CurrentSgSystem() {
  std::lock_guard lock(g_systemMutex);
  // listNodes serves as the marker of an installed system, so a replacement without it counts as
  // empty.
  if (!g_system.listNodes) return RealSgSystem();
  return g_system;
}

// The header keeps pointers to the CDB, the data buffer and senseBuffer, so all three must stay
// valid until the ioctl has returned.
void PrepareSgRequest(const SRB_ExecSCSICmd& srb, const PreparedRequest& request,
                      std::uint8_t* senseBuffer, sg_io_hdr_t& header) {
  // Zeroing leaves flags and the scatter count at 0 and, for a request without data, the buffer
  // pointer and length too.
  std::memset(&header, 0, sizeof header);
  header.interface_id = 'S';
  switch (request.direction) {
    case dwemu::Direction::None:
      header.dxfer_direction = SG_DXFER_NONE;
      break;
    case dwemu::Direction::FromTarget:
      header.dxfer_direction = SG_DXFER_FROM_DEV;
      break;
    case dwemu::Direction::ToTarget:
      header.dxfer_direction = SG_DXFER_TO_DEV;
      break;
  }
  // The prepared length goes to the target, not the SRB_CDBLen that the caller declared.
  header.cmd_len = request.cdbLength;
  header.cmdp = const_cast<unsigned char*>(srb.CDBByte);
  if (request.direction != dwemu::Direction::None) {
    header.dxferp = SrbGetBuffer(&srb);
    header.dxfer_len = srb.SRB_BufLen;
  }
  header.mx_sb_len = static_cast<unsigned char>(SRB_SENSE_AREA);
  header.sbp = senseBuffer;
  header.timeout = SgTimeoutMs(srb.CDBByte[0]);
}

std::uint8_t ApplySgResult(const sg_io_hdr_t& header, const std::uint8_t* senseBuffer,
                           SRB_ExecSCSICmd& srb) {
  srb.SRB_HaStat = HostAdapterStatus(header);
  srb.SRB_TargStat = header.status & 0xFE;
  // The residual is what was not moved: 65536 requested with 4096 left gives 61440. Clamping keeps
  // a negative or oversized residual from making the subtraction wrap or exceed the request.
  const int residual = std::clamp<int>(header.resid, 0, static_cast<int>(header.dxfer_len));
  srb.SRB_BufLen = header.dxfer_len - static_cast<unsigned>(residual);
  const std::size_t room = std::min<std::size_t>(srb.SRB_SenseLen, SRB_SENSE_AREA);
  const std::size_t count = std::min<std::size_t>(room, header.sb_len_wr);
  // With room for 14 bytes and 8 written, 8 are copied and 6 cleared, so no stale sense remains
  // behind them. Without new sense data the caller's area is left untouched.
  if (count > 0) {
    std::memcpy(srb.SenseArea, senseBuffer, count);
    std::memset(srb.SenseArea + count, 0, room - count);
  }
  if (header.host_status == kDidAbort) return SS_ABORTED;
  return (srb.SRB_HaStat == HASTAT_OK && srb.SRB_TargStat == STATUS_GOOD) ? SS_COMP : SS_ERR;
}

// Picks the limit after which the kernel gives up on a command: 10,000 ms for quick queries,
// 1,800,000 ms for work on the whole medium, 120,000 ms for start and stop, and 60,000 ms
// otherwise. Too short a value would abort a long operation that is still running.
unsigned SgTimeoutMs(std::uint8_t opcode) {
  constexpr unsigned kSecond = 1000;
  constexpr unsigned kMinute = 60 * kSecond;
  switch (opcode) {
    case 0x00:  // TEST UNIT READY
    case 0x03:  // REQUEST SENSE
    case 0x12:  // INQUIRY
    case 0x1A:  // MODE SENSE(6)
    case 0x1E:  // PREVENT ALLOW MEDIUM REMOVAL
    case 0x46:  // GET CONFIGURATION
    case 0x4A:  // GET EVENT STATUS NOTIFICATION
    case 0x5A:  // MODE SENSE(10)
    case 0x5C:  // READ BUFFER CAPACITY
      return 10 * kSecond;
    case 0x04:  // FORMAT UNIT
    case 0x35:  // SYNCHRONIZE CACHE
    case 0x5B:  // CLOSE TRACK/SESSION
    case 0xA1:  // BLANK
    case 0xE3:  // model 1: close
      return 30 * kMinute;
    case 0x1B:  // START STOP UNIT: loading and spinning up
      return 2 * kMinute;
    default:
      return kMinute;
  }
}

std::string PermissionMessage(const std::string& node, const std::string& group) {
  std::string text = node + " cannot be opened: permission denied.";
  // An empty group, as when the node could not be examined, falls back to 'cdrom', and the hint in
  // brackets is then left out.
  const std::string owner = group.empty() ? "cdrom" : group;
  text += " The device belongs to the group '" + owner + "'";
  if (owner != "cdrom") text += " (usually 'cdrom')";
  text += "; add yourself to it (sudo usermod -aG " + owner +
          " $USER) and log in again, or ask your administrator.";
  return text;
}

namespace {

// The largest transfer the kernel takes for a node: BLKSECTGET (bytes on a generic node,
// 512-byte sectors on a block node), else the block queue's limit in sysfs, else the generic
// node's reserved buffer.
std::uint32_t AskMaxTransfer(const SgSystem& system, int fd, bool blockNode,
                             const std::string& blockPath, bool reservedToo) {
  if (blockNode) {
    // The type must fit what the driver stores: an unsigned short for a block node, an int for a
    // generic one. 255 sectors give 255 * 512 = 130560 bytes.
    unsigned short sectors = 0;
    if (system.ioctl(fd, BLKSECTGET, &sectors) == 0 && sectors != 0) return sectors * 512u;
  } else {
    int bytes = 0;
    if (system.ioctl(fd, BLKSECTGET, &bytes) == 0 && bytes > 0)
      return static_cast<std::uint32_t>(bytes);
  }
  if (!blockPath.empty() && system.readFile) {
    // "/dev/sr0" becomes "sr0" and leads to /sys/block/sr0/queue/max_sectors_kb; a value of 512
    // there means 524288 bytes.
    const std::string name = blockPath.substr(blockPath.rfind('/') + 1);
    if (const auto text = system.readFile("/sys/block/" + name + "/queue/max_sectors_kb")) {
      const unsigned long kilobytes = std::strtoul(text->c_str(), nullptr, 10);
      if (kilobytes != 0) return static_cast<std::uint32_t>(kilobytes * 1024);
    }
  }
  // Asked for in the last round alone. An earlier answer would fill maxTransfer and keep
  // SetBlockPath from taking the limit of the block queue.
  if (!blockNode && reservedToo) {
    int reserved = 0;
    if (system.ioctl(fd, SG_GET_RESERVED_SIZE, &reserved) == 0 && reserved > 0)
      return static_cast<std::uint32_t>(reserved);
  }
  return 0;
}

struct ScsiAddress {
  int host = 0, channel = 0, id = 0, lun = 0;
};

// A block node's SCSI address from SCSI_IOCTL_GET_IDLUN (id, LUN, channel, host in bytes 0-3)
// and SCSI_IOCTL_GET_BUS_NUMBER (the full host number).
bool BlockNodeAddress(const SgSystem& system, int fd, ScsiAddress& address) {
  // The kernel fills two 32-bit words, so the second needs room although it is not used.
  struct {
    std::uint32_t idLun;
    std::uint32_t hostUnique;
  } idlun{};
  if (system.ioctl(fd, SCSI_IOCTL_GET_IDLUN, &idlun) < 0) return false;
  int bus = 0;
  // For example 0x02010004 gives id 4, LUN 0, channel 1 and host 2. The top byte holds just the
  // low 8 bits of the host number, so it serves only when the bus number query fails.
  address.id = static_cast<int>(idlun.idLun & 0xFF);
  address.lun = static_cast<int>((idlun.idLun >> 8) & 0xFF);
  address.channel = static_cast<int>((idlun.idLun >> 16) & 0xFF);
  address.host = system.ioctl(fd, SCSI_IOCTL_GET_BUS_NUMBER, &bus) == 0
                     ? bus
                     : static_cast<int>(idlun.idLun >> 24);
  return true;
}

// Reads errno, so it must directly follow the failed open.
bool PermissionDenied() { return errno == EACCES || errno == EPERM; }

}  // namespace

// Builds one adapter per host and channel in two passes, generic nodes first and block nodes
// second. Each opened descriptor is either given to an adapter or closed before the next node.
std::vector<std::unique_ptr<Adapter>> EnumerateSgAdapters(const SgSystem& system) {
  std::vector<std::string> nodes = system.listNodes();
  std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
    return NodeNumber(a) < NodeNumber(b);
  });
  // The map's order fixes the adapter order by host and then channel: (2,0), (2,1), (3,0).
  std::map<std::pair<int, int>, std::unique_ptr<SgAdapter>> byHost;
  std::vector<std::string> denied;
  bool foundOptical = false;
  auto adapterFor = [&](int host, int channel) -> SgAdapter& {
    auto& adapter = byHost[{host, channel}];
    if (!adapter) adapter = std::make_unique<SgAdapter>(system, host, channel);
    return *adapter;
  };
  for (const auto& node : nodes) {
    const int fd = system.open(node);
    if (fd < 0) {  // no permission, or gone: not offered
      if (PermissionDenied()) denied.push_back(node);
      continue;
    }
    sg_scsi_id id{};
    // Addresses outside 0 to 255 are dropped because they are stored in single bytes below and
    // would otherwise alias another device.
    if (system.ioctl(fd, SG_GET_SCSI_ID, &id) < 0 || id.scsi_id < 0 || id.scsi_id > 255 ||
        id.lun < 0 || id.lun > 255) {
      system.close(fd);
      continue;
    }
    SgDevice device{fd, static_cast<std::uint8_t>(id.scsi_id), static_cast<std::uint8_t>(id.lun),
                    static_cast<std::uint8_t>(id.scsi_type)};
    device.path = node;
    device.maxTransfer = AskMaxTransfer(system, fd, false, "", false);
    // Peripheral device types 4 and 5 are write-once and CD/DVD devices.
    foundOptical = foundOptical || id.scsi_type == 4 || id.scsi_type == 5;
    adapterFor(id.host_no, id.channel).Add(device);
  }
  // The block nodes name the drives, and stand in for generic nodes that are missing or not
  // permitted.
  std::vector<std::string> blockNodes;
  if (system.listBlockNodes) blockNodes = system.listBlockNodes();
  std::sort(blockNodes.begin(), blockNodes.end(), [](const std::string& a, const std::string& b) {
    return NodeNumber(a) < NodeNumber(b);
  });
  for (const auto& node : blockNodes) {
    const int fd = system.open(node);
    if (fd < 0) {
      if (PermissionDenied()) denied.push_back(node);
      continue;
    }
    ScsiAddress address;
    if (!BlockNodeAddress(system, fd, address) || address.id > 255 || address.lun > 255) {
      system.close(fd);
      continue;
    }
    const auto target = static_cast<std::uint8_t>(address.id);
    const auto lun = static_cast<std::uint8_t>(address.lun);
    SgAdapter& adapter = adapterFor(address.host, address.channel);
    if (adapter.Has(target, lun)) {
      // The block node names the drive, and its queue knows the limit where the generic node
      // did not say.
      adapter.SetBlockPath(target, lun, node, AskMaxTransfer(system, fd, true, node, false));
      // Requests keep going through the generic node, so this second descriptor has done its work.
      system.close(fd);
      continue;
    }
    // No generic node covers this address, so the block node takes the requests itself and is
    // entered as type 5 without asking the device.
    SgDevice device{fd, target, lun, 5};
    device.path = node;
    device.blockPath = node;
    device.maxTransfer = AskMaxTransfer(system, fd, true, node, false);
    foundOptical = true;
    adapter.Add(device);
  }
  // Denied nodes are reported only when no optical drive turned up. A refused generic node does
  // not matter if its block node could be opened.
  if (!foundOptical) {
    for (const auto& node : denied) {
      const std::string group = system.groupOf ? system.groupOf(node) : std::string();
      std::fprintf(stderr, "dwbridge: %s\n", PermissionMessage(node, group).c_str());
    }
  }
  std::vector<std::unique_ptr<Adapter>> adapters;
  for (auto& [host, adapter] : byHost) {
    if (adapter->Empty()) continue;
    // Last, the generic node's reserved buffer where nothing else told the limit.
    adapter->FillMissingLimits(
        [&system](int fd) { return AskMaxTransfer(system, fd, false, "", true); });
    adapters.push_back(std::move(adapter));
  }
  return adapters;
}

}  // namespace dwbridge
