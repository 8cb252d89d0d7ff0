// The MMC writer's frame: opening, the command table, readiness, faults, sense and the drive
// state kept between processes.
#include "mmc/mmc_drive.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dwemu/file_layer.h"
#include "dwhost/clock.h"
#include "mmc/mmc_drive_open.h"

namespace dwemu::detail {

// Exceptions from the constructor, such as an unusable folder or a malformed fault text, pass
// straight through to the caller.
std::shared_ptr<Device> OpenMmcDrive(const DeviceSpec& spec, const std::string& canonicalDir) {
  return std::make_shared<mmc::MmcDrive>(spec, canonicalDir);
}

namespace mmc {
namespace {

constexpr std::uint32_t kDefaultBufferBlocks = 896;  // about 2 MiB of 2352-byte blocks
constexpr std::uint32_t kLoadingMs = 1500;

// The unsigned difference is read as signed, so the test still works when the 32-bit tick counter
// wraps. With target 0xFFFFFFF0 and now 0x10 the difference is 0x20, so the target counts as
// reached. It holds only while the two are less than 2^31 ms apart, about 24 days.
bool TickReached(std::uint32_t now, std::uint32_t target) {
  return static_cast<std::int32_t>(now - target) >= 0;
}

// Operation codes that neither report nor clear a unit attention.
bool PassesAttention(std::uint8_t opcode) {
  // Execute also skips ApplyFaults and ApplySwaps for these four, so they never advance a fault's
  // counter.
  return opcode == 0x12 || opcode == 0x03 || opcode == 0x46 || opcode == 0x4A;
}

}  // namespace

std::vector<std::uint8_t> DefaultWritePage() {
  WriteParametersPage p{};
  p.code = 0x05;
  // The length byte leaves out itself and the page code: 52 - 2 = 50.
  p.length = sizeof p - 2;
  p.writeType = 0x01;   // track at once
  p.track = 0x04;       // data, uninterrupted
  p.dataBlockType = 8;  // Mode 1, 2048 bytes
  // The field is a big-endian pair and 150 fits its low byte. At 75 blocks a second this is a
  // two-second pause.
  p.audioPause[1] = 150;
  std::vector<std::uint8_t> bytes(sizeof p);
  std::memcpy(bytes.data(), &p, sizeof p);
  return bytes;
}

// The answer is an 8-byte header, followed by a 12-byte descriptor only when the information field
// is valid. Byte 7 therefore ends up as 0 or 12.
std::vector<std::uint8_t> DescriptorSense(const Sense& s) {
  std::vector<std::uint8_t> out(8, 0);
  out[0] = 0x72;
  out[1] = s.key & 0x0F;
  out[2] = s.asc;
  out[3] = s.ascq;
  if (s.informationValid) {  // the information descriptor
    out.resize(20, 0);
    // The descriptor begins at byte 8, whose type 0 comes from the zero fill. Its information
    // field is eight bytes wide (12 to 19), so the 32-bit value goes into the low half at 16.
    out[9] = 0x0A;
    out[10] = 0x80;
    PutBe32(&out[16], s.information);
  }
  out[7] = static_cast<std::uint8_t>(out.size() - 8);
  return out;
}

// One row per operation code: CDB length, data direction, whether a ready medium is needed.
const MmcDrive::CommandEntry* MmcDrive::FindCommand(std::uint8_t opcode) {
  using D = MmcDrive;
  using enum DataDir;
  // The table is static, so the returned pointer stays valid after the call. For a row marked
  // false Execute does not call CheckReady, and the handler itself has to cope with an absent or
  // loading medium.
  static const CommandEntry kCommands[] = {
      {0x00, 6, None, false, &D::TestUnitReady},
      {0x03, 6, In, false, &D::RequestSense},
      {0x12, 6, In, false, &D::Inquiry},
      {0x15, 6, Out, false, &D::ModeSelect6},
      {0x1A, 6, In, false, &D::ModeSense6},
      {0x1B, 6, None, false, &D::StartStopUnit},
      {0x1E, 6, None, false, &D::PreventAllow},
      {0x23, 10, In, false, &D::ReadFormatCapacities},
      {0x25, 10, In, true, &D::ReadCapacity},
      {0x28, 10, In, true, &D::Read10},
      {0x2A, 10, Out, true, &D::Write10},
      {0x2B, 10, None, true, &D::Seek},
      {0x35, 10, None, true, &D::SynchronizeCache},
      {0x42, 10, In, true, &D::ReadSubChannel},
      {0x43, 10, In, true, &D::ReadTocPmaAtip},
      {0x45, 10, None, true, &D::PlayAudio10},
      {0x46, 10, In, false, &D::GetConfiguration},
      {0x47, 10, None, true, &D::PlayAudioMsf},
      {0x4A, 10, In, false, &D::GetEventStatus},
      {0x4B, 10, None, true, &D::PauseResume},
      {0x51, 10, In, true, &D::ReadDiscInformation},
      {0x52, 10, In, true, &D::ReadTrackInformation},
      {0x53, 10, None, true, &D::ReserveTrack},
      {0x54, 10, Out, true, &D::SendOpcInformation},
      {0x55, 10, Out, false, &D::ModeSelect10},
      {0x5A, 10, In, false, &D::ModeSense10},
      {0x5B, 10, None, true, &D::CloseTrackSession},
      {0x5C, 10, In, false, &D::ReadBufferCapacity},
      {0x5D, 10, Out, true, &D::SendCueSheet},
      {0xA1, 12, None, true, &D::Blank},
      {0xA5, 12, None, true, &D::PlayAudio12},
      {0xA8, 12, In, true, &D::Read12},
      {0xAA, 12, Out, true, &D::Write12},
      {0xAC, 12, In, false, &D::GetPerformance},
      {0xB9, 12, In, true, &D::ReadCdMsf},
      {0xBB, 12, None, false, &D::SetCdSpeed},
      {0xBD, 12, In, false, &D::MechanismStatus},
      {0xBE, 12, In, true, &D::ReadCd},
  };
  for (const CommandEntry& entry : kCommands) {
    if (entry.opcode == opcode) return &entry;
  }
  return nullptr;
}

// The folder must exist before its lock is tried. Failing to get the lock is not an error: the
// drive starts as in use, and Execute tries again on later commands. Faults are added without the
// mutex because no other thread can hold the object yet.
MmcDrive::MmcDrive(const DeviceSpec& spec, std::string canonicalDir)
    : DriveBay(spec, std::move(canonicalDir)),
      buffer_(spec.bufferBlocks ? spec.bufferBlocks : kDefaultBufferBlocks, spec.speed,
              spec.speedFactor) {
  if (!Files().MakeDirectories(spec_.mediumDir))
    throw std::runtime_error("cannot use the drive folder " + spec_.mediumDir);
  // Byte 1 of both pages counts the ten bytes after it. Bit 2 of controlPage_[2] starts clear,
  // which makes SenseBytes use the fixed format.
  recoveryPage_ = {0x01, 0x0A, 0x00, 0x05, 0, 0, 0, 0, 0x05, 0, 0, 0};
  controlPage_ = {0x0A, 0x0A, 0x00, 0x00, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
  writePage_ = DefaultWritePage();
  buffer_.SetSpeed(static_cast<std::uint8_t>(writeSpeed_ / kOneX));
  for (const std::string& text : spec_.faults) {
    Fault fault;
    std::string error;
    if (!ParseFault(text, &fault, &error)) throw std::runtime_error(error);
    AddFaultLocked(fault);
  }
  if (folder_.TryLock())
    LoadDriveState();
  else
    inUse_ = true;
}

MmcDrive::~MmcDrive() = default;

// Call only with the folder lock held. inUse_ is cleared first because SaveDriveState refuses to
// write while it is set.
void MmcDrive::LoadDriveState() {
  inUse_ = false;
  DriveStateRecord state;
  std::string error;
  if (folder_.Load(&state)) {
    trayOpen_ = state.trayOpen;
    preventRemoval_ = state.preventRemoval;
    // An empty name is a drive saved with nothing loaded, so no blank disc is made for it.
    if (!state.medium.empty()) AttachMedium(folder_.ResolveMedium(state.medium), &error);
    if (state.model != "mmc") SaveDriveState(&error);
  } else {
    // With no saved state, a medium lying directly in the drive folder wins. Only without one is a
    // blank 74-minute disc created in the "disc" subfolder.
    const std::string disc = spec_.mediumDir + "/disc";
    if (Files().Exists(spec_.mediumDir + "/medium.txt")) {
      AttachMedium(spec_.mediumDir, &error);
    } else if (Medium::CreateBlank(disc, kCapacity74Min, DiscSize::Mm120, &error)) {
      AttachMedium(disc, &error);
    }
    SaveDriveState(&error);
  }
}

// While the drive is in use this returns false without setting the error text, so callers must
// look at the result.
bool MmcDrive::SaveDriveState(std::string* error) {
  if (inUse_) return false;
  DriveStateRecord state;
  state.medium = folder_.StoreMedium(mediumDir_);
  state.trayOpen = trayOpen_;
  state.preventRemoval = preventRemoval_;
  state.model = "mmc";
  return folder_.Save(state, error);
}

// The new medium is opened before the old one is replaced, so a failed attach leaves the current
// medium and its folder name as they were. Telling the host about the change is left to
// MediumChanged.
bool MmcDrive::AttachMedium(const std::string& dir, std::string* error) {
  auto medium = Medium::Open(dir, error);
  if (!medium) return false;
  medium_ = std::move(medium);
  mediumDir_ = dir;
  return true;
}

// Call after medium_ has its new value, since the attention, the event and the loading time all
// depend on it.
void MmcDrive::MediumChanged() {
  DropRecordingState();
  unitAttention_ = medium_ != nullptr;
  mediaEvent_ = medium_ ? 2 : 3;
  loading_ = medium_ != nullptr && spec_.speed != SpeedModel::Instant;
  if (loading_) {
    const double factor =
        spec_.speed == SpeedModel::Factor && spec_.speedFactor > 0 ? spec_.speedFactor : 1.0;
    // A speed factor of 3 shortens the 1500 ms to 500 ms; any model other than Factor that gets
    // here waits the full time.
    readyAtTick_ = dwhost::TickCount() + static_cast<std::uint32_t>(kLoadingMs / factor);
  }
}

void MmcDrive::DropRecordingState() {
  if (medium_) medium_->EndSimulation();
  cue_ = CuePlan();
  raw_.reset();
  broken_ = false;
  reservedLength_ = 0;
  buffer_.Clear();
  busySense_.reset();
  audioStatus_ = 0x15;
}

// The busy period ends lazily: no timer runs, and the first call after the deadline drops the
// stored sense.
bool MmcDrive::Busy(Sense* sense) {
  if (!busySense_) return false;
  const std::uint32_t now = dwhost::TickCount();
  if (TickReached(now, busyUntilTick_)) {
    busySense_.reset();
    return false;
  }
  *sense = *busySense_;
  // Progress indication in the sense-key specific bytes, 0 to 65535.
  const std::uint32_t span = std::max<std::uint32_t>(1, busyUntilTick_ - busyStartTick_);
  const std::uint32_t done = std::min(span, now - busyStartTick_);
  // 500 ms into a 2000 ms span gives 500 * 65535 / 2000 = 16383. The product needs 64 bits, as it
  // would overflow 32 once more than 65537 ms have passed.
  sense->information = static_cast<std::uint32_t>(std::uint64_t{done} * 65535 / span);
  return true;
}

// A close or blank with the immediate bit: at instant speed it is over at once; otherwise the
// drive stays busy for as long as writing `blocks` takes at the write speed.
void MmcDrive::StartBusy(const Sense& sense, std::uint32_t blocks) {
  if (spec_.speed == SpeedModel::Instant) return;
  // Blocks pass at 75 a second at single speed, so 4x gives 0.3 blocks per ms and 3000 blocks take
  // about 10 seconds.
  double blocksPerMs = (writeSpeed_ / double{kOneX}) * 75.0 / 1000.0;
  if (spec_.speed == SpeedModel::Factor && spec_.speedFactor > 0) blocksPerMs *= spec_.speedFactor;
  busyStartTick_ = dwhost::TickCount();
  busyUntilTick_ = busyStartTick_ + static_cast<std::uint32_t>(blocks / blocksPerMs);
  busySense_ = sense;
}

std::vector<std::uint8_t> MmcDrive::SenseBytes(const Sense& s) const {
  const bool descriptor = controlPage_[2] & 0x04;
  std::vector<std::uint8_t> out = descriptor ? DescriptorSense(s) : FixedSense(s);
  // Busy leaves its progress in the information member, so for these two codes the value must not
  // go out as a block address. The descriptor form is left as it was built.
  if (s.key == 2 && s.asc == 0x04 && (s.ascq == 0x04 || s.ascq == 0x08) && !descriptor) {
    // Progress: SKSV and the fraction done instead of the information field.
    out[0] = 0x70;
    // Bytes 3 to 6 are the fixed format's information field, and 0x70 drops its valid bit. A
    // progress of 16383 then goes out as 0x3F, 0xFF in bytes 16 and 17.
    std::memset(out.data() + 3, 0, 4);
    out[15] = 0x80;
    out[16] = static_cast<std::uint8_t>(s.information >> 8);
    out[17] = static_cast<std::uint8_t>(s.information);
  }
  return out;
}

// The order decides which sense the host sees: an injected not-ready period, then a missing medium
// or open tray, then loading, then a running close or blank.
bool MmcDrive::CheckReady(Reply* reply) {
  const std::uint32_t now = dwhost::TickCount();
  for (ActiveFault& active : faults_) {
    if (active.fault.kind != FaultKind::NotReady || active.done) continue;
    // The period runs from the moment the fault was added, not from the first command that meets
    // it.
    if (TickReached(now, active.startTick + active.fault.milliseconds)) {
      active.done = true;
    } else {
      *reply = Reply::Check(sense::kNotReady);
      return false;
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
  Sense busy;
  if (Busy(&busy)) {
    *reply = Reply::Check(busy);
    return false;
  }
  return true;
}

// A swap is triggered either by a count of TEST UNIT READY commands or by elapsed time. With
// turCount 3 the third one swaps the disc, and Execute then answers that same command with the
// medium change.
void MmcDrive::ApplySwaps(std::uint8_t opcode) {
  const std::uint32_t now = dwhost::TickCount();
  for (ActiveFault& active : faults_) {
    if (active.fault.kind != FaultKind::SwapMedium || active.done) continue;
    bool due = false;
    if (active.fault.turCount > 0)
      due = opcode == 0x00 && ++active.seen >= active.fault.turCount;
    else
      due = TickReached(now, active.startTick + active.fault.milliseconds);
    if (!due) continue;
    // Marked before the attach, so a swap whose folder cannot be opened is not tried again.
    active.done = true;
    std::string error;
    if (AttachMedium(active.fault.mediumDir, &error)) {
      trayOpen_ = false;
      MediumChanged();
      SaveDriveState(&error);
    }
  }
}

// Returns true when the reply is filled and the command must not run. The first fault that fires
// ends the loop, so later ones do not count this command.
bool MmcDrive::ApplyFaults(std::uint8_t opcode, Reply* reply) {
  for (ActiveFault& active : faults_) {
    if (active.done) continue;
    const Fault& f = active.fault;
    if (f.kind != FaultKind::FailCommand && f.kind != FaultKind::Busy) continue;
    // A negative opcode matches every command that reaches this point.
    if (f.opcode >= 0 && f.opcode != opcode) continue;
    // With nth 3 the first two matching commands pass and the third fails. If andLater is set the
    // fault stays active, so the fourth (seen 4) fails too.
    if (++active.seen < f.nth) continue;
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

// The mutex is held for the whole command, including any Slow delay, so commands and the
// management calls below run one at a time.
ScsiResult MmcDrive::Execute(const ScsiCommand& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  Request request{command.cdb, command.cdbLength, command.data,
                  command.data ? command.dataLength : 0};
  // Every exit goes through here, so that a check condition is both returned with its sense bytes
  // and kept for a later REQUEST SENSE.
  auto answer = [&](Reply r) {
    if (r.status == kStatusCheckCondition) {
      lastSense_ = r.sense;
      haveLastSense_ = true;
    }
    ScsiResult result;
    result.targetStatus = r.status;
    result.transferred = std::min(r.transferred, request.dataLength);
    if (r.status == kStatusCheckCondition) result.sense = SenseBytes(r.sense);
    return result;
  };
  if (!request.cdb || request.cdbLength < 6) return answer(Reply::Check(sense::kInvalidOpcode));
  const std::uint8_t opcode = request.cdb[0];

  // Delays add up: two Slow faults of 100 and 200 ms hold each command for 300 ms.
  for (const ActiveFault& active : faults_) {
    if (active.fault.kind == FaultKind::Slow && active.fault.milliseconds)
      dwhost::Sleep(active.fault.milliseconds);
  }
  // Each command retries the lock while another process holds the folder. Once it succeeds, the
  // state is read afresh and MediumChanged raises an attention, as the disc may differ.
  if (inUse_ && folder_.TryLock()) {
    LoadDriveState();
    MediumChanged();
  }
  if (inUse_ && opcode != 0x12) return answer(Reply::Check(sense::kInUse));

  const CommandEntry* entry = FindCommand(opcode);
  if (!entry) return answer(Reply::Check(sense::kInvalidOpcode));
  if (request.cdbLength < entry->length) return answer(Reply::Check(sense::kInvalidOpcode));
  // The link bit of the control byte and LUN bits of old CDBs are not supported.
  if (request.cdb[entry->length - 1] & 0x01) return answer(Reply::Check(sense::kInvalidField));
  // The top three bits of byte 1 carried the LUN in six-byte commands; 0x20 gives 1 and is
  // refused. INQUIRY and REQUEST SENSE are let through to their handlers.
  if (entry->length == 6 && (request.cdb[1] >> 5) != 0 && opcode != 0x12 && opcode != 0x03)
    return answer(Reply::Check(sense::kInvalidLun));
  // The data phase must go the command's way.
  const bool hasData = request.dataLength > 0;
  // A command without data still accepts a buffer meant for reading; only data sent towards the
  // drive is refused.
  if (hasData && ((entry->dir == DataDir::In && command.direction == Direction::ToTarget) ||
                  (entry->dir == DataDir::Out && command.direction == Direction::FromTarget) ||
                  (entry->dir == DataDir::None && command.direction == Direction::ToTarget))) {
    return answer(Reply::Check(sense::kDataPhase));
  }

  if (!PassesAttention(opcode)) {
    Reply reply;
    // Injected failures come before swaps and the attention, so a command failed here leaves a
    // pending attention for the next one.
    if (ApplyFaults(opcode, &reply)) return answer(reply);
    ApplySwaps(opcode);
    // Reported once, in place of running the command. With the tray open it stays pending.
    if (unitAttention_ && medium_ && !trayOpen_) {
      unitAttention_ = false;
      return answer(Reply::Check(sense::kMediumChanged));
    }
  }
  // REQUEST SENSE must still find the sense of the command before it; any other command that gets
  // this far discards it.
  if (opcode != 0x03) haveLastSense_ = false;
  Reply reply;
  if (entry->needsMedium && !CheckReady(&reply)) return answer(reply);
  return answer((this->*(entry->handler))(request));
}

// The answer is cut to the allocation length: 34 bytes with an allocation of 8 sends 8. If the
// host buffer cannot hold even that, nothing is copied and the command fails.
Reply MmcDrive::In(const Request& request, const void* bytes, std::size_t size,
                   std::size_t allocation) {
  const std::size_t n = std::min(size, allocation);
  if (n > request.dataLength) return Reply::Check(sense::kDataPhase);
  if (n > 0) std::memcpy(request.data, bytes, n);
  Reply reply;
  reply.transferred = n;
  return reply;
}

bool MmcDrive::ParametersFit(const Request& request, std::size_t length, Reply* failure) {
  if (length <= request.dataLength) return true;
  *failure = Reply::Check(sense::kDataPhase);
  return false;
}

// These are the MMC profile numbers: 0x0008 CD-ROM, 0x0009 CD-R, 0x000A CD-RW, and 0 for no usable
// medium.
std::uint16_t MmcDrive::CurrentProfile() const {
  if (!medium_ || trayOpen_) return 0x0000;
  if (IsPressed()) return 0x0008;
  return Info().rewritable ? 0x000A : 0x0009;
}

// ATIP start of the lead-in: 97:26:66 on 74-minute (and smaller) discs, 97:15:00 on longer ones.
std::int32_t MmcDrive::AtipLeadIn() const {
  const bool longDisc = medium_ && Info().capacityBlocks > kCapacity74Min;
  // 450000 blocks are 100 minutes (100 * 60 * 75), so the lead-in address is counted back from
  // there and comes out negative.
  return longDisc ? MsfToLba(97, 15, 0) - 450000 : MsfToLba(97, 26, 66) - 450000;
}

// Needs a medium, as medium_ is used without a check.
std::int32_t MmcDrive::InvisibleTrackStart() const {
  if (const TrackRecord* open = medium_->OpenTrack()) return open->start;
  return medium_->NextWritableAddress() + kPregapBlocks;
}

std::int32_t MmcDrive::LastRecordedBlock() const {
  const MediumInfo& info = Info();
  // Searches from the newest session back, so an open last session is passed over. A lead-out at
  // 10000 gives 9999. With no closed session the end of the last track counts, or 0 on an empty
  // disc.
  for (auto s = info.sessions.rbegin(); s != info.sessions.rend(); ++s) {
    if (s->closed) return s->leadOutStart - 1;
  }
  return info.tracks.empty() ? 0 : info.tracks.back().End() - 1;
}

// ---- management ----

bool MmcDrive::AddFault(const Fault& fault, std::string*) {
  std::lock_guard<std::mutex> lock(mutex_);
  AddFaultLocked(fault);
  return true;
}

// The caller holds mutex_, except in the constructor. The tick and block count taken here are the
// baseline for the fault's limits.
void MmcDrive::AddFaultLocked(const Fault& fault) {
  if (fault.kind == FaultKind::Jitter) return;  // the writer reads audio exactly
  ActiveFault active;
  active.fault = fault;
  active.startTick = dwhost::TickCount();
  active.startBlock = blocksWritten_;
  faults_.push_back(active);
}

void MmcDrive::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

bool MmcDrive::CurrentInfo(MediumInfo* info) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The tray is not looked at, so a disc in an open tray is still described.
  if (!medium_) return false;
  *info = Info();
  return true;
}

}  // namespace mmc
}  // namespace dwemu::detail
