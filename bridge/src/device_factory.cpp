// The device factory seam.
#include "device_factory.h"

#include <mutex>
#include <stdexcept>

// Weak until the emulator library defines it, so the bridge builds and runs its tests with
// their own devices while the emulator grows; without it no emulated device is offered.
namespace dwemu {
__attribute__((weak)) std::shared_ptr<Device> OpenDevice(const DeviceSpec& spec);
}

namespace dwbridge {
namespace {

std::mutex g_mutex;
DeviceFactory g_factory;

}  // namespace

void UseDeviceFactory(DeviceFactory factory) {
  std::lock_guard lock(g_mutex);
  g_factory = std::move(factory);
}

std::shared_ptr<dwemu::Device> MakeDevice(const dwemu::DeviceSpec& spec) {
  DeviceFactory factory;
  {
    std::lock_guard lock(g_mutex);
    factory = g_factory;
  }
  if (!factory && &dwemu::OpenDevice == nullptr) {
    throw std::runtime_error("this build has no emulated devices");
  }
  auto device = factory ? factory(spec) : dwemu::OpenDevice(spec);
  if (!device) throw std::runtime_error("no device was made");
  return device;
}

}  // namespace dwbridge
