// Managing virtual media and emulated drives: for tests, the command-line front end and the
// GUI's virtual-recorder dialog.
//
// A drive folder (DeviceSpec::mediumDir) holds the drive's state ("drive.txt": the medium in
// it, tray open or closed, removal prevented), its lock ("drive.lock") and, for a fresh
// recorder, its first medium (the subfolder "disc", a blank 74-minute CD-R). A medium folder
// (see dwemu/medium.h) can lie anywhere; the state file names it relative to the drive folder
// when it lies inside it.
//
// The functions taking a Device act on the live device (the very one the bridge hands to the
// suite); the ones taking a drive folder open the device for the call and fail when another
// process holds the drive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dwemu/device.h"
#include "dwemu/export.h"
#include "dwemu/faults.h"
#include "dwemu/medium.h"

namespace dwemu {

enum class BlankDisc {
  Min63,  // 283500 blocks
  Min74,  // 333000 blocks
  Min80,  // 360000 blocks
  Mm80,   // 80 mm disc of 24 minutes: 108000 blocks
};

DWEMU_API std::uint32_t BlankCapacity(BlankDisc disc);
// Makes a blank CD-R in dir (an existing medium there is replaced).
DWEMU_API bool CreateBlankMedium(const std::string& dir, BlankDisc disc,
                                 std::string* error = nullptr);
DWEMU_API bool CreateBlankMedium(const std::string& dir, std::uint32_t capacityBlocks,
                                 std::string* error = nullptr);

// A blank CD-R, or with rewritable a blank CD-RW, of capacityBlocks.
DWEMU_API bool CreateBlankMedium(const std::string& dir, std::uint32_t capacityBlocks,
                                 bool rewritable, std::string* error = nullptr);

// The command set of an emulated recorder. A drive folder remembers the model it was made for
// ("model=mmc" in drive.txt; folders without it are model 1), so a later opening as a plain
// recorder gets the same model.
enum class DriveModel { Model1, Mmc };
// Sets up a drive folder of that model (a fresh one gets a blank 74-minute CD-R).
DWEMU_API bool CreateDriveFolder(const std::string& driveDir, DriveModel model,
                                 std::string* error = nullptr);
DWEMU_API DriveModel DriveFolderModel(const std::string& driveDir);
// Why a drive folder that holds a state file cannot serve (its state file damaged, the medium
// it names missing); empty when it can. Such a folder is reported, never set up afresh.
DWEMU_API std::string DriveFolderProblem(const std::string& driveDir);

// Presses an audio CD of one session: track i has lengths[i] blocks; track 1 starts at block 0
// after the 150-block pre-gap, the others follow without gaps. samples(track, index, out) gives
// the 2352 bytes of block `index` of a track (index 0 = the track's first block); without it
// every block is silence.
using AudioSource = std::function<void(int track, std::uint32_t index, std::uint8_t* out)>;
DWEMU_API bool CreatePressedAudioMedium(const std::string& dir,
                                        const std::vector<std::uint32_t>& lengths,
                                        const AudioSource& samples = nullptr,
                                        std::string* error = nullptr);

// The medium kept in dir, as plain data; false when dir holds none.
DWEMU_API bool InspectMedium(const std::string& dir, MediumInfo* info,
                             std::uint64_t* writtenBlocks = nullptr, std::string* error = nullptr);
// A readable report of a medium (kind, capacity, sessions, tracks, PMA, written blocks).
DWEMU_API std::string DescribeMedium(const MediumInfo& info, std::uint64_t writtenBlocks);

struct DriveStatus {
  bool emulated = false;  // false when the device is not an emulated drive
  bool inUse = false;     // another process holds the drive
  bool trayOpen = false;
  bool removalPrevented = false;
  bool hasMedium = false;
  std::string mediumDir;
  // The drive folder read-only, its state file damaged or the medium it names missing: the drive
  // then holds no disc or seems in use, and this says why. Empty when nothing is wrong.
  std::string problem;
};

// ---- the live device ----
DWEMU_API DriveStatus GetDriveStatus(Device& device);
// Puts the medium of dir into the drive and closes the tray (the drive reports the change).
DWEMU_API bool InsertMedium(Device& device, const std::string& mediumDir,
                            std::string* error = nullptr);
// Takes the medium out and leaves the tray open and empty.
DWEMU_API bool RemoveMedium(Device& device, std::string* error = nullptr);
// Opens the tray (the medium stays on it); force ignores a prevented removal.
DWEMU_API bool EjectMedium(Device& device, bool force = false, std::string* error = nullptr);
// Closes the tray with whatever lies on it.
DWEMU_API bool LoadMedium(Device& device, std::string* error = nullptr);
// Adds a fault in the syntax of dwemu/faults.h.
DWEMU_API bool InjectFault(Device& device, const std::string& fault, std::string* error = nullptr);
DWEMU_API void ClearFaults(Device& device);
// Another medium appears (tray closed, unit attention) after n TEST UNIT READY commands, or
// after ms milliseconds of host time when afterTestUnitReady is 0.
DWEMU_API bool ScheduleMediumSwap(Device& device, const std::string& mediumDir,
                                  std::uint32_t afterTestUnitReady, std::uint32_t afterMs = 0,
                                  std::string* error = nullptr);
// Audio reads start pattern[i] bytes late (negative: early), one value per read in turn.
DWEMU_API bool SetReadJitter(Device& device, const std::vector<int>& pattern,
                             std::string* error = nullptr);

// ---- a drive folder, from outside a running device ----
DWEMU_API bool InsertMediumInto(const std::string& driveDir, const std::string& mediumDir,
                                std::string* error = nullptr);
DWEMU_API bool EjectFrom(const std::string& driveDir, std::string* error = nullptr);
DWEMU_API bool LoadInto(const std::string& driveDir, std::string* error = nullptr);
DWEMU_API bool GetDriveStatus(const std::string& driveDir, DriveStatus* status,
                              std::string* error = nullptr);

}  // namespace dwemu
