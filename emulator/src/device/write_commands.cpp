// Writing: the track set-up (E2), WRITE(10), SYNCHRONIZE CACHE, closing tracks, sessions and the
// disc (E3), the disc-at-once cue sheet (E6) and track reservation (E7).
//
// Model 1 writes at its next writable address whatever the WRITE(10) address says. A track-at-
// once track opens with its first write after the set-up; SYNCHRONIZE CACHE ends it (the drive
// writes its two run-out blocks). With the test-write bit of page 0x23 set, every step runs on a
// simulated copy of the medium state and nothing reaches the medium.
#include <algorithm>

#include "device/bytes.h"
#include "device/corrupt_fault.h"
#include "device/cue_sheet.h"
#include "device/drive.h"
#include "medium/track_control.h"

namespace dwemu::detail {

void EmulatedDrive::EnterWriteMode() {
  if (mode_.testWrite) {
    medium_->BeginSimulation();
  } else if (medium_->Simulating()) {
    medium_->EndSimulation();
  }
}

Reply EmulatedDrive::SetUpTrack(const Request& request) {
  if (IsPressed()) return Reply::Check(sense::kNotRecordable);
  if (dao_.active) return Reply::Check(sense::kWriteSequence);
  EnterWriteMode();
  if (medium_->HasOpenTrack()) {
    // A track left open by a recording that broke off earlier (the disc was ejected or the
    // writing process ended) is closed as it stands before the next one begins; the stream
    // still being written, or one that just under-ran, must be ended first.
    if (setup_.valid || underrun_) return Reply::Check(sense::kWriteSequence);
    Reply closed = CloseOpenTrack();
    if (closed.status != kStatusGood) return closed;
  }
  if (!medium_->Appendable()) return Reply::Check(sense::kDiscClosed);
  TrackMode mode;
  if (!DataFormToMode(request.cdb[2], &mode)) return Reply::Check(sense::kInvalidField);
  const std::uint8_t control = request.cdb[3] >> 4;
  const int number = request.cdb[4];
  if (number != medium_->NextTrackNumber()) return Reply::Check(sense::kInvalidField);
  if (((control & 0x4) != 0) != (mode != TrackMode::Audio))
    return Reply::Check(sense::kInvalidField);
  if (UserBlockSize(mode) != mode_.blockLength) return Reply::Check(sense::kBlockLengthMismatch);
  setup_.valid = true;
  setup_.number = number;
  setup_.mode = mode;
  setup_.control = control;
  underrun_ = false;
  buffer_.Clear();
  return Reply();
}

Reply EmulatedDrive::Write10(const Request& request) {
  if (IsPressed()) return Reply::Check(sense::kNotRecordable);
  if (underrun_) return Reply::Check(sense::kBufferUnderrun);
  const std::uint32_t count = Be16(request.cdb + 7);
  if (count == 0) return Reply();
  return dao_.active ? WriteDiscAtOnce(request, count) : WriteTrackAtOnce(request, count);
}

Reply EmulatedDrive::WriteTrackAtOnce(const Request& request, std::uint32_t count) {
  if (!setup_.valid) return Reply::Check(sense::kWriteSequence);
  const std::uint32_t blockSize = UserBlockSize(setup_.mode);
  if (request.dataLength < static_cast<std::size_t>(count) * blockSize) {
    return Reply::Check(sense::kBlockLengthMismatch);
  }
  if (!medium_->HasOpenTrack()) {
    TrackRecord track = TrackFromControl(setup_.mode, setup_.control);
    if (reservation_.valid && reservation_.number == setup_.number)
      track.reserved = reservation_.length;
    std::string error;
    if (!medium_->BeginTrack(track, false, &error)) return Reply::Check(sense::kDiscClosed);
    buffer_.BeginStream();
  } else if (buffer_.TakeUnderrun() && !medium_->Simulating()) {
    // The host left the drive without data longer than its buffer lasts: the laser stopped
    // and the track cannot be continued.
    underrun_ = true;
    return Reply::Check(sense::kBufferUnderrun);
  }
  const TrackRecord* open = medium_->OpenTrack();
  if (open->reserved && open->length + count > open->reserved)
    return Reply::Check(sense::kAddressOutOfRange);
  Reply reply = StoreBlocks(request.data, count, blockSize);
  if (reply.status == kStatusGood) reply.transferred = static_cast<std::size_t>(count) * blockSize;
  return reply;
}

Reply EmulatedDrive::StoreBlocks(const std::uint8_t* data, std::uint32_t count,
                                 std::uint32_t blockSize) {
  if (static_cast<std::int64_t>(medium_->NextWritableAddress()) + count > Info().LeadOutLimit()) {
    return Reply::Check(sense::kAddressOutOfRange);
  }
  for (ActiveFault& active : faults_) {
    if (active.done || active.fault.kind != FaultKind::RemoveMediumAt) continue;
    const std::uint64_t due = active.startBlock + active.fault.block;
    if (blocksWritten_ + count <= due) continue;
    active.done = true;
    // The blocks before the fault reach the disc; then the disc is gone, its track left open.
    const auto before = static_cast<std::size_t>(due - std::min(due, blocksWritten_));
    std::string error;
    if (before > 0) medium_->AppendBlocks(data, before, &error);
    blocksWritten_ += before;
    medium_.reset();
    mediumDir_.clear();
    setup_ = TrackSetup();
    dao_ = DiscAtOncePlan();
    buffer_.Clear();
    SaveDriveState(&error);
    return Reply::Check(sense::kNoMediumTrayClosed);
  }
  buffer_.Accept(count);
  std::string error;
  std::vector<std::uint8_t> corrupted;
  data = WithCorruptBlock(faults_, blocksWritten_, data, count, blockSize, corrupted);
  if (!medium_->AppendBlocks(data, count, &error)) return Reply::Check(sense::kWriteError);
  blocksWritten_ += count;
  return Reply();
}

Reply EmulatedDrive::CloseOpenTrack() {
  std::string error;
  const TrackRecord* open = medium_->OpenTrack();
  const bool wasReserved = open && reservation_.valid && reservation_.number == open->number;
  if (open && !medium_->CloseTrack(dao_.active ? 0 : kRunOutBlocks, &error))
    return Reply::Check(sense::kWriteError);
  if (wasReserved) reservation_ = Reservation();
  setup_ = TrackSetup();
  return Reply();
}

Reply EmulatedDrive::SynchronizeCache(const Request&) {
  buffer_.Drain();
  if (dao_.active) return FinishDiscAtOnce(dao_.position >= dao_.leadOut);
  if (underrun_) return Reply();
  if (setup_.valid && medium_->HasOpenTrack()) return CloseOpenTrack();
  return Reply();
}

Reply EmulatedDrive::CloseTrackSession(const Request& request) {
  if (IsPressed()) return Reply::Check(sense::kNotRecordable);
  if (dao_.active) return Reply::Check(sense::kWriteSequence);
  const std::uint8_t what = request.cdb[8];
  if (what > 2) return Reply::Check(sense::kInvalidField);
  EnterWriteMode();
  buffer_.Drain();
  underrun_ = false;
  if (medium_->HasOpenTrack()) {
    Reply reply = CloseOpenTrack();
    if (reply.status != kStatusGood) return reply;
  }
  setup_ = TrackSetup();
  if (what == 2) return Reply();
  const MediumInfo& info = Info();
  std::string error;
  if (!info.sessions.empty() && !info.sessions.back().closed &&
      info.sessions.back().firstTrack != 0) {
    if (!medium_->CloseSession(what == 0, mode_.discFormat, &error))
      return Reply::Check(sense::kCloseFailed);
    return Reply();
  }
  if (what == 0 && !info.sessions.empty() && !info.finalized) {
    if (!medium_->Finalize(&error)) return Reply::Check(sense::kCloseFailed);
    return Reply();
  }
  return Reply::Check(info.finalized ? sense::kDiscClosed : sense::kWriteSequence);
}

Reply EmulatedDrive::SendCueSheet(const Request& request) {
  if (IsPressed()) return Reply::Check(sense::kNotRecordable);
  const std::size_t length = Be16(request.cdb + 7);
  if (request.dataLength < length) return Reply::Check(sense::kParameterListLength);
  const std::uint8_t format = request.cdb[2];
  if (format != 0x00 && format != 0x10 && format != 0x20) return Reply::Check(sense::kInvalidField);
  EnterWriteMode();
  if (!medium_->Appendable()) return Reply::Check(sense::kDiscClosed);
  if (!Info().IsBlank() || setup_.valid || dao_.active) return Reply::Check(sense::kWriteSequence);
  DiscAtOncePlan plan;
  if (!ParseCueSheet(request.data, length, &plan)) return Reply::Check(sense::kBadCueSheet);
  if (plan.leadOut > Info().LeadOutLimit() ||
      plan.tracks.front().pregapStart < medium_->NextWritableAddress()) {
    return Reply::Check(sense::kBadCueSheet);
  }
  plan.active = true;
  plan.discFormat = format;
  plan.position = plan.tracks.front().pregapStart;
  plan.current = plan.tracks.size();
  dao_ = plan;
  mode_.discFormat = format;
  buffer_.Clear();
  Reply reply;
  reply.transferred = length;
  return reply;
}

Reply EmulatedDrive::WriteDiscAtOnce(const Request& request, std::uint32_t count) {
  // Every block of the stream belongs to one track of the cue sheet and has its block size.
  auto trackAt = [&](std::int32_t lba) -> std::size_t {
    for (std::size_t i = 0; i < dao_.tracks.size(); ++i) {
      if (lba >= dao_.tracks[i].pregapStart && lba < dao_.tracks[i].end) return i;
    }
    return dao_.tracks.size();
  };
  std::size_t needed = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t t = trackAt(dao_.position + static_cast<std::int32_t>(i));
    if (t == dao_.tracks.size()) return Reply::Check(sense::kStreamMismatch);
    needed += UserBlockSize(dao_.tracks[t].mode);
  }
  if (request.dataLength < needed) return Reply::Check(sense::kStreamMismatch);

