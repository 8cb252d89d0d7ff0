// The in-process C++ API of dwbridge/hosting.h.
#include "dwbridge/hosting.h"

#include <stdexcept>

#include "bridge_state.h"
#include "devices_file.h"
#include "virtual_adapter.h"

namespace dwbridge {

// Lets a host program replace, inspect and extend the bridge's configuration in process. Each
// function takes the state's lock for its whole access to the shared BridgeState. Those that look
// at adapters call EnsureConfigured first, so that a query or an attachment works on a configured
// bridge.
void Reconfigure() {
  BridgeState& state = BridgeState::Instance();
  auto lock = state.Lock();
  state.Forget();
}

void UseConfiguration(const std::string& devicesFileText) {
  DevicesConfig config = ParseDevicesFile(devicesFileText, "");  // throws before any change
  BridgeState& state = BridgeState::Instance();
  auto lock = state.Lock();
  state.UseExplicit(config);
}

void UseSingleVirtualRecorder(const std::string& mediumDir) {
  DevicesConfig config = SingleRecorderConfig(mediumDir);
  // Overrides the default of true, so this configuration asks for the virtual recorder alone.
  config.realDevices = false;
  BridgeState& state = BridgeState::Instance();
  auto lock = state.Lock();
  state.UseExplicit(config);
}

std::shared_ptr<dwemu::Device> DeviceAt(int adapter, int target, int lun) {
  BridgeState& state = BridgeState::Instance();
  auto lock = state.Lock();
  state.EnsureConfigured();
  VirtualAdapter* host = state.Virtual(adapter);
  // The shared pointer keeps the device alive for the caller after the lock is released, even if
  // the adapter is dropped.
  return host != nullptr ? host->At(target, lun) : nullptr;
}

void AttachDevice(int adapter, int target, int lun, std::shared_ptr<dwemu::Device> device) {
  if (target < 0 || target >= kMaxTargets || lun < 0 || lun >= kMaxLuns) {
    throw std::invalid_argument("AttachDevice: target and LUN are 0 to 7");
  }
  BridgeState& state = BridgeState::Instance();
  auto lock = state.Lock();
  state.EnsureConfigured();
  if (adapter < 0 || adapter >= kMaxAdapters) {
    throw std::invalid_argument("AttachDevice: no such adapter number");
  }
  // An existing adapter must be virtual, while a number past the end is allowed: with two
  // adapters, attaching at 3 creates 2 and 3.
  if (adapter < state.AdapterCount() && state.Virtual(adapter) == nullptr) {
    throw std::invalid_argument("AttachDevice: adapter " + std::to_string(adapter) +
                                " is a real SCSI host");
  }
  state.VirtualCreatingUpTo(adapter)->Place(target, lun, std::move(device));
}

int AdapterCount() {
  BridgeState& state = BridgeState::Instance();
  auto lock = state.Lock();
  state.EnsureConfigured();
  return state.AdapterCount();
}

}  // namespace dwbridge
