// The emulated drive's frame: opening, the command table, readiness, faults and the drive state
// kept between processes.
#include "device/drive.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "dwemu/file_layer.h"
#include "dwhost/clock.h"
#include "mmc/mmc_drive_open.h"

namespace dwemu {

// Runs an emulated drive from opening to the answer of each SCSI command. Execute is the path a
// command takes: under the drive's mutex it passes the folder lock, the command table, the
// injected faults, a pending disc change and the readiness check before its handler runs, and the
// order of these steps decides which error the host sees. The medium, tray and fault list are
// shared by commands and management calls, so both take the same mutex. OpenDevice hands out the
// drives and keeps one per folder within the process.
Device::~Device() = default;

namespace detail {
namespace {

constexpr std::uint32_t kDefaultBufferBlocks = 448;  // about 1 MiB of 2352-byte blocks
constexpr std::uint32_t kLoadingMs = 1500;           // spin-up after a tray close, real speed

// The signed difference keeps the comparison right when the 32-bit tick count wraps: with now 5
// and target 0xFFFFFFF0 the difference is 21, so the target counts as reached. It holds for spans
// below 2^31 ticks.
bool TickReached(std::uint32_t now, std::uint32_t target) {
  return static_cast<std::int32_t>(now - target) >= 0;
}

}  // namespace

// Builds 18 bytes of fixed-format sense. Byte 7 counts the bytes after it, 18 - 8 = 10, and the
// information field is stored high byte first, so 0x00012345 becomes 00 01 23 45. Its valid bit is
// what turns 0x70 into 0xF0.
std::vector<std::uint8_t> FixedSense(const Sense& s) {
  std::vector<std::uint8_t> out(18, 0);
  out[0] = s.informationValid ? 0xF0 : 0x70;
  out[2] = s.key & 0x0F;
  out[3] = static_cast<std::uint8_t>(s.information >> 24);
  out[4] = static_cast<std::uint8_t>(s.information >> 16);
  out[5] = static_cast<std::uint8_t>(s.information >> 8);
  out[6] = static_cast<std::uint8_t>(s.information);
  out[7] = 10;
  out[12] = s.asc;
  out[13] = s.ascq;
  return out;
}

// One row per operation code: the shortest CDB accepted, whether the plain reader offers it,
// whether it needs a ready disc, its handler and the direction of its data.
const EmulatedDrive::CommandEntry* EmulatedDrive::FindCommand(std::uint8_t opcode) {
  using D = EmulatedDrive;
  constexpr Direction kIn = Direction::FromTarget;
  constexpr Direction kOut = Direction::ToTarget;
  constexpr Direction kNone = Direction::None;
  static const CommandEntry kCommands[] = {
      {0x00, 6, true, false, &D::TestUnitReady, kNone},
      {0x01, 6, false, true, &D::RezeroUnit, kNone},
      {0x03, 6, true, false, &D::RequestSense, kIn},
      {0x08, 6, true, true, &D::Read6, kIn},
      {0x12, 6, true, false, &D::Inquiry, kIn},
      {0x15, 6, true, false, &D::ModeSelect, kOut},
      {0x16, 6, true, false, &D::ReserveRelease, kNone},
      {0x17, 6, true, false, &D::ReserveRelease, kNone},
      {0x1A, 6, true, false, &D::ModeSense, kIn},
      {0x1B, 6, true, false, &D::StartStopUnit, kNone},
      {0x1E, 6, true, false, &D::PreventAllow, kNone},
      {0x25, 10, true, true, &D::ReadCapacity, kIn},
      {0x28, 10, true, true, &D::Read10, kIn},
      {0x2A, 10, false, true, &D::Write10, kOut},
      {0x2B, 10, true, true, &D::Seek, kNone},
      {0x2F, 10, true, true, &D::Verify, kNone},
      {0x35, 10, false, true, &D::SynchronizeCache, kNone},
      {0x3B, 10, false, false, &D::WriteBuffer, kOut},
      {0x3C, 10, false, false, &D::ReadBuffer, kIn},
      {0x42, 10, true, true, &D::ReadSubChannel, kIn},
      {0x43, 10, true, true, &D::ReadToc, kIn},
      {0x47, 10, true, true, &D::PlayMsf, kNone},
      {0x4B, 10, true, true, &D::PauseResume, kNone},
      {0x5F, 10, false, true, &D::Recover, kNone},
      {0xA5, 12, true, true, &D::PlayAudio12, kNone},
      {0xA9, 12, false, true, &D::PlayTrackRelative, kNone},
      {0xD4, 12, false, true, &D::ReadCdda, kIn},
      {0xE2, 10, false, true, &D::SetUpTrack, kNone},
      {0xE3, 10, false, true, &D::CloseTrackSession, kNone},
      {0xE6, 10, false, true, &D::SendCueSheet, kOut},
      {0xE7, 10, false, true, &D::ReserveTrack, kNone},
      {0xE9, 10, false, true, &D::VendorInformation, kIn},
      {0xEA, 10, false, false, &D::FreeBuffer, kIn},
  };
  for (const CommandEntry& entry : kCommands) {
    if (entry.opcode == opcode) return &entry;
  }
  return nullptr;
}

EmulatedDrive::EmulatedDrive(const DeviceSpec& spec, std::string canonicalDir)
    : DriveBay(spec, std::move(canonicalDir)),
      buffer_(spec.bufferBlocks ? spec.bufferBlocks : kDefaultBufferBlocks, spec.speed,
              spec.speedFactor) {
  if (!Files().MakeDirectories(spec_.mediumDir)) {
    throw std::runtime_error("cannot use the drive folder " + spec_.mediumDir);
  }
  bufferBytes_.assign(static_cast<std::size_t>(buffer_.Capacity()) * 2352, 0);
  for (const std::string& text : spec_.faults) {
    Fault fault;
    std::string error;
    if (!ParseFault(text, &fault, &error)) throw std::runtime_error(error);
    AddFaultLocked(fault, &error);
  }
  // A folder held by another process is no error here: the drive opens as in use, and Execute
  // tries the lock again with each command.
  if (folder_.TryLock()) {
    LoadDriveState();
  } else {
    inUse_ = true;
  }
}

EmulatedDrive::~EmulatedDrive() = default;

// Needs the folder lock to be held. inUse_ is cleared first because SaveDriveState refuses to
// write while it is set, which would lose the state of a fresh folder.
void EmulatedDrive::LoadDriveState() {
  inUse_ = false;
  DriveStateRecord state;
  if (folder_.Load(&state)) {
    trayOpen_ = state.trayOpen;
    preventRemoval_ = state.preventRemoval;
    std::string error;
    if (!state.medium.empty()) AttachMedium(folder_.ResolveMedium(state.medium), &error);
  } else {
    // A fresh drive folder: a folder that is itself a medium is the disc in the drive; a
    // recorder otherwise gets a blank 74-minute disc, a reader stays empty.
    const std::string here = spec_.mediumDir;
    std::string error;
    if (Files().Exists(here + "/medium.txt")) {
      AttachMedium(here, &error);
    } else if (spec_.kind == DeviceKind::Recorder) {
      const std::string disc = here + "/disc";
      if (Medium::CreateBlank(disc, kCapacity74Min, DiscSize::Mm120, &error))
        AttachMedium(disc, &error);
    }
    SaveDriveState(&error);
  }
}

bool EmulatedDrive::SaveDriveState(std::string* error) {
  if (inUse_) return false;
  DriveStateRecord state;
  state.medium = folder_.StoreMedium(mediumDir_);
  state.trayOpen = trayOpen_;
  state.preventRemoval = preventRemoval_;
  return folder_.Save(state, error);
}

// Opens the new medium before giving up the old one, so a failure leaves the current disc in
// place. It raises no unit attention; that is left to MediumChanged, and so a disc found when the
// drive is constructed is not reported as a change.
bool EmulatedDrive::AttachMedium(const std::string& dir, std::string* error) {
  auto medium = Medium::Open(dir, error);
  if (!medium) return false;
  medium_ = std::move(medium);
  mediumDir_ = dir;
  const MediumInfo& info = medium_->Info();
  mode_.discFormat = info.sessions.empty() ? 0x00 : info.sessions.front().discType;
  return true;
}

// After a new disc arrives in a closed tray: the drive spins it up and then reports the change
// once, as every drive does.
void EmulatedDrive::MediumChanged() {
  DropRecordingState();
  unitAttention_ = medium_ != nullptr;
  loading_ = medium_ != nullptr && spec_.speed != SpeedModel::Instant;
  if (loading_) {
    const double factor =
        spec_.speed == SpeedModel::Factor && spec_.speedFactor > 0 ? spec_.speedFactor : 1.0;
    // A larger factor shortens the spin-up: 1500 ms at factor 10 becomes 150 ms. A factor that is
    // not positive falls back to 1.0, which also avoids a division by zero.
    readyAtTick_ = dwhost::TickCount() + static_cast<std::uint32_t>(kLoadingMs / factor);
  }
}

// Forgets whatever was announced or under way, so that no track set-up, reservation or cue sheet
// made for one disc carries over to the next. It works on the medium still attached, hence a
// caller that removes the disc calls this first.
void EmulatedDrive::DropRecordingState() {
  if (medium_) medium_->EndSimulation();
  setup_ = TrackSetup();
  reservation_ = Reservation();
  dao_ = DiscAtOncePlan();
  underrun_ = false;
  buffer_.Clear();
  audioStatus_ = kAudioNone;
}

// Not-ready faults come before the tray and the disc, so they hide both while they last. A fault
// of 3000 ms added at tick 10000 fails commands up to tick 12999 and is retired by the first check
// from 13000 on. Loading ends the same way, at a check and not by a timer.
bool EmulatedDrive::CheckReady(Reply* reply) {
  const std::uint32_t now = dwhost::TickCount();
  for (ActiveFault& active : faults_) {
    if (active.fault.kind == FaultKind::NotReady && !active.done) {
      if (TickReached(now, active.startTick + active.fault.milliseconds)) {
        active.done = true;
      } else {
        *reply = Reply::Check(sense::kNotReady);
        return false;
      }
    }
  }
  if (!medium_ || trayOpen_) {
    *reply = Reply::Check(trayOpen_ ? sense::kNoMediumTrayOpen : sense::kNoMediumTrayClosed);
    return false;
  }
  if (loading_) {
    if (!TickReached(now, readyAtTick_)) {
      *reply = Reply::Check(sense::kBecomingReady);
      return false;
    }
    loading_ = false;
  }
  return true;
}

void EmulatedDrive::ApplySwaps(std::uint8_t opcode) {
  const std::uint32_t now = dwhost::TickCount();
  for (ActiveFault& active : faults_) {
    if (active.fault.kind != FaultKind::SwapMedium || active.done) continue;
    bool due = false;
    if (active.fault.turCount > 0) {
      // Only TEST UNIT READY (0x00) advances this count. With turCount 3 the third one makes the
      // swap and, as Execute looks at the unit attention afterwards, is itself answered with the
      // medium change.
      if (opcode == 0x00 && ++active.seen >= active.fault.turCount) due = true;
    } else if (TickReached(now, active.startTick + active.fault.milliseconds)) {
      due = true;
    }
    if (!due) continue;
    // Set before the attempt, so a folder that cannot be opened is tried once and not again with
    // each command.
    active.done = true;
    std::string error;
    if (AttachMedium(active.fault.mediumDir, &error)) {
      trayOpen_ = false;
      MediumChanged();
      SaveDriveState(&error);
    }
  }
}

// Counts a command against each matching fault until one is due, and that one ends the loop, so
// faults further down the list do not count the command. With nth 3, two matching commands pass
// and the third fails; andLater keeps the fault alive to fail the following ones too. A negative
// opcode matches every command that gets here. Busy fires once, whatever andLater says.
bool EmulatedDrive::ApplyFaults(std::uint8_t opcode, Reply* reply) {
  for (ActiveFault& active : faults_) {
    if (active.done) continue;
    const Fault& f = active.fault;
    if (f.kind != FaultKind::FailCommand && f.kind != FaultKind::Busy) continue;
    if (f.opcode >= 0 && f.opcode != opcode) continue;
    ++active.seen;
    if (active.seen < f.nth) continue;
    if (f.kind == FaultKind::Busy) {
      active.done = true;
      *reply = Reply();
      reply->status = kStatusBusy;
      return true;
    }
    if (!f.andLater) active.done = true;
    *reply = Reply::Check(Sense{f.senseKey, f.asc, f.ascq});
    return true;
  }
  return false;
}

Reply EmulatedDrive::Finish(Reply reply) {
  if (reply.status == kStatusCheckCondition) {
    lastSense_ = reply.sense;
    haveLastSense_ = true;
  }
  return reply;
}

ScsiResult EmulatedDrive::Execute(const ScsiCommand& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  Request request{command.cdb, command.cdbLength, command.data,
                  command.data ? command.dataLength : 0};
  Reply reply;
  // Every return goes through here, so a check condition is kept in lastSense_ as well as
  // returned, and the byte count can't exceed the caller's buffer.
  auto answer = [&](Reply r) {
    r = Finish(r);
    ScsiResult result;
    result.targetStatus = r.status;
    result.transferred = std::min(r.transferred, request.dataLength);
    if (r.status == kStatusCheckCondition) result.sense = FixedSense(r.sense);
    return result;
  };
  if (!request.cdb || request.cdbLength < 6) return answer(Reply::Check(sense::kInvalidOpcode));
  const std::uint8_t opcode = request.cdb[0];

  // The sleep happens with mutex_ held, so management calls wait as well. Slow faults are not
  // marked done and last until ClearFaults.
  for (const ActiveFault& active : faults_) {
    if (active.fault.kind == FaultKind::Slow && active.fault.milliseconds)
      dwhost::Sleep(active.fault.milliseconds);
  }

  if (inUse_) {
    // Another process holds the drive; it may have let go since.
    if (folder_.TryLock()) {
      LoadDriveState();
      // Unlike the constructor, this reports a disc change, since the other process may have
      // exchanged the disc while it held the drive.
      MediumChanged();
    }
  }
  if (inUse_ && opcode != 0x12) return answer(Reply::Check(sense::kInUse));

  const CommandEntry* entry = FindCommand(opcode);
  if (!entry || (spec_.kind == DeviceKind::CdromReader && !entry->reader)) {
    return answer(Reply::Check(sense::kInvalidOpcode));
  }
  if (request.cdbLength < entry->minLength) return answer(Reply::Check(sense::kInvalidOpcode));
  // As on a real bus: data that flows against the command's direction, or more than the
  // adapter moves in one transfer, is refused before the command runs.
  const bool moves = command.direction != Direction::None && request.dataLength > 0;
  if (moves && entry->data != Direction::None && command.direction != entry->data)
    return answer(Reply::Check(sense::kInvalidField));
  if (request.dataLength > kMaxTransferLength) return answer(Reply::Check(sense::kInvalidField));
  // Logical units other than 0 do not exist (the LUN bits of byte 1 in SCSI-2 CDBs).
  if ((request.cdb[1] >> 5) != 0 && opcode != 0x12 && opcode != 0x03) {
    return answer(Reply::Check(sense::kInvalidLun));
  }

  // INQUIRY (0x12) and REQUEST SENSE (0x03) pass by the faults and leave a pending unit attention
  // alone, so the next other command still gets it.
  if (opcode != 0x12 && opcode != 0x03) {
    if (ApplyFaults(opcode, &reply)) return answer(reply);
    ApplySwaps(opcode);
    if (unitAttention_ && medium_ && !trayOpen_) {
      // Cleared as it is reported, so the host's retry gets through. While the tray is open or
      // empty the attention stays pending.
      unitAttention_ = false;
      return answer(Reply::Check(sense::kMediumChanged));
    }
  }
  // Old sense is dropped before the command runs, and a failure below stores its own through
  // answer. REQUEST SENSE is exempt because it would otherwise wipe what it is asked for.
  if (opcode != 0x03) haveLastSense_ = false;
  if (entry->needsDisc && !CheckReady(&reply)) return answer(reply);
  return answer((this->*(entry->handler))(request));
}

// Copies the smallest of reply size, allocation length and host buffer; a cut reply is a normal
// result, so 36 bytes with an allocation of 5 transfer 5. Nothing is copied when that is 0, as
// with a null data pointer, whose length Execute sets to 0.
Reply EmulatedDrive::DataIn(const Request& request, const std::uint8_t* bytes, std::size_t size,
                            std::size_t allocation) {
  Reply reply;
  const std::size_t n = std::min({size, allocation, request.dataLength});
  if (n > 0) std::memcpy(request.data, bytes, n);
  reply.transferred = n;
  return reply;
}

// The first closed session decides the format; until there is one, the value in the mode
// parameters stands.
std::uint8_t EmulatedDrive::DiscFormatOf(const MediumInfo& info) const {
  for (const SessionRecord& s : info.sessions) {
    if (s.closed) return s.discType;
  }
  return mode_.discFormat;
}

// ---- management ----

bool EmulatedDrive::AddFault(const Fault& fault, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  return AddFaultLocked(fault, error);
}

// Expects mutex_ to be held, or the object to be still under construction. Tick and block count
// are noted as the fault's starting point: a corrupt fault for block 5 added after 100 written
// blocks falls on block 105 of the count. A jitter pattern replaces the previous one instead of
// joining the list.
bool EmulatedDrive::AddFaultLocked(const Fault& fault, std::string*) {
  if (fault.kind == FaultKind::Jitter) {
    jitter_ = fault.pattern;
    jitterIndex_ = 0;
    return true;
  }
  ActiveFault active;
  active.fault = fault;
  active.startTick = dwhost::TickCount();
  active.startBlock = blocksWritten_;
  faults_.push_back(active);
  return true;
}

void EmulatedDrive::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
  jitter_.clear();
  jitterIndex_ = 0;
}

bool EmulatedDrive::CurrentInfo(MediumInfo* info) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!medium_) return false;
  *info = medium_->Info();
  return true;
}

}  // namespace detail

