// The management API of virtual media and emulated drives.
#include "dwemu/media.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "device/drive_state.h"
#include "device/managed_drive.h"

namespace dwemu {
namespace {

// Puts the public calls for media and drives on top of Medium and detail::ManagedDrive. Calls that
// take a Device go through AsDrive and report a failure for other kinds of device. Calls that take
// a drive folder first open it with OpenFolder, act on that device and let it go on return. The
// medium calls build or read a folder through Medium without a drive. Failures come back as false
// or null, with the reason in error when the caller passed one.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Gives null for a device that is not a ManagedDrive, so callers that can be handed any Device
// must test the result before using it.
detail::ManagedDrive* AsDrive(Device& device) {
  return dynamic_cast<detail::ManagedDrive*>(&device);
}

const char* ModeName(TrackMode mode) {
  switch (mode) {
    case TrackMode::Mode2:
      return "Mode 2";
    case TrackMode::Mode1:
      return "Mode 1";
    case TrackMode::Mode2Form1:
      return "Mode 2 Form 1";
    case TrackMode::Mode2Form2:
      return "Mode 2 Form 2";
    case TrackMode::Audio:
      return "audio";
  }
  return "?";
}

// Turns an exception from OpenDevice into a null result plus a message, so the folder calls built
// on it need no try block of their own. A drive that another process holds also counts as a
// failure, and the device just opened is released again.
std::shared_ptr<Device> OpenFolder(const std::string& driveDir, std::string* error) {
  try {
    DeviceSpec spec;
    spec.mediumDir = driveDir;
    auto device = OpenDevice(spec);
    if (AsDrive(*device)->InUse()) {
      Fail(error, "the drive is in use by another process");
      return nullptr;
    }
    return device;
  } catch (const std::exception& e) {
    Fail(error, e.what());
    return nullptr;
  }
}

}  // namespace

// The switch has no default case; a value outside the enum falls through to the 74 minute
// capacity.
std::uint32_t BlankCapacity(BlankDisc disc) {
  switch (disc) {
    case BlankDisc::Min63:
      return kCapacity63Min;
    case BlankDisc::Min74:
      return kCapacity74Min;
    case BlankDisc::Min80:
      return kCapacity80Min;
    case BlankDisc::Mm80:
      return kCapacity80mm;
  }
  return kCapacity74Min;
}

// The capacity comes from BlankCapacity, while the disc size is chosen here: only Mm80 gives an 80
// mm medium. The Medium object is dropped at once, since the caller wants just the folder.
bool CreateBlankMedium(const std::string& dir, BlankDisc disc, std::string* error) {
  return Medium::CreateBlank(dir, BlankCapacity(disc),
                             disc == BlankDisc::Mm80 ? DiscSize::Mm80 : DiscSize::Mm120,
                             error) != nullptr;
}

// Takes the capacity in blocks as given, for a 120 mm disc; Medium::CreateBlank refuses values
// outside 300 to 1000000.
bool CreateBlankMedium(const std::string& dir, std::uint32_t capacityBlocks, std::string* error) {
  return Medium::CreateBlank(dir, capacityBlocks, DiscSize::Mm120, error) != nullptr;
}

bool CreateBlankMedium(const std::string& dir, std::uint32_t capacityBlocks, bool rewritable,
                       std::string* error) {
  return Medium::CreateBlank(dir, capacityBlocks, DiscSize::Mm120, error, rewritable) != nullptr;
}

// Opening the device is the whole job here: the spec carries the folder and the wanted kind, and
// the device is released on return. DriveModel::Mmc maps to an MmcWriter and the other models to a
// Recorder.
bool CreateDriveFolder(const std::string& driveDir, DriveModel model, std::string* error) {
  try {
    DeviceSpec spec;
    spec.mediumDir = driveDir;
    spec.kind = model == DriveModel::Mmc ? DeviceKind::MmcWriter : DeviceKind::Recorder;
    auto device = OpenDevice(spec);
    if (AsDrive(*device)->InUse()) return Fail(error, "the drive is in use by another process");
    return true;
  } catch (const std::exception& e) {
    return Fail(error, e.what());
  }
}

// Reads the model from the folder without opening a device. Text other than "mmc" counts as
// Model1.
DriveModel DriveFolderModel(const std::string& driveDir) {
  return detail::DriveFolder(driveDir).Model() == "mmc" ? DriveModel::Mmc : DriveModel::Model1;
}

// Lays the tracks end to end from address 0 in one closed session, then lets Medium::CreatePressed
// pull the samples block by block. Lengths of 300 and 200 give track starts 0 and 300 and a
// lead-out at 500.
bool CreatePressedAudioMedium(const std::string& dir, const std::vector<std::uint32_t>& lengths,
                              const AudioSource& samples, std::string* error) {
  if (lengths.empty() || lengths.size() > 99)
    return Fail(error, "a pressed audio CD holds 1 to 99 tracks");
  MediumInfo info;
  info.kind = MediumKind::Pressed;
  std::int32_t position = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i] == 0) return Fail(error, "a track needs at least one block");
    TrackRecord t;
    t.number = static_cast<int>(i + 1);
    t.session = 1;
    t.mode = TrackMode::Audio;
    t.blockSize = 2352;
    t.start = position;
    // Only the first track has a pre-gap, and since dataStart equals start, no pre-gap is stored
    // in the data files. It reads back as zeros.
    t.pregapStart = i == 0 ? kFirstPregapLba : position;
    t.dataStart = position;
    t.length = lengths[i];
    t.closed = true;
    info.tracks.push_back(t);
    position += static_cast<std::int32_t>(lengths[i]);
  }
  SessionRecord s;
  s.number = 1;
  s.firstTrack = 1;
  s.lastTrack = static_cast<int>(lengths.size());
  s.closed = true;
  s.leadOutStart = position;
  s.leadOutLength = kFirstLeadOutBlocks;
  info.sessions.push_back(s);
  // The capacity counts the 150 blocks ahead of address 0 and the lead-out as well as the tracks:
  // an end position of 500 gives 650 plus kFirstLeadOutBlocks.
  info.capacityBlocks = static_cast<std::uint32_t>(position) + 150 + kFirstLeadOutBlocks;
  info.finalized = true;
  // Without a sample source the disc is silent: every block is 2352 zero bytes. The index passed
  // on counts from the start of the track, not of the disc.
  auto source = [&](const TrackRecord& track, std::uint32_t index, std::uint8_t* out) {
    if (samples)
      samples(track.number, index, out);
    else
      std::memset(out, 0, 2352);
    return true;
  };
  return Medium::CreatePressed(dir, info, source, error) != nullptr;
}

