// What a drive remembers between processes: which medium is in it, whether the tray is open and
// whether removal is prevented, kept in "drive.txt" of the drive folder; and the lock that gives
// one process at a time the use of the drive ("drive.lock", held with flock).
#pragma once

#include <memory>
#include <string>

#include "dwemu/file_layer.h"

namespace dwemu::detail {

struct DriveStateRecord {
  std::string medium;  // folder of the medium in the drive, relative to the drive folder or
                       // absolute; empty: none
  bool trayOpen = false;
  bool preventRemoval = false;
  // The process that prevented removal ("holder=" in the file, 0: not known). A process killed
  // without allowing removal again leaves the prevent state; the next process that loads the
  // state clears it once that process is gone, as a drive's reset would.
  long holder = 0;
  std::string model;  // "mmc" for the MMC writer; empty: model 1 (folders made before models)
};

class DriveFolder {
 public:
  explicit DriveFolder(std::string dir);
  ~DriveFolder();
  DriveFolder(const DriveFolder&) = delete;
  DriveFolder& operator=(const DriveFolder&) = delete;

  const std::string& Dir() const { return dir_; }
  // Tries to take the drive for this process; true when held (also when already held).
  bool TryLock();
  bool Locked() const { return lock_ != nullptr; }
  void Unlock();

  bool HasState() const;
  // The model a drive folder was made for ("mmc" or empty), read from its state file.
  std::string Model() const;
  bool Load(DriveStateRecord* state) const;
  bool Save(const DriveStateRecord& state, std::string* error) const;
  // What is wrong with the state file or the medium it names; empty when nothing is.
  std::string Problem() const;

  // The medium folder named by a state record, as a path usable from here.
  std::string ResolveMedium(const std::string& medium) const;
  // The form kept in the state file: relative when inside the drive folder.
  std::string StoreMedium(const std::string& path) const;

 private:
  std::string dir_;
  std::unique_ptr<FileHandle> lock_;
};

}  // namespace dwemu::detail