// One live device per drive folder and process: a second open of the same folder gets the same
// device, so the lock that keeps other processes out never shuts out this one. A recorder folder
// made for the MMC writer opens as one.
std::shared_ptr<Device> OpenDevice(const DeviceSpec& spec) {
  static std::mutex registryMutex;
  // Weak pointers let a drive go once its last user does; an expired entry is overwritten by the
  // next open.
  static std::map<std::string, std::weak_ptr<Device>> registry;
  if (spec.mediumDir.empty()) throw std::runtime_error("an emulated drive needs a folder");
  Files().MakeDirectories(spec.mediumDir);
  const std::string key = Files().Canonical(spec.mediumDir);
  // Held until the new drive is registered, so two threads opening the same folder can't both
  // build one and compete for its lock.
  std::lock_guard<std::mutex> lock(registryMutex);
  auto it = registry.find(key);
  if (it != registry.end()) {
    // The live drive is returned as it is; speed, faults and other settings in this spec have no
    // effect on it.
    if (auto existing = it->second.lock()) return existing;
  }
  std::shared_ptr<Device> drive;
  if (spec.kind == DeviceKind::MmcWriter ||
      (spec.kind == DeviceKind::Recorder && detail::DriveFolder(spec.mediumDir).Model() == "mmc"))
    drive = detail::OpenMmcDrive(spec, key);
  else
    drive = std::make_shared<detail::EmulatedDrive>(spec, key);
  registry[key] = drive;
  return drive;
}

}  // namespace dwemu