// Both info and writtenBlocks may be null when the caller does not need them. Neither is touched
// if the medium fails to open.
bool InspectMedium(const std::string& dir, MediumInfo* info, std::uint64_t* writtenBlocks,
                   std::string* error) {
  auto medium = Medium::Open(dir, error);
  if (!medium) return false;
  if (info) *info = medium->Info();
  if (writtenBlocks) *writtenBlocks = medium->WrittenBlocks();
  return true;
}

std::string DescribeMedium(const MediumInfo& info, std::uint64_t writtenBlocks) {
  std::ostringstream out;
  out << (info.kind == MediumKind::Pressed ? "pressed CD"
          : info.rewritable                ? "CD-RW"
                                           : "CD-R")
      << ", " << (info.size == DiscSize::Mm80 ? "80 mm" : "120 mm") << ", capacity "
      << info.capacityBlocks << " blocks";
  // A pressed disc gets no state word. For the others, finalized is tested before IsBlank, so a
  // finalized disc shows as closed whatever it holds.
  if (info.kind == MediumKind::Recordable)
    out << (info.finalized ? ", closed" : info.IsBlank() ? ", blank" : ", appendable");
  out << "\n";
  if (!info.catalog.empty()) out << "catalog " << info.catalog << "\n";
  for (const SessionRecord& s : info.sessions) {
    out << "session " << s.number << ": tracks " << s.firstTrack << "-" << s.lastTrack;
    if (s.closed)
      out << ", lead-out at " << s.leadOutStart << " (" << s.leadOutLength << " blocks)";
    else
      out << ", open";
    out << "\n";
  }
  for (const TrackRecord& t : info.tracks) {
    out << "  track " << t.number << " (session " << t.session << "): " << ModeName(t.mode) << ", "
        << t.blockSize << "-byte blocks, pre-gap " << t.pregapStart << ", start " << t.start << ", "
        << t.length << " blocks"
        << (t.runOut ? ", run-out " + std::to_string(t.runOut) : std::string())
        << (t.closed ? "" : ", open") << (t.copyPermitted ? ", copy permitted" : "") << "\n";
  }
  for (const PmaRecord& p : info.pma) {
    out << "  PMA: track " << p.track << " control " << static_cast<int>(p.control) << " from "
        << p.start << " to " << p.end << "\n";
  }
  out << "written blocks: " << writtenBlocks << "\n";
  return out.str();
}

