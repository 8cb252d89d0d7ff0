// Finding and selecting the recorder.
#include "app/drive_session.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/command.h"
#include "app/disc_reader.h"
#include "app/texts.h"
#include "dwbridge/hosting.h"
#include "dwemu/media.h"
#include "terminal/console.h"

namespace dwcli {
namespace {

// Brings up the drive layer, finds the recorders, selects one and makes sure it can be used.
// PrepareDrive is the whole path: Open runs Scan, picks a drive by device, by address or as the
// first found, and Select records its address; then come the check for another process, the
// closing of the tray and the readiness check. The recorded address is what later leads to the
// emulated device, so the state notes make sense only after a successful Open. The drive layer
// stays open for the life of the DriveSession.
std::string ProductWord(const char* product) {
  std::string word;
  for (int i = 0; i < 16 && product[i] != ' ' && product[i] != 0; ++i) word += product[i];
  return word;
}

}  // namespace

// With the error code overload, a folder that cannot be looked into gives false instead of an
// exception.
bool HoldsEmulatedDrive(const std::string& dir) {
  std::error_code ec;
  return std::filesystem::exists(dir + "/drive.txt", ec);
}

std::string EmulatedDriveProblem(const std::string& dir) {
  if (!HoldsEmulatedDrive(dir))
    return dir + ": no emulated drive in this folder (make one with: dwcli virtual create " + dir +
           ")";
  return dwemu::DriveFolderProblem(dir);
}

void UseVirtualRecorderIfAsked(const GlobalOptions& global) {
  // The bridge is set up once per process, so a later call with another folder changes nothing. A
  // call without a folder does not use up that one time.
  static bool done = false;
  if (done || global.virtualDir.empty()) return;
  dwbridge::UseSingleVirtualRecorder(global.virtualDir);
  done = true;
}

DriveSession::~DriveSession() {
  if (initialised_) ctrlClose();
}

std::uint32_t DriveSession::Scan(const GlobalOptions& global, std::string* message) {
  UseVirtualRecorderIfAsked(global);
  std::uint32_t result = ctrlInit();
  if (result != 0) {
    *message = text::kAspiMissing;
    return result;
  }
  // Set before the scan goes on, so that the destructor closes the layer even when no recorder is
  // found.
  initialised_ = true;
  char manager[16], adapter[16];
  ctrlHostInq(0, manager, adapter);
  std::vector<_cdrDriveEntry_t> list(56);
  std::uint8_t count = 0;
  result = ctrlGetCdrID(&count, list.data());
  if (result != 0) {
    *message = text::kNoRecorder;
    return result;
  }
  // The list was made with room for 56 entries; only the first count of them were reported.
  list.resize(count);
  recorders_ = list;
  return 0;
}

std::uint32_t DriveSession::Open(const GlobalOptions& global, std::string* message) {
  std::uint32_t result = Scan(global, message);
  // A named device is tried even after the scan found no recorder, as long as the layer came up.
  // *message can then still hold the scan's text although Open returns 0, so callers must go by
  // the result.
  if (!global.driveDevice.empty() && initialised_) {
    // A drive named by its device is used even when it only reads.
    std::uint32_t id = 0;
    if (ctrlFindDrive(global.driveDevice.c_str(), &id) != 0) {
      *message = "no drive at " + global.driveDevice;
      return CDR_NO_DRIVE;
    }
    return Select(id, message);
  }
  if (result != 0) return result;
  const _cdrDriveEntry_t* chosen = &recorders_.front();
  // An address given with --drive must be among the scanned recorders; there is no falling back to
  // the first one.
  if (global.drive) {
    chosen = nullptr;
    for (const _cdrDriveEntry_t& entry : recorders_)
      if (entry.dwDriveId == global.drive->Id()) chosen = &entry;
    if (!chosen) {
      *message = text::kNoRecorder;
      return CDR_NO_DRIVE;
    }
  }
  return Select(chosen->dwDriveId, message);
}

std::uint32_t DriveSession::Select(std::uint32_t driveId, std::string* message) {
  const std::uint32_t result = ctrlSelDrive(driveId, nullptr);
  if (result != 0) {
    *message = text::kNoRecorder;
    return result;
  }
  // The id holds host, target and LUN in its top three bytes: 0x00040000 is host 0, target 4, LUN
  // 0. After a failed selection the old address stays.
  selected_.host = static_cast<std::uint8_t>(driveId >> 24);
  selected_.target = static_cast<std::uint8_t>(driveId >> 16);
  selected_.lun = static_cast<std::uint8_t>(driveId >> 8);
  return 0;
}

void DriveSession::CloseTray() { cdrLoadDisc(0); }

std::shared_ptr<dwemu::Device> DriveSession::EmulatedDevice() const {
  // Real adapters come first in the bridge's numbering; the virtual ones follow.
  return dwbridge::DeviceAt(selected_.host, selected_.target, selected_.lun);
}

std::string SelectLine(const _cdrDriveEntry_t& entry) {
  // An MMC drive goes by its own vendor, product and device.
  std::uint8_t model = CDR_MODEL_UNKNOWN;
  char name[160] = {};
  // Both conditions are needed for the drive's own name; otherwise the line shows the maker and
  // the product id up to its first space, 16 characters at most.
  const bool named =
      ctrlGetDriveName(entry.dwDriveId, &model, name, sizeof name) == 0 && model == CDR_MODEL_MMC;
  char line[256];
  std::snprintf(line, sizeof line, "%s%s%s : %s %u, %s %u, %s %u", named ? "" : text::kMaker,
                named ? "" : " ", named ? name : ProductWord(entry.strProductId).c_str(),
                text::kHost, static_cast<unsigned>(entry.dwDriveId >> 24 & 0xFF), text::kTarget,
                static_cast<unsigned>(entry.dwDriveId >> 16 & 0xFF), text::kLun,
                static_cast<unsigned>(entry.dwDriveId >> 8 & 0xFF));
  return line;
}

std::string DriveStateNote(const DriveSession& drive) {
  const std::shared_ptr<dwemu::Device> device = drive.EmulatedDevice();
  if (!device) return {};
  const dwemu::DriveStatus status = dwemu::GetDriveStatus(*device);
  if (!status.emulated) return {};
  // The first cause found wins: a damaged folder is told before a drive in use, and that before a
  // missing disc.
  if (!status.problem.empty()) return status.problem;
  if (status.inUse) return "the drive is in use by another process";
  if (!status.hasMedium) return "the drive holds no disc";
  return {};
}

void ShowDriveStateNote(const DriveSession& drive) {
  const std::string note = DriveStateNote(drive);
  // Not a failure of its own: the system's message and code stay the command's error.
  if (!note.empty()) Console::Get().Line("dwcli: " + note);
}

namespace {
bool InUseByAnotherProcess(const DriveSession& drive) {
  const std::shared_ptr<dwemu::Device> device = drive.EmulatedDevice();
  return device && dwemu::GetDriveStatus(*device).inUse;
}
}  // namespace

int PrepareDrive(Context& context, DriveSession& drive, bool needReady) {
  std::string message;
  if (std::uint32_t result = drive.Open(context.global, &message))
    return Failure(message, static_cast<int>(result));
  // Waiting for a drive that another process holds only ends in "Drive not ready" 16 seconds
  // later.
  if (InUseByAnotherProcess(drive)) {
    // The returned status is dropped here because the note has to be printed after the failure.
    Failure(text::kDriveNotReady, dwjobs::kDriveNotReady);
    ShowDriveStateNote(drive);
    return kExitFailure;
  }
  drive.CloseTray();
  // Without needReady the tray has still been closed, but a missing disc is no error.
  if (!needReady) return 0;
  std::string status;
  if (int ready = CheckDrive(&status)) {
    // Some codes come without a text, and those are reported as "not ready" with their own number.
    Failure(status.empty() ? text::kDriveNotReady : status, ready);
    ShowDriveStateNote(drive);
    return kExitFailure;
  }
  return 0;
}

}  // namespace dwcli
