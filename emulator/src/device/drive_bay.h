// The part of an emulated drive that is the same whatever its command set: the drive folder,
// the medium in the tray, removal prevention, and the management calls over them. Each drive
// class says how it keeps its state file and what a medium change clears.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "device/drive_state.h"
#include "device/managed_drive.h"
#include "dwemu/device.h"
#include "dwemu/medium.h"

namespace dwemu::detail {

class DriveBay : public ManagedDrive {
 public:
  bool InsertMedium(const std::string& dir, std::string* error) override;
  bool RemoveMedium(std::string* error) override;
  bool OpenTray(bool force, std::string* error) override;
  bool CloseTray(std::string* error) override;
  bool InUse() override;
  bool TrayOpen() override;
  bool RemovalPrevented() override;
  std::string MediumFolder() override;
  std::string FolderProblem() const override { return folder_.Problem(); }

 protected:
  DriveBay(const DeviceSpec& spec, std::string canonicalDir);

  // Called with mutex_ held.
  virtual void LoadDriveState() = 0;
  virtual bool SaveDriveState(std::string* error) = 0;
  virtual bool AttachMedium(const std::string& dir, std::string* error) = 0;
  // A new disc in a closed tray.
  virtual void MediumChanged() = 0;
  // What a recording in progress leaves when the disc goes.
  virtual void DropRecordingState() = 0;
  // The disc left the drive (the tray opened or the medium was taken out).
  virtual void MediumGone() {}

  std::mutex mutex_;
  DeviceSpec spec_;
  std::string canonicalDir_;
  DriveFolder folder_;
  bool inUse_ = false;

  std::unique_ptr<Medium> medium_;
  std::string mediumDir_;
  bool trayOpen_ = false;
  bool preventRemoval_ = false;
};

}  // namespace dwemu::detail
