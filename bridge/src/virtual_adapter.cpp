// The virtual host adapter.
#include "virtual_adapter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace dwbridge {
namespace {

// Takes plain ints so that negative addresses are rejected as well; valid targets and LUNs run
// from 0 to 7.
bool InRange(int target, int lun) {
  return target >= 0 && target < kMaxTargets && lun >= 0 && lun < kMaxLuns;
}

}  // namespace

VirtualAdapter::VirtualAdapter(std::string identifier) : identifier_(std::move(identifier)) {}

std::optional<std::uint8_t> VirtualAdapter::DeviceType(std::uint8_t target,
                                                       std::uint8_t lun) const {
  auto device = At(target, lun);
  if (!device) return std::nullopt;
  return device->PeripheralType();
}

// The slot is target * 8 + LUN, so 4:0 lands in slot 32. Both numbers must already be in range,
// and a null device empties the position.
void VirtualAdapter::Place(int target, int lun, std::shared_ptr<dwemu::Device> device) {
  std::lock_guard lock(mutex_);
  devices_[static_cast<std::size_t>(target * kMaxLuns + lun)] = std::move(device);
}

// An address out of range looks the same as an empty position. The returned pointer shares
// ownership, so a device stays alive for its user even if Place replaces it meanwhile.
std::shared_ptr<dwemu::Device> VirtualAdapter::At(int target, int lun) const {
  if (!InRange(target, lun)) return nullptr;
  std::lock_guard lock(mutex_);
  return devices_[static_cast<std::size_t>(target * kMaxLuns + lun)];
}

std::uint8_t ApplyDeviceResult(SRB_ExecSCSICmd& srb, const dwemu::ScsiResult& result,
                               std::size_t dataLength) {
  srb.SRB_HaStat = HASTAT_OK;
  srb.SRB_TargStat = result.targetStatus;
  // A device that reports 2048 bytes for a 512-byte buffer is recorded as 512.
  srb.SRB_BufLen = static_cast<std::uint32_t>(std::min(result.transferred, dataLength));
  if (result.targetStatus == STATUS_CHKCOND) {
    // With SRB_SenseLen 14, 18 sense bytes are cut to 14, while 8 are copied and the remaining 6
    // zeroed, so no stale sense survives within the caller's length.
    const std::size_t room = std::min<std::size_t>(srb.SRB_SenseLen, SRB_SENSE_AREA);
    const std::size_t count = std::min(room, result.sense.size());
    if (count != 0) std::memcpy(srb.SenseArea, result.sense.data(), count);
    std::memset(srb.SenseArea + count, 0, room - count);
  }
  return result.targetStatus == STATUS_GOOD ? SS_COMP : SS_ERR;
}

std::uint8_t VirtualAdapter::Execute(SRB_ExecSCSICmd& srb, const PreparedRequest& request) {
  // The mutex is held only inside At, so a slow command does not block Place or other lookups.
  auto device = At(srb.SRB_Target, srb.SRB_Lun);
  if (!device) {  // removed after the request was queued
    srb.SRB_HaStat = HASTAT_SEL_TO;
    srb.SRB_BufLen = 0;
    return SS_NO_DEVICE;
  }
  dwemu::ScsiCommand command;
  command.cdb = srb.CDBByte;
  command.cdbLength = request.cdbLength;
  command.direction = request.direction;
  // Without a data phase the command keeps its default data fields; its dataLength later caps the
  // transfer count.
  if (request.direction != dwemu::Direction::None) {
    command.data = static_cast<std::uint8_t*>(SrbGetBuffer(&srb));
    command.dataLength = srb.SRB_BufLen;
  }
  try {
    return ApplyDeviceResult(srb, device->Execute(command), command.dataLength);
  } catch (const std::exception& error) {
    // A device that throws has failed like a target that drops off the bus.
    std::fprintf(stderr, "dwbridge: virtual device %u:%u failed: %s\n", srb.SRB_Target, srb.SRB_Lun,
                 error.what());
  } catch (...) {
    std::fprintf(stderr, "dwbridge: virtual device %u:%u failed\n", srb.SRB_Target, srb.SRB_Lun);
  }
  // Both catch branches end here, so an exception never leaves Execute and the block reports no
  // data moved.
  srb.SRB_HaStat = HASTAT_BUS_FREE;
  srb.SRB_BufLen = 0;
  return SS_ERR;
}

// The device itself is not called; the status only tells whether the position is occupied.
std::uint8_t VirtualAdapter::Reset(SRB_BusDeviceReset& srb) {
  srb.SRB_HaStat = HASTAT_OK;
  srb.SRB_TargStat = STATUS_GOOD;
  return At(srb.SRB_Target, srb.SRB_Lun) ? SS_COMP : SS_NO_DEVICE;
}

}  // namespace dwbridge