// A device that is not an emulated drive gets the default status, with nothing filled in.
DriveStatus GetDriveStatus(Device& device) {
  DriveStatus status;
  detail::ManagedDrive* drive = AsDrive(device);
  if (!drive) return status;
  status.emulated = true;
  status.inUse = drive->InUse();
  status.trayOpen = drive->TrayOpen();
  status.removalPrevented = drive->RemovalPrevented();
  status.mediumDir = drive->MediumFolder();
  status.hasMedium = !status.mediumDir.empty();
  // The folder problem is asked for only when there is no medium or the drive is in use, the cases
  // where a caller needs a reason.
  if (!status.hasMedium || status.inUse) status.problem = drive->FolderProblem();
  return status;
}

bool InsertMedium(Device& device, const std::string& mediumDir, std::string* error) {
  detail::ManagedDrive* drive = AsDrive(device);
  if (!drive) return Fail(error, "not an emulated drive");
  return drive->InsertMedium(mediumDir, error);
}

bool RemoveMedium(Device& device, std::string* error) {
  detail::ManagedDrive* drive = AsDrive(device);
  if (!drive) return Fail(error, "not an emulated drive");
  return drive->RemoveMedium(error);
}

bool EjectMedium(Device& device, bool force, std::string* error) {
  detail::ManagedDrive* drive = AsDrive(device);
  if (!drive) return Fail(error, "not an emulated drive");
  return drive->OpenTray(force, error);
}

bool LoadMedium(Device& device, std::string* error) {
  detail::ManagedDrive* drive = AsDrive(device);
  if (!drive) return Fail(error, "not an emulated drive");
  return drive->CloseTray(error);
}

// The text is parsed before the drive is touched, so a fault that does not parse adds nothing.
bool InjectFault(Device& device, const std::string& text, std::string* error) {
  detail::ManagedDrive* drive = AsDrive(device);
  if (!drive) return Fail(error, "not an emulated drive");
  Fault fault;
  if (!ParseFault(text, &fault, error)) return false;
  return drive->AddFault(fault, error);
}

void ClearFaults(Device& device) {
  if (detail::ManagedDrive* drive = AsDrive(device)) drive->ClearFaults();
}

// A swap is queued as a fault like those of InjectFault, so it shares their list. Both trigger
// values are passed on as given; the drive decides how they combine.
bool ScheduleMediumSwap(Device& device, const std::string& mediumDir,
                        std::uint32_t afterTestUnitReady, std::uint32_t afterMs,
                        std::string* error) {
  detail::ManagedDrive* drive = AsDrive(device);
  if (!drive) return Fail(error, "not an emulated drive");
  Fault fault;
  fault.kind = FaultKind::SwapMedium;
  fault.mediumDir = mediumDir;
  fault.turCount = afterTestUnitReady;
  fault.milliseconds = afterMs;
  return drive->AddFault(fault, error);
}

bool SetReadJitter(Device& device, const std::vector<int>& pattern, std::string* error) {
  detail::ManagedDrive* drive = AsDrive(device);
  if (!drive) return Fail(error, "not an emulated drive");
  Fault fault;
  fault.kind = FaultKind::Jitter;
  fault.pattern = pattern;
  return drive->AddFault(fault, error);
}

// The null test must come first in the return expression: OpenFolder has already set the error,
// and the device may be dereferenced only when it exists.
bool InsertMediumInto(const std::string& driveDir, const std::string& mediumDir,
                      std::string* error) {
  auto device = OpenFolder(driveDir, error);
  return device && InsertMedium(*device, mediumDir, error);
}

// Ejects with force set, unlike EjectMedium, where the caller chooses.
bool EjectFrom(const std::string& driveDir, std::string* error) {
  auto device = OpenFolder(driveDir, error);
  return device && EjectMedium(*device, true, error);
}

bool LoadInto(const std::string& driveDir, std::string* error) {
  auto device = OpenFolder(driveDir, error);
  return device && LoadMedium(*device, error);
}

// Asks the folder itself and opens no device, so it also answers for a drive that OpenFolder would
// refuse as in use.
std::string DriveFolderProblem(const std::string& driveDir) {
  return detail::DriveFolder(driveDir).Problem();
}

// A drive held by another process makes this fail with an error; status is then left as it was.
bool GetDriveStatus(const std::string& driveDir, DriveStatus* status, std::string* error) {
  auto device = OpenFolder(driveDir, error);
  if (!device) return false;
  *status = GetDriveStatus(*device);
  return true;
}

}  // namespace dwemu
