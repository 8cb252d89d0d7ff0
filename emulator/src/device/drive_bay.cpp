// Management calls shared by every emulated drive (see drive_bay.h).
#include "device/drive_bay.h"

#include <utility>

namespace dwemu::detail {

namespace {
// Carries out the management calls on tray and medium that the drive models share. A call that
// changes something takes mutex_, refuses while another process holds the drive, updates the
// fields, tells the derived class through its hooks and saves the state last, so the saved record
// shows the finished change.
constexpr const char* kInUse = "the drive is in use by another process";
}  // namespace

DriveBay::DriveBay(const DeviceSpec& spec, std::string canonicalDir)
    : spec_(spec), canonicalDir_(std::move(canonicalDir)), folder_(spec.mediumDir) {}

bool DriveBay::InsertMedium(const std::string& dir, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (inUse_ && !folder_.TryLock()) {
    if (error) *error = kInUse;
    return false;
  }
  // Having just gained the lock, the drive takes over the saved state before changing it. This
  // also clears inUse_, without which the save at the end would be refused.
  if (inUse_) LoadDriveState();
  if (!AttachMedium(dir, error)) return false;
  trayOpen_ = false;
  MediumChanged();
  return SaveDriveState(error);
}

bool DriveBay::RemoveMedium(std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (inUse_) {
    if (error) *error = kInUse;
    return false;
  }
  // Must come before the reset, because the derived drive ends a running simulation through
  // medium_.
  DropRecordingState();
  medium_.reset();
  mediumDir_.clear();
  trayOpen_ = true;
  MediumGone();
  return SaveDriveState(error);
}

bool DriveBay::OpenTray(bool force, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (inUse_) {
    if (error) *error = kInUse;
    return false;
  }
  if (preventRemoval_ && !force) {
    if (error) *error = "medium removal is prevented";
    return false;
  }
  DropRecordingState();
  trayOpen_ = true;
  MediumGone();
  return SaveDriveState(error);
}

bool DriveBay::CloseTray(std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (inUse_) {
    if (error) *error = kInUse;
    return false;
  }
  if (trayOpen_) {
    trayOpen_ = false;
    MediumChanged();
  }
  return SaveDriveState(error);
}

bool DriveBay::InUse() {
  std::lock_guard<std::mutex> lock(mutex_);
  return inUse_;
}

bool DriveBay::TrayOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return trayOpen_;
}

bool DriveBay::RemovalPrevented() {
  std::lock_guard<std::mutex> lock(mutex_);
  return preventRemoval_;
}

std::string DriveBay::MediumFolder() {
  std::lock_guard<std::mutex> lock(mutex_);
  return medium_ ? mediumDir_ : std::string();
}

}  // namespace dwemu::detail
