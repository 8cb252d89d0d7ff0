// The device factory seam.
#include "device_factory.h"

#include <mutex>
#include <stdexcept>

namespace dwbridge {
namespace {

// Keeps an optional replacement for dwemu::OpenDevice. UseDeviceFactory stores it and MakeDevice
// takes a copy, both under g_mutex.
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
    // Copying under the lock lets the factory run unlocked, so it may itself call UseDeviceFactory
    // without deadlock.
    std::lock_guard lock(g_mutex);
    factory = g_factory;
  }
  auto device = factory ? factory(spec) : dwemu::OpenDevice(spec);
  if (!device) throw std::runtime_error("no device was made");
  return device;
}

}  // namespace dwbridge
