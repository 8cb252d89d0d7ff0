// What the management API (dwemu/media.h) needs of an emulated drive, whatever its command set:
// the medium in it, the tray, faults and the drive folder it lives in.
#pragma once

#include <string>

#include "dwemu/device.h"
#include "dwemu/faults.h"
#include "dwemu/medium.h"

namespace dwemu::detail {

class ManagedDrive : public Device {
 public:
  virtual bool InsertMedium(const std::string& dir, std::string* error) = 0;
  virtual bool RemoveMedium(std::string* error) = 0;
  virtual bool OpenTray(bool force, std::string* error) = 0;
  virtual bool CloseTray(std::string* error) = 0;
  virtual bool AddFault(const Fault& fault, std::string* error) = 0;
  virtual void ClearFaults() = 0;
  virtual bool InUse() = 0;
  virtual bool TrayOpen() = 0;
  virtual bool RemovalPrevented() = 0;
  virtual std::string MediumFolder() = 0;
  // What is wrong with the drive folder's state (see DriveFolder::Problem); empty when nothing.
  virtual std::string FolderProblem() const = 0;
  virtual bool CurrentInfo(MediumInfo* info) = 0;
};

}  // namespace dwemu::detail
