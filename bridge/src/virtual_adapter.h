// The virtual host adapter: hands raw requests to emulated (or scripted) devices placed at
// target:LUN positions.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "adapter.h"

namespace dwbridge {

inline constexpr int kMaxTargets = 8;
inline constexpr int kMaxLuns = 8;

class VirtualAdapter : public Adapter {
 public:
  explicit VirtualAdapter(std::string identifier);

  std::string Identifier() const override { return identifier_; }
  bool IsVirtual() const override { return true; }
  std::optional<std::uint8_t> DeviceType(std::uint8_t target, std::uint8_t lun) const override;
  std::uint8_t Execute(SRB_ExecSCSICmd& srb, const PreparedRequest& request) override;
  std::uint8_t Reset(SRB_BusDeviceReset& srb) override;

  void Place(int target, int lun, std::shared_ptr<dwemu::Device> device);
  std::shared_ptr<dwemu::Device> At(int target, int lun) const;

 private:
  std::string identifier_;
  // Devices are placed by the configuring thread and used by the worker thread.
  mutable std::mutex mutex_;
  std::array<std::shared_ptr<dwemu::Device>, kMaxTargets * kMaxLuns> devices_{};
};

// Moves a device's answer into the request block: target status, bytes transferred (never more
// than the buffer holds) and, for CHECK CONDITION, at most the sense allocation length of sense
// data. Returns the final status.
std::uint8_t ApplyDeviceResult(SRB_ExecSCSICmd& srb, const dwemu::ScsiResult& result,
                               std::size_t dataLength);

}  // namespace dwbridge
