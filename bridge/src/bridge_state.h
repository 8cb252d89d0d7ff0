// The bridge's one state per process: its adapters (real first, then virtual), their worker
// threads, the trace and the registrations, built from the configuration on first use.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "adapter_worker.h"
#include "devices_file.h"
#include "registration.h"

namespace dwbridge {

class VirtualAdapter;

class BridgeState {
 public:
  static BridgeState& Instance();
  ~BridgeState();

  // Every member below is used with the lock held, taken with Lock().
  std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }

  // Configures from the environment and files unless already configured.
  void EnsureConfigured();
  // Drops every adapter with its registrations.
  void Drop();
  // Configures from config at once and keeps it for later configurations until Forget.
  void UseExplicit(const DevicesConfig& config);
  // Drops everything and forgets an explicit configuration.
  void Forget();

  int AdapterCount() const { return static_cast<int>(workers_.size()); }
  AdapterWorker* Worker(int adapter);
  VirtualAdapter* Virtual(int adapter);
  // Appends empty virtual adapters until `adapter` exists.
  VirtualAdapter* VirtualCreatingUpTo(int adapter);
  Trace* TraceFile() { return trace_.get(); }

 private:
  BridgeState() = default;
  DevicesConfig ConfigurationFromEnvironment() const;
  void Configure(const DevicesConfig& config);
  void AddWorker(std::unique_ptr<Adapter> adapter);

  std::mutex mutex_;
  bool configured_ = false;
  std::optional<DevicesConfig> explicit_;
  std::shared_ptr<Trace> trace_;
  std::vector<std::unique_ptr<AdapterWorker>> workers_;
  Registrations registrations_;
};

// Adapters beyond this cannot be counted in the low byte of GetASPI32SupportInfo.
inline constexpr int kMaxAdapters = 255;

}  // namespace dwbridge
