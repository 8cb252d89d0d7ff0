// Building and dropping the bridge's adapters.
#include "bridge_state.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "device_factory.h"
#include "dwbridge/hosting.h"
#include "dwhost/profile.h"
#include "sg_backend.h"
#include "virtual_adapter.h"

namespace dwbridge {
namespace {

// Builds the list of adapter workers from a configuration and tears it down again.
// EnsureConfigured picks the explicit configuration or one found through the environment and
// files, and Configure drops the old state, adds real adapters, then virtual ones, and finally
// registers the CD devices. An adapter's number is its index in workers_, so the order of adding
// decides the addresses callers use. The entry points take the state lock before they call in
// here.
std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Tests by opening for reading, so a file that exists but cannot be read counts as absent.
bool FileExists(const std::string& path) {
  std::ifstream file(path);
  return file.good();
}

std::string Folder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads a devices file; a file that cannot be read or parsed offers no virtual adapter and
// says why on standard error (the caller then finds no adapters, not a surprise device).
DevicesConfig ReadDevicesFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "dwbridge: cannot read the devices file %s\n", path.c_str());
    return {};
  }
  std::ostringstream text;
  text << file.rdbuf();
  try {
    return ParseDevicesFile(text.str(), Folder(path));
  } catch (const DevicesFileError& error) {
    std::fprintf(stderr, "dwbridge: %s: %s\n", path.c_str(), error.what());
    return {};
  }
}

}  // namespace

BridgeState& BridgeState::Instance() {
  static BridgeState state;
  return state;
}

// At process exit only the worker threads are stopped: the host's tables may already be gone,
// and the registrations die with the process anyway.
BridgeState::~BridgeState() { workers_.clear(); }

// The copy is kept so that EnsureConfigured prefers it to the environment until Forget clears it.
void BridgeState::UseExplicit(const DevicesConfig& config) {
  explicit_ = config;
  Configure(config);
}

void BridgeState::Forget() {
  explicit_.reset();
  Drop();
}

DevicesConfig BridgeState::ConfigurationFromEnvironment() const {
  const std::string named = EnvOrEmpty("DWRIGHT_DEVICES");
  // A named file is final: if it cannot be read or parsed, the search does not go on to the user's
  // file or the built-in recorder.
  if (!named.empty()) return ReadDevicesFile(named);
  const std::string own = dwhost::ConfigDirectory() + "/devices.conf";
  if (FileExists(own)) return ReadDevicesFile(own);
  return SingleRecorderConfig(dwhost::DataDirectory() + "/recorder");
}

void BridgeState::EnsureConfigured() {
  if (configured_) return;
  Configure(explicit_ ? *explicit_ : ConfigurationFromEnvironment());
}

void BridgeState::Drop() {
  // Goes first because the registered entries were given raw pointers to adapters that the workers
  // own.
  registrations_.Clear();
  workers_.clear();  // each worker finishes what was queued, then stops
  trace_.reset();
  configured_ = false;
}

void BridgeState::AddWorker(std::unique_ptr<Adapter> adapter) {
  // Taken before the push, so the number the worker traces under equals the index Worker looks up.
  const int number = static_cast<int>(workers_.size());
  workers_.push_back(std::make_unique<AdapterWorker>(number, std::move(adapter), trace_));
}

void BridgeState::Configure(const DevicesConfig& config) {
  Drop();
  configured_ = true;
  // Must be opened before the first AddWorker, since each worker receives the trace when it is
  // constructed.
  trace_ = Trace::Open(EnvOrEmpty("DWRIGHT_SCSI_TRACE"));

  if (config.realDevices && EnvOrEmpty("DWRIGHT_SG") != "off") {
    for (auto& adapter : EnumerateSgAdapters(CurrentSgSystem())) {
      if (AdapterCount() == kMaxAdapters) break;
      AddWorker(std::move(adapter));
    }
  }

  std::vector<CdDevice> cdDevices;
  // Only real adapters exist at this point, so the scan does not meet the virtual devices, which
  // are collected below.
  for (int a = 0; a < AdapterCount(); ++a) {
    Adapter& real = workers_[static_cast<std::size_t>(a)]->Target();
    for (int t = 0; t < kMaxTargets; ++t) {
      for (int l = 0; l < kMaxLuns; ++l) {
        const auto type =
            real.DeviceType(static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(l));
        // The raw pointer stays valid when workers_ grows, because the adapter is a separate heap
        // object. The letter is 0 because a real device has none configured.
        if (type && (*type == 4 || *type == 5)) cdDevices.push_back({a, t, l, 0, &real});
      }
    }
  }

  for (const auto& adapterConfig : config.adapters) {
    if (AdapterCount() == kMaxAdapters) break;
    auto adapter = std::make_unique<VirtualAdapter>(adapterConfig.name);
    // Equals the index AddWorker will assign below, as nothing is added in between.
    const int number = AdapterCount();
    for (const auto& device : adapterConfig.devices) {
      // Caught per device: one that fails to open is left out, while the rest of its adapter is
      // still offered. The adapter is added even if it ends up empty, so later adapters keep their
      // numbers.
      try {
        auto opened = MakeDevice(device.spec);
        // Read before the device is moved into the adapter, after which opened is empty.
        const auto type = opened->PeripheralType();
        adapter->Place(device.target, device.lun, std::move(opened));
        if (type == 4 || type == 5) {
          cdDevices.push_back({number, device.target, device.lun, device.letter, adapter.get()});
        }
      } catch (const std::exception& error) {
        std::fprintf(stderr, "dwbridge: the virtual device at %d:%d:%d is not offered: %s\n",
                     number, device.target, device.lun, error.what());
      }
    }
    AddWorker(std::move(adapter));
  }

  // Letters go out in bus order: adapter, then target, then LUN.
  std::sort(cdDevices.begin(), cdDevices.end(), [](const CdDevice& a, const CdDevice& b) {
    return std::tie(a.adapter, a.target, a.lun) < std::tie(b.adapter, b.target, b.lun);
  });
  registrations_.Register(cdDevices);
}

AdapterWorker* BridgeState::Worker(int adapter) {
  if (adapter < 0 || adapter >= AdapterCount()) return nullptr;
  return workers_[static_cast<std::size_t>(adapter)].get();
}

// The downcast relies on IsVirtual being true only for VirtualAdapter objects.
VirtualAdapter* BridgeState::Virtual(int adapter) {
  AdapterWorker* worker = Worker(adapter);
  if (worker == nullptr || !worker->Target().IsVirtual()) return nullptr;
  return static_cast<VirtualAdapter*>(&worker->Target());
}

// Fills the gap with empty adapters: with one real adapter, asking for 3 creates 1, 2 and 3.
// Asking for 0 then gives nullptr, since that one is real.
VirtualAdapter* BridgeState::VirtualCreatingUpTo(int adapter) {
  if (adapter < 0 || adapter >= kMaxAdapters) return nullptr;
  while (AdapterCount() <= adapter) {
    AddWorker(std::make_unique<VirtualAdapter>(kVirtualAdapterName));
  }
  return Virtual(adapter);
}

}  // namespace dwbridge
