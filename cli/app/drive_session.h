// The recorder a command works with: the emulated one of --virtual DIR or the configured
// devices, found by the scan and chosen by --drive (default the first found, as the GUI's
// automatic selection does). The drive layer is closed again when the session ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "dwdrive.h"

namespace dwemu {
class Device;
}

namespace dwcli {

// True when DIR is the folder of an emulated drive (it has the drive's state file); only
// `virtual create` makes one.
bool HoldsEmulatedDrive(const std::string& dir);
// Why DIR cannot serve as the emulated drive of --virtual (no drive there, its state file
// damaged, the medium it names missing); empty when it can. Such a folder is reported, never
// set up afresh with a blank disc.
std::string EmulatedDriveProblem(const std::string& dir);

class DriveSession {
 public:
  DriveSession() = default;
  ~DriveSession();
  DriveSession(const DriveSession&) = delete;
  DriveSession& operator=(const DriveSession&) = delete;

  // Initialises the drive layer and scans for recorders. 0, or a drive result code with the
  // system's message in *message.
  std::uint32_t Scan(const GlobalOptions& global, std::string* message);
  // Scan, then select the chosen recorder.
  std::uint32_t Open(const GlobalOptions& global, std::string* message);

  const std::vector<_cdrDriveEntry_t>& Recorders() const { return recorders_; }
  const DriveAddress& Selected() const { return selected_; }

  // A terminal user cannot push a tray in: every command that reads or writes a disc first
  // closes an open tray, as "eject -t" would.
  void CloseTray();

  // The live emulated device of the selected recorder, or nullptr for a real drive.
  std::shared_ptr<dwemu::Device> EmulatedDevice() const;

 private:
  std::uint32_t Select(std::uint32_t driveId, std::string* message);

  bool initialised_ = false;
  std::vector<_cdrDriveEntry_t> recorders_;
  DriveAddress selected_;
};

// The front end's own line where the drive's answer alone misleads ("No CD inserted", "Drive not
// ready"): an emulated drive held by another process, one whose folder is damaged, one that
// holds no disc. Empty for a real drive, or when nothing of that kind is wrong.
std::string DriveStateNote(const DriveSession& drive);
// Prints the note as "dwcli: ..." when there is one.
void ShowDriveStateNote(const DriveSession& drive);

// Configures the bridge for --virtual DIR (nothing when it was not given).
void UseVirtualRecorderIfAsked(const GlobalOptions& global);

// "Kestrova KXR7100 : Host 0, Target 4, LUN 0", the Select CD-R line of a recorder; an MMC
// drive shows its own name: "DWRIGHT DW-R4852 CD-RW (/dev/sr0) : Host 9, Target 0, LUN 0".
std::string SelectLine(const _cdrDriveEntry_t& entry);

}  // namespace dwcli

namespace dwcli {
struct Context;
// Opens the recorder, closes its tray and checks that it is ready. 0, or exit status 1 after
// the system's message (no recorder, drive not ready, no CD inserted).
int PrepareDrive(Context& context, DriveSession& drive, bool needReady = true);
}  // namespace dwcli