  const std::uint8_t* data = request.data;
  std::uint32_t left = count;
  while (left > 0) {
    const std::size_t t = trackAt(dao_.position);
    const CueTrack& cue = dao_.tracks[t];
    if (t != dao_.current) {
      std::string error;
      if (medium_->HasOpenTrack() && !medium_->CloseTrack(0, &error))
        return Reply::Check(sense::kWriteError);
      TrackRecord track = TrackFromControl(cue.mode, cue.control);
      track.pregapStart = cue.pregapStart;
      track.dataStart = cue.pregapStart;
      track.start = cue.start;
      if (!medium_->BeginTrack(track, true, &error)) return Reply::Check(sense::kStreamMismatch);
      if (dao_.current == dao_.tracks.size()) buffer_.BeginStream();
      dao_.current = t;
    }
    if (buffer_.TakeUnderrun() && !medium_->Simulating()) {
      underrun_ = true;
      return Reply::Check(sense::kBufferUnderrun);
    }
    const std::uint32_t run = static_cast<std::uint32_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(cue.end) - dao_.position));
    const std::uint32_t blockSize = UserBlockSize(cue.mode);
    Reply reply = StoreBlocks(data, run, blockSize);
    if (reply.status != kStatusGood) return reply;
    data += static_cast<std::size_t>(run) * blockSize;
    dao_.position += static_cast<std::int32_t>(run);
    left -= run;
  }
  Reply reply;
  reply.transferred = needed;
  return reply;
}

