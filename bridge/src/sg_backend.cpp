// The Linux SCSI generic backend.
#include "sg_backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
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

std::mutex g_systemMutex;
SgSystem g_system;  // empty: the real one

unsigned NodeNumber(const std::string& path) {
  const auto digits = path.find_last_not_of("0123456789");
  return static_cast<unsigned>(std::strtoul(path.c_str() + digits + 1, nullptr, 10));
}

struct SgDevice {
  int fd = -1;
  std::uint8_t target = 0;
  std::uint8_t lun = 0;
  std::uint8_t type = 0;
};

class SgAdapter : public Adapter {
 public:
  SgAdapter(SgSystem system, int host, int channel)
      : system_(std::move(system)), host_(host), channel_(channel) {}
  ~SgAdapter() override {
    for (const auto& device : devices_) system_.close(device.fd);
  }

  void Add(const SgDevice& device) { devices_.push_back(device); }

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

  std::uint8_t Execute(SRB_ExecSCSICmd& srb, const PreparedRequest& request) override {
    const SgDevice* device = Find(srb.SRB_Target, srb.SRB_Lun);
    if (device == nullptr) {
      srb.SRB_HaStat = HASTAT_SEL_TO;
      srb.SRB_BufLen = 0;
      return SS_NO_DEVICE;
    }
    std::uint8_t sense[SRB_SENSE_AREA] = {};
    sg_io_hdr_t header;
    PrepareSgRequest(srb, request, sense, header);
    if (system_.ioctl(device->fd, SG_IO, &header) < 0) {
      srb.SRB_HaStat = HASTAT_BUS_FREE;
      srb.SRB_BufLen = 0;
      return (errno == ENODEV || errno == ENXIO) ? SS_NO_DEVICE : SS_ERR;
    }
    return ApplySgResult(header, sense, srb);
  }

  std::uint8_t Reset(SRB_BusDeviceReset& srb) override {
    const SgDevice* device = Find(srb.SRB_Target, srb.SRB_Lun);
    if (device == nullptr) return SS_NO_DEVICE;
    int what = SG_SCSI_RESET_DEVICE;
    const bool ok = system_.ioctl(device->fd, SG_SCSI_RESET, &what) == 0;
    srb.SRB_HaStat = ok ? HASTAT_OK : HASTAT_BUS_FREE;
    srb.SRB_TargStat = STATUS_GOOD;
    return ok ? SS_COMP : SS_ERR;
  }

 private:
  const SgDevice* Find(std::uint8_t target, std::uint8_t lun) const {
    for (const auto& device : devices_) {
      if (device.target == target && device.lun == lun) return &device;
    }
    return nullptr;
  }

  SgSystem system_;
  int host_;
  int channel_;
  std::vector<SgDevice> devices_;
};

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
  if (driver == kDriverOk || driver == kDriverSense) return HASTAT_OK;
  if (driver == kDriverTimeout) return HASTAT_COMMAND_TIMEOUT;
  return HASTAT_BUS_FREE;
}

}  // namespace

SgSystem RealSgSystem() {
  SgSystem system;
  system.listNodes = [] {
    std::vector<std::string> nodes;
    if (DIR* dir = opendir("/dev")) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 2 && name.compare(0, 2, "sg") == 0 &&
            name.find_first_not_of("0123456789", 2) == std::string::npos) {
          nodes.push_back("/dev/" + name);
        }
      }
      closedir(dir);
    }
    return nodes;
  };
  system.open = [](const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      // Non-blocking only for the open itself: SG_IO then waits for the device.
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
  };
  system.ioctl = [](int fd, unsigned long request, void* argument) {
    return ::ioctl(fd, request, argument);
  };
  system.close = [](int fd) { ::close(fd); };
  return system;
}

void UseSgSystem(SgSystem system) {
  std::lock_guard lock(g_systemMutex);
  g_system = std::move(system);
}

SgSystem CurrentSgSystem() {
  std::lock_guard lock(g_systemMutex);
  if (!g_system.listNodes) return RealSgSystem();
  return g_system;
}

void PrepareSgRequest(const SRB_ExecSCSICmd& srb, const PreparedRequest& request,
                      std::uint8_t* senseBuffer, sg_io_hdr_t& header) {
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
  header.cmd_len = request.cdbLength;
  header.cmdp = const_cast<unsigned char*>(srb.CDBByte);
  if (request.direction != dwemu::Direction::None) {
    header.dxferp = SrbGetBuffer(&srb);
    header.dxfer_len = srb.SRB_BufLen;
  }
  header.mx_sb_len = static_cast<unsigned char>(SRB_SENSE_AREA);
  header.sbp = senseBuffer;
  header.timeout = kSgTimeoutMs;
}

std::uint8_t ApplySgResult(const sg_io_hdr_t& header, const std::uint8_t* senseBuffer,
                           SRB_ExecSCSICmd& srb) {
  srb.SRB_HaStat = HostAdapterStatus(header);
  srb.SRB_TargStat = header.status & 0xFE;
  const int residual = std::clamp<int>(header.resid, 0, static_cast<int>(header.dxfer_len));
  srb.SRB_BufLen = header.dxfer_len - static_cast<unsigned>(residual);
  const std::size_t room = std::min<std::size_t>(srb.SRB_SenseLen, SRB_SENSE_AREA);
  const std::size_t count = std::min<std::size_t>(room, header.sb_len_wr);
  if (count > 0) {
    std::memcpy(srb.SenseArea, senseBuffer, count);
    std::memset(srb.SenseArea + count, 0, room - count);
  }
  if (header.host_status == kDidAbort) return SS_ABORTED;
  return (srb.SRB_HaStat == HASTAT_OK && srb.SRB_TargStat == STATUS_GOOD) ? SS_COMP : SS_ERR;
}

std::vector<std::unique_ptr<Adapter>> EnumerateSgAdapters(const SgSystem& system) {
  std::vector<std::string> nodes = system.listNodes();
  std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
    return NodeNumber(a) < NodeNumber(b);
  });
  std::map<std::pair<int, int>, std::unique_ptr<SgAdapter>> byHost;
  for (const auto& node : nodes) {
    const int fd = system.open(node);
    if (fd < 0) continue;  // no permission, or gone: not offered
    sg_scsi_id id{};
    if (system.ioctl(fd, SG_GET_SCSI_ID, &id) < 0 || id.scsi_id < 0 || id.scsi_id > 255 ||
        id.lun < 0 || id.lun > 255) {
      system.close(fd);
      continue;
    }
    auto& adapter = byHost[{id.host_no, id.channel}];
    if (!adapter) adapter = std::make_unique<SgAdapter>(system, id.host_no, id.channel);
    adapter->Add({fd, static_cast<std::uint8_t>(id.scsi_id), static_cast<std::uint8_t>(id.lun),
                  static_cast<std::uint8_t>(id.scsi_type)});
  }
  std::vector<std::unique_ptr<Adapter>> adapters;
  for (auto& [host, adapter] : byHost) adapters.push_back(std::move(adapter));
  return adapters;
}

}  // namespace dwbridge
