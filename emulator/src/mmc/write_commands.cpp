// Writing: WRITE(10/12) at the next writable address, track at once; SYNCHRONIZE CACHE, CLOSE
// TRACK/SESSION, RESERVE TRACK, BLANK (CD-RW) and SEND OPC INFORMATION.
//
// A track-at-once track opens with its first write at the invisible track's start (the drive
// writes the 150-block pre-gap before it) and ends with CLOSE TRACK (the drive writes its two
// run-out blocks). Mode page 0x05 says how: write type, test write, BUFE, the track's control
// nibble, the data block type, multi-session, catalog number and ISRC.
#include <algorithm>
#include <cstring>

#include "device/corrupt_fault.h"
#include "medium/track_control.h"
#include "mmc/mmc_drive.h"

namespace dwemu::detail::mmc {
namespace {

// Takes host blocks from a WRITE command to the medium and closes tracks and sessions. Write10 and
// Write12 decode their CDBs and meet in Write, which picks the cue sheet, raw or track-at-once
// path; WriteIncremental checks the data, opens a track if needed and passes the blocks to
// StoreBlocks, which appends them. The handlers share writePage_, the stream buffer, broken_ and
// reservedLength_. A reservation has to come before the write that opens its track.
struct BlockType {
  TrackMode mode;
  std::uint32_t hostSize;  // bytes a block the host sends
};

// Maps the page's data block type to a track mode and the size the host sends. Types 10 and 11
// give the same mode without and with 8 subheader bytes (2048 and 2056), as do 12 and 13. Other
// types return false and leave out untouched.
bool TaoBlockType(std::uint8_t type, BlockType* out) {
  switch (type) {
    case 0:
      *out = {TrackMode::Audio, 2352};
      return true;
    case 8:
      *out = {TrackMode::Mode1, 2048};
      return true;
    case 9:
      *out = {TrackMode::Mode2, 2336};
      return true;
    case 10:
      *out = {TrackMode::Mode2Form1, 2048};
      return true;
    case 11:
      *out = {TrackMode::Mode2Form1, 2056};
      return true;
    case 12:
      *out = {TrackMode::Mode2Form2, 2324};
      return true;
    case 13:
      *out = {TrackMode::Mode2Form2, 2332};
      return true;
  }
  return false;
}

// Printable text of a page 0x05 field whose first byte holds the valid bit.
std::string ValidText(const std::uint8_t* field, std::size_t size) {
  if (!(field[0] & 0x80)) return {};
  // size leaves out the valid-bit byte: the ISRC at page byte 32 with size 12 is read from bytes
  // 33 to 44. A NUL cuts the text short, so callers check its length.
  std::string text(reinterpret_cast<const char*>(field + 1), size);
  text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
  return text;
}

}  // namespace

// Brings the medium's simulation in line with the test write bit, so a host that clears the bit
// between two commands gets real writes from then on.
void MmcDrive::EnterWriteMode() {
  const bool test = writePage_[2] & 0x10;
  if (test)
    medium_->BeginSimulation();
  else if (medium_->Simulating())
    medium_->EndSimulation();
}

// The top two bits hold the multi-session field: 0 allows no further session, so closing this one
// finalises the disc; 0xC0 gives 3 and does not.
bool MmcDrive::Finalizing() const { return (writePage_[3] >> 6) == 0; }

Reply MmcDrive::Write10(const Request& request) {
  const auto cdb = CdbAs<Rw10Cdb>(request.cdb);
  if (cdb.flags & 0x07) return Reply::Check(sense::kInvalidField);
  return Write(request, static_cast<std::int32_t>(Be32(cdb.lba)), Be16(cdb.length));
}

Reply MmcDrive::Write12(const Request& request) {
  const auto cdb = CdbAs<Rw12Cdb>(request.cdb);
  if (cdb.flags & 0x07) return Reply::Check(sense::kInvalidField);
  return Write(request, static_cast<std::int32_t>(Be32(cdb.lba)), Be32(cdb.length));
}

Reply MmcDrive::Write(const Request& request, std::int32_t lba, std::uint32_t count) {
  if (IsPressed()) return Reply::Check(sense::kCannotWriteMedium);
  if (count == 0) return Reply();
  if (broken_) return Reply::Check(sense::kLossOfStreaming);
  // A cue sheet in progress claims the data, whatever write type the page now holds.
  if (cue_.active) return WriteCueStream(request, lba, count);
  const std::uint8_t type = writePage_[2] & 0x0F;
  EnterWriteMode();
  if (type == 3) return WriteRaw(request, lba, count);
  if (type != 1) return Reply::Check(sense::kSequenceError);  // SAO needs its cue sheet first
  return WriteIncremental(request, lba, count);
}

Reply MmcDrive::WriteIncremental(const Request& request, std::int32_t lba, std::uint32_t count) {
  BlockType block;
  if (!TaoBlockType(writePage_[4] & 0x0F, &block)) return Reply::Check(sense::kIllegalModeForTrack);
  const std::uint8_t control = writePage_[3] & 0x0F;
  // Control bit 0x04 marks a data track and must disagree with Audio: audio with control 4 and
  // Mode 1 with control 0 are both refused.
  if (((control & 0x04) != 0) == (block.mode == TrackMode::Audio))
    return Reply::Check(sense::kIllegalModeForTrack);
  // 64 bits, because WRITE(12) has a 32-bit count: 0x200000 blocks of 2048 bytes are 2^32, which
  // would wrap to 0.
  const std::uint64_t bytes = std::uint64_t{count} * block.hostSize;
  if (bytes > kMaxTransfer) return Reply::Check(sense::kInvalidField);
  if (bytes > request.dataLength) return Reply::Check(sense::kDataPhase);
  const TrackRecord* open = medium_->OpenTrack();
  if (!open && !medium_->Appendable()) return Reply::Check(sense::kInvalidWriteAddress);
  const std::int32_t expected = open ? medium_->NextWritableAddress() : InvisibleTrackStart();
  if (lba != expected) return Reply::Check(AtBlockSense(sense::kInvalidWriteAddress, lba));
  if (open && open->mode != block.mode) return Reply::Check(sense::kIllegalModeForTrack);
  if (static_cast<std::int64_t>(lba) + count > Info().LeadOutLimit())
    return Reply::Check(sense::kLbaOutOfRange);
  if (!open) {
    TrackRecord track = TrackFromControl(block.mode, control);
    track.reserved = reservedLength_;
    if (track.IsAudio()) track.isrc = ValidText(&writePage_[32], 12);
    if (track.isrc.size() != 12) track.isrc.clear();
    std::string error;
    if (!medium_->BeginTrack(track, false, &error))
      return Reply::Check(sense::kInvalidWriteAddress);
    // The reservation is used up once the track exists; a failed BeginTrack leaves it for another
    // try.
    reservedLength_ = 0;
    buffer_.BeginStream();
  } else if (buffer_.TakeUnderrun() && !medium_->Simulating() && !(writePage_[2] & 0x40)) {
    // Without buffer under-run protection the laser stopped: the track cannot go on.
    broken_ = true;
    return Reply::Check(sense::kLossOfStreaming);
  }
  // Fetched again, as open is still null if the track was begun just above.
  open = medium_->OpenTrack();
  // A reserved length of 0 means no limit. With 300 reserved and 290 written, 16 more blocks would
  // reach 306 and are refused, while 10 fit.
  if (open->reserved && open->length + count > open->reserved)
    return Reply::Check(sense::kLbaOutOfRange);
  std::vector<std::uint8_t> converted;
  const std::uint8_t* data = request.data;
  const std::uint32_t stored = UserBlockSize(block.mode);
  if (stored != block.hostSize) {
    // Form 1 and Form 2 data without its subheader: the drive adds a plain data subheader.
    const std::uint8_t submode = block.mode == TrackMode::Mode2Form1 ? 0x08 : 0x28;
    converted.assign(std::size_t{count} * stored, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint8_t* out = converted.data() + std::size_t{i} * stored;
      // The subheader is four bytes sent twice, so the submode goes to bytes 2 and 6. 0x08 marks
      // data; 0x28 adds the Form 2 bit.
      out[2] = out[6] = submode;
      std::memcpy(out + 8, data + std::size_t{i} * block.hostSize, block.hostSize);
    }
    data = converted.data();
  }
  Reply reply = StoreBlocks(data, count);
  if (reply.Good()) reply.transferred = static_cast<std::size_t>(bytes);
  return reply;
}

// Appends blocks, playing out a planned medium removal first. A fault due at block 100 with 90
// written and 16 coming lets 10 blocks through, then drops the medium. A write that ends at 100
// passes it by, and the next one triggers it with nothing appended. After a removal, callers must
// not use medium_ or a track pointer taken from it.
Reply MmcDrive::StoreBlocks(const std::uint8_t* data, std::uint32_t count) {
  for (ActiveFault& active : faults_) {
    if (active.done || active.fault.kind != FaultKind::RemoveMediumAt) continue;
    const std::uint64_t due = active.startBlock + active.fault.block;
    if (blocksWritten_ + count <= due) continue;
    active.done = true;
    // The blocks before the fault reach the disc; then it is gone, its track left open.
    const auto before = static_cast<std::size_t>(due - std::min(due, blocksWritten_));
    std::string error;
    if (before > 0) medium_->AppendBlocks(data, before, &error);
    blocksWritten_ += before;
    DropRecordingState();
    medium_.reset();
    mediumDir_.clear();
    mediaEvent_ = 3;
    SaveDriveState(&error);
    return Reply::Check(sense::kNoMediumTrayClosed);
  }
  buffer_.Accept(count);
  std::string error;
  std::vector<std::uint8_t> corrupted;
  const TrackRecord* open = medium_->OpenTrack();
  data = WithCorruptBlock(faults_, blocksWritten_, data, count, open ? open->blockSize : 2048,
                          corrupted);
  if (!medium_->AppendBlocks(data, count, &error)) return Reply::Check(sense::kWriteError);
  // Advanced after a successful append, since fault positions are measured against this count.
  blocksWritten_ += count;
  return Reply();
}

Reply MmcDrive::SynchronizeCache(const Request& request) {
  if (request.cdb[1] & 0xF9) return Reply::Check(sense::kInvalidField);
  buffer_.Drain();
  // A cue or raw stream that has reached its lead-out is complete, so the flush finishes it.
  // Simulation ends after that, so a test write's closing steps still run under it.
  if ((cue_.active && cue_.position && *cue_.position >= cue_.leadOut) || (raw_ && raw_->leadOut)) {
    Reply reply = raw_ ? FinishRaw() : FinishCueStream();
    if (medium_->Simulating()) medium_->EndSimulation();
    return reply;
  }
  // In track-at-once writing the cache flush closes the track being written, as real writers
  // do: cdrecord-style programs send no CLOSE TRACK between tracks.
  if (!cue_.active && (writePage_[2] & 0x0F) == 1 && medium_->HasOpenTrack())
    return CloseOpenTrack();
  return Reply();
}

Reply MmcDrive::CloseOpenTrack() {
  std::string error;
  if (!medium_->CloseTrack(kRunOutBlocks, &error)) return Reply::Check(sense::kWriteError);
  buffer_.EndStream();
  // Reset once the close succeeds: the interrupted track is over and Write accepts data again.
  broken_ = false;
  return Reply();
}

// Closes an open track first, then acts on the last session: one with tracks is closed, one closed
// already is finalised on request, and no session or one without tracks is a sequence error.
Reply MmcDrive::CloseSession(bool finalize) {
  if (medium_->HasOpenTrack()) {
    Reply closed = CloseOpenTrack();
    if (!closed.Good()) return closed;
  }
  const MediumInfo& info = Info();
  std::string error;
  if (!info.sessions.empty() && !info.sessions.back().closed &&
      info.sessions.back().firstTrack != 0) {
    const std::string catalog = ValidText(&writePage_[16], 13);
    const bool digits =
        std::all_of(catalog.begin(), catalog.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The length test is needed too, as all_of is true for the empty text of an unset catalog
    // field.
    if (catalog.size() == 13 && digits) medium_->SetCatalog(catalog, &error);
    if (!medium_->CloseSession(finalize, writePage_[8], &error))
      return Reply::Check(sense::kSessionFixation);
    return Reply();
  }
  if (!info.sessions.empty() && info.sessions.back().closed) {
    // Nothing is open: finalise if asked, else the session is already closed.
    if (finalize && !info.finalized && !medium_->Finalize(&error))
      return Reply::Check(sense::kSessionFixation);
    return Reply();
  }
  return Reply::Check(sense::kSequenceError);
}

// Closes a track (function 1) or a session (function 2). The close itself is done before the reply
// even with the immediate bit; that bit adds a busy period based on the blocks a real drive would
// write.
Reply MmcDrive::CloseTrackSession(const Request& request) {
  const auto cdb = CdbAs<CloseCdb>(request.cdb);
  if (IsPressed()) return Reply::Check(sense::kCannotWriteMedium);
  if ((cdb.immediate & 0xFE) || (cdb.function & 0xF8)) return Reply::Check(sense::kInvalidField);
  const std::uint8_t function = cdb.function & 0x07;
  const std::uint32_t number = Be16(cdb.track);
  EnterWriteMode();
  buffer_.Drain();
  Reply reply;
  std::uint32_t blocks = 0;
  if (function == 1) {
    if (cue_.active) return Reply::Check(sense::kSequenceError);
    const TrackRecord* open = medium_->OpenTrack();
    const MediumInfo& info = Info();
    if (open && number == static_cast<std::uint32_t>(open->number)) {
      reply = CloseOpenTrack();
      blocks = kRunOutBlocks;
    } else if (!open && !info.tracks.empty() &&
               number == static_cast<std::uint32_t>(info.tracks.back().number)) {
      reply = Reply();  // closed already
    } else {
      return Reply::Check(sense::kInvalidField);
    }
  } else if (function == 2) {
    reply = cue_.active ? FinishCueStream() : raw_ ? FinishRaw() : CloseSession(Finalizing());
    // A test write ends with its session: the disc reads as it was.
    if (medium_->Simulating()) medium_->EndSimulation();
    blocks = kFirstLeadOutBlocks + kLeadInBlocks;
  } else {
    return Reply::Check(sense::kInvalidField);
  }
  if (reply.Good() && (cdb.immediate & 0x01)) StartBusy(sense::kLongWrite, blocks);
  return reply;
}

// Just notes the length; WriteIncremental moves it into the track record when the first write
// opens the track. One reservation can wait at a time.
Reply MmcDrive::ReserveTrack(const Request& request) {
  const auto cdb = CdbAs<ReserveTrackCdb>(request.cdb);
  if (IsPressed()) return Reply::Check(sense::kCannotWriteMedium);
  if (cdb.flags & 0xFF) return Reply::Check(sense::kInvalidField);
  const std::uint32_t size = Be32(cdb.size);
  if (size == 0) return Reply::Check(sense::kInvalidField);
  if (medium_->HasOpenTrack() || cue_.active || reservedLength_)
    return Reply::Check(sense::kSequenceError);
  if (!medium_->Appendable()) return Reply::Check(sense::kInvalidWriteAddress);
  if (static_cast<std::int64_t>(InvisibleTrackStart()) + size > Info().LeadOutLimit())
    return Reply::Check(sense::kLbaOutOfRange);
  reservedLength_ = size;
  return Reply();
}

Reply MmcDrive::Blank(const Request& request) {
  const auto cdb = CdbAs<BlankCdb>(request.cdb);
  if (cdb.type & 0xE8) return Reply::Check(sense::kInvalidField);
  const std::uint8_t type = cdb.type & 0x07;
  if (IsPressed() || !Info().rewritable) return Reply::Check(sense::kIncompatibleMedium);
  if (type != 0 && type != 1 && type != 2 && type != 6) return Reply::Check(sense::kInvalidField);
  std::string error;
  if (type == 2) {
    // Blanking a track: only the last one, while its session is open.
    const MediumInfo& info = Info();
    if (info.tracks.empty() || info.sessions.back().closed ||
        Be32(cdb.address) != static_cast<std::uint32_t>(info.tracks.back().number))
      return Reply::Check(sense::kInvalidField);
    DropRecordingState();
    if (!medium_->BlankLastTrack(&error)) return Reply::Check(sense::kWriteError);
    return Reply();
  }
  DropRecordingState();
  // The flag is true for types 0 and 1 and false for type 6, which in MMC blanks the last session.
  if (!medium_->Blank(type != 6, &error)) return Reply::Check(sense::kWriteError);
  // Type 0 covers the whole disc, so its busy period is based on the capacity; types 1 and 6 count
  // a lead-in.
  if (cdb.type & 0x10)
    StartBusy(sense::kFormatInProgress, type == 0 ? Info().capacityBlocks : kLeadInBlocks);
  return Reply();
}

// OPC is not needed by the emulated medium: the command is checked and taken.
Reply MmcDrive::SendOpcInformation(const Request& request) {
  const auto cdb = CdbAs<Alloc10Cdb>(request.cdb);
  if (IsPressed()) return Reply::Check(sense::kCannotWriteMedium);
  if ((cdb.byte1 & 0xFE) || (cdb.byte2 & 0xFC)) return Reply::Check(sense::kInvalidField);
  const std::size_t length = Be16(cdb.allocation);
  // The list is made of 8-byte OPC descriptors, so 16 passes and 12 is refused; an empty list
  // passes this test too.
  if (length % 8 != 0) return Reply::Check(sense::kParameterListLength);
  Reply failure;
  if (!ParametersFit(request, length, &failure)) return failure;
  Reply reply;
  // The whole list is reported as taken, though its values are not used here.
  reply.transferred = length;
  return reply;
}

}  // namespace dwemu::detail::mmc