// The end of a disc-at-once stream: with every announced block written the drive writes lead-in
// and lead-out and closes the disc; a stream that stopped early leaves the written tracks in an
// open session and is reported.
Reply EmulatedDrive::FinishDiscAtOnce(bool complete) {
  std::string error;
  const std::uint8_t format = dao_.discFormat;
  dao_.active = false;
  if (medium_->HasOpenTrack() && !medium_->CloseTrack(0, &error)) {
    dao_ = DiscAtOncePlan();
    return Reply::Check(sense::kWriteError);
  }
  dao_ = DiscAtOncePlan();
  if (!complete) return Reply::Check(sense::kStreamStopped);
  if (!medium_->CloseSession(true, format, &error)) return Reply::Check(sense::kCloseFailed);
  return Reply();
}

Reply EmulatedDrive::ReserveTrack(const Request& request) {
  if (IsPressed()) return Reply::Check(sense::kNotRecordable);
  if (!medium_->Appendable()) return Reply::Check(sense::kDiscClosed);
  if (medium_->HasOpenTrack() || setup_.valid || dao_.active)
    return Reply::Check(sense::kWriteSequence);
  const std::uint32_t length = Be32(request.cdb + 5);
  if (length == 0) return Reply::Check(sense::kInvalidField);
  if (static_cast<std::int64_t>(medium_->NextWritableAddress()) + kPregapBlocks + length >
      Info().LeadOutLimit()) {
    return Reply::Check(sense::kAddressOutOfRange);
  }
  reservation_.valid = true;
  reservation_.number = medium_->NextTrackNumber();
  reservation_.length = length;
  reservation_.control = request.cdb[2] & 0x0F;
  return Reply();
}

}  // namespace dwemu::detail
