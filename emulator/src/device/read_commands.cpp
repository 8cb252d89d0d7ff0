// Reading (READ(6), READ(10), read CD-DA), positioning (SEEK, VERIFY), the drive buffer
// (READ BUFFER, WRITE BUFFER) and audio play with its play state.
#include <algorithm>
#include <cstring>

#include "device/bytes.h"
#include "device/drive.h"
#include "dwemu/sectors.h"
#include "dwhost/clock.h"

namespace dwemu::detail {
namespace {

// Answers the read, position, buffer and play commands from the stored medium. Block reads pass
// through ReadBlocks, which moves whole stored runs where the format allows and otherwise has
// FormatBlock build one block at a time; audio reads go to ReadAudio, which can shift the samples
// by a jitter offset. Play produces no sound here: StartPlay records a range and a start tick, and
// UpdatePlay later works out the position from the clock. That update must run before
// playPosition_ or audioStatus_ is relied on. Reads, seeks and play share headPosition_, and a
// read or seek ends a play that is running or paused.
constexpr std::size_t kAudioBlock = 2352;

// Both codes are treated alike. Density 0x00 is not among them, so code that also accepts it for
// an audio track has to test for it separately.
bool IsAudioDensity(std::uint8_t density) { return density == 0x81 || density == 0x04; }

// Works on a copy, so the shared sense constants stay unchanged. A negative address is stored as
// its two's complement: -150 becomes 0xFFFFFF6A.
Sense AtBlock(Sense s, std::int32_t lba) {
  s.information = static_cast<std::uint32_t>(lba);
  s.informationValid = true;
  return s;
}

}  // namespace

// One block in the read format of the block descriptor. A track read in a format its mode does
// not have, a block of a run-out, and a block past the written area fail as blank check with
// "illegal mode for this track", as this recorder reports them.
bool EmulatedDrive::FormatBlock(std::int32_t lba, std::uint8_t density, std::uint32_t blockLength,
                                std::uint8_t* out, Sense* failure) {
  const MediumInfo& info = Info();
  if (lba < kFirstPregapLba || lba > info.LeadOutLimit()) {
    *failure = AtBlock(sense::kAddressOutOfRange, lba);
    return false;
  }
  const TrackRecord* t = info.TrackAt(lba);
  if (!t) {
    *failure = AtBlock(sense::kIllegalModeForTrack, lba);
    return false;
  }
  // Sized for the largest stored block, a full 2352-byte audio block, so a track's blockSize must
  // not exceed that.
  std::uint8_t user[kAudioBlock];
  if (!medium_->ReadUserBlock(lba, user, t->blockSize)) {
    *failure = AtBlock(sense::kIllegalModeForTrack, lba);
    return false;
  }
  const bool audioTrack = t->IsAudio();
  const auto mode = static_cast<std::uint8_t>(t->mode);
  // Builds the full 2352-byte sector and copies everything from the given byte to its end. The
  // caller's block length must therefore equal 2352 minus that byte: 16 leaves 2336 bytes without
  // sync and header, 12 leaves 2340 without the sync alone.
  auto raw = [&](std::size_t from) {
    std::uint8_t sector[kRawSectorSize];
    SynthesizeRawSector(lba, mode, user, t->blockSize, sector);
    std::memcpy(out, sector + from, kRawSectorSize - from);
  };
  auto wrongMode = [&] {
    *failure = AtBlock(sense::kIllegalModeForTrack, lba);
    return false;
  };
  if (audioTrack) {
    if (IsAudioDensity(density)) {
      // The caller spaces its blocks by blockLength, so a shorter length must cut the samples or
      // they would run into the next block. The upper bound keeps the copy inside the user buffer.
      std::memcpy(out, user, std::min<std::size_t>(blockLength, kAudioBlock));
      return true;
    }
    if (density == 0x00 && blockLength == 2352) {
      std::memcpy(out, user, kAudioBlock);
      return true;
    }
    return wrongMode();
  }
  if (IsAudioDensity(density)) return wrongMode();
  // This has to come before the test for density 0x00 below. The same length of 2336 under density
  // 0x00 means the stored user data of a Mode2 track, with no sector built.
  if (density == 0x02 && blockLength == 2336) {
    raw(16);
    return true;
  }
  if ((density == 0x03 || density == 0x00) && blockLength == 2340) {
    raw(12);
    return true;
  }
  if (density != 0x00) return wrongMode();
  switch (blockLength) {
    case 2048:
      // A Form 1 block is stored with its 8-byte subheader in front, so the 2048 user bytes start
      // at offset 8. The 2056-byte format returns both together.
      if (t->mode == TrackMode::Mode1)
        std::memcpy(out, user, 2048);
      else if (t->mode == TrackMode::Mode2Form1)
        std::memcpy(out, user + 8, 2048);
      else
        return wrongMode();
      return true;
    case 2056:
      if (t->mode != TrackMode::Mode2Form1) return wrongMode();
      std::memcpy(out, user, 2056);
      return true;
    case 2332:
      if (t->mode != TrackMode::Mode2Form2) return wrongMode();
      std::memcpy(out, user, 2332);
      return true;
    case 2336:
      if (t->mode != TrackMode::Mode2) return wrongMode();
      std::memcpy(out, user, 2336);
      return true;
    case 2352:
      raw(0);
      return true;
    default:
      return wrongMode();
  }
}

// Blocks from lba on whose read format is the track's stored block, moved straight from the
// medium: up to count of them, all in one track. 0 when the format needs a block made (raw
// sectors, the user data inside a longer block) or nothing is stored there; FormatBlock then
// answers block by block.
std::uint32_t EmulatedDrive::ReadStoredRun(std::int32_t lba, std::uint32_t count,
                                           std::uint8_t density, std::uint32_t blockLength,
                                           std::uint8_t* out) {
  const MediumInfo& info = Info();
  if (lba < kFirstPregapLba || lba > info.LeadOutLimit()) return 0;
  const TrackRecord* t = info.TrackAt(lba);
  if (!t || blockLength != t->blockSize) return 0;
  // The lead-out limit is itself a readable address, hence the added one: with a limit of 1000 and
  // a start at 998, at most 3 blocks remain.
  count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(info.LeadOutLimit() - lba + 1));
  // A matching length is not enough, because another density can ask for a built sector of the
  // same size. Audio tracks are stored as plain samples, so they qualify under density 0x00 as
  // well.
  const bool stored = t->IsAudio() ? IsAudioDensity(density) || density == 0x00 : density == 0x00;
  return stored ? medium_->ReadUserBlocks(lba, count, out, blockLength) : 0;
}

// The samples of one audio block. The lead-out after an audio track of a closed session reads
// as silence, as drives deliver it.
bool EmulatedDrive::AudioBytes(std::int32_t lba, std::uint8_t* out, Sense* failure) {
  const MediumInfo& info = Info();
  if (lba < kFirstPregapLba || lba > info.LeadOutLimit()) {
    *failure = AtBlock(sense::kAddressOutOfRange, lba);
    return false;
  }
  if (const TrackRecord* t = info.TrackAt(lba)) {
    // A data track fails here even if its blocks are readable, so its contents are never handed
    // out as samples.
    if (!t->IsAudio() || !medium_->ReadUserBlock(lba, out, kAudioBlock)) {
      *failure = AtBlock(sense::kIllegalModeForTrack, lba);
      return false;
    }
    return true;
  }
  if (info.InAudioLeadOut(lba)) {
    std::memset(out, 0, kAudioBlock);
    return true;
  }
  *failure = AtBlock(sense::kIllegalModeForTrack, lba);
  return false;
}

// Ends play first, then reads until the count or the host's buffer is used up. A failure at block
// i keeps the i blocks before it: with 2048-byte blocks and a failure at the fourth, 6144 bytes
// are reported along with the failing address.
Reply EmulatedDrive::ReadBlocks(const Request& request, std::int32_t lba, std::uint32_t count,
                                std::uint8_t density, std::uint32_t blockLength) {
  if (audioStatus_ == kAudioPlaying || audioStatus_ == kAudioPaused) audioStatus_ = kAudioNone;
  if (IsAudioDensity(density) && blockLength == kAudioBlock) return ReadAudio(request, lba, count);
  // A data area too small for the count shortens the read without an error. With 5000 bytes and
  // 2048-byte blocks, 2 blocks are read and 4096 bytes reported.
  const std::uint64_t fits = request.dataLength / blockLength;
  const std::uint32_t blocks = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, fits));
  Reply reply;
  for (std::uint32_t i = 0; i < blocks;) {
    const std::int32_t at = lba + static_cast<std::int32_t>(i);
    std::uint8_t* out = request.data + static_cast<std::size_t>(i) * blockLength;
    // A result of 0 means no progress by the fast path, not an error. FormatBlock must then handle
    // this block, either delivering it or supplying the sense data, or the loop would never
    // advance.
    if (const std::uint32_t run = ReadStoredRun(at, blocks - i, density, blockLength, out)) {
      i += run;
      headPosition_ = at + static_cast<std::int32_t>(run) - 1;
      continue;
    }
    Sense failure;
    if (!FormatBlock(at, density, blockLength, out, &failure)) {
      reply = Reply::Check(failure);
      reply.transferred = static_cast<std::size_t>(i) * blockLength;
      return reply;
    }
    headPosition_ = at;
    ++i;
  }
  reply.transferred = static_cast<std::size_t>(blocks) * blockLength;
  return reply;
}

// Audio is delivered from the continuous sample stream. With a jitter pattern, each read
// starts the pattern's next number of bytes late (or early); a read that starts at a track's
// first block is exact, as every drive keeps that reference.
Reply EmulatedDrive::ReadAudio(const Request& request, std::int32_t lba, std::uint32_t count) {
  const std::uint32_t blocks =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(count, request.dataLength / kAudioBlock));
  int offset = 0;
  if (!jitter_.empty()) {
    // The pattern repeats over successive reads: with offsets 8 and -8, the third read uses 8
    // again. The index moves on before the track-start test, so an exact read also uses up an
    // entry.
    offset = jitter_[jitterIndex_ % jitter_.size()];
    ++jitterIndex_;
    const TrackRecord* t = Info().TrackAt(lba);
    if (t && t->start == lba) offset = 0;
  }
  Reply reply;
  std::uint8_t block[kAudioBlock];
  for (std::uint32_t i = 0; i < blocks;) {
    const std::int32_t at = lba + static_cast<std::int32_t>(i);
    std::uint8_t* out = request.data + static_cast<std::size_t>(i) * kAudioBlock;
    // A shifted read skips the fast path and passes each requested block through AudioBytes purely
    // as a check. An unreadable block inside the range thus fails the command, while the assembly
    // below only fills with zeros.
    if (const std::uint32_t run =
            offset == 0 ? ReadStoredRun(at, blocks - i, 0x81, kAudioBlock, out) : 0) {
      i += run;
      continue;
    }
    Sense failure;
    if (!AudioBytes(at, block, &failure)) {
      reply = Reply::Check(failure);
      // Unlike ReadBlocks, a failed audio read reports no bytes, even if earlier blocks have
      // already been copied to the host's buffer.
      reply.transferred = 0;
      return reply;
    }
    if (offset == 0) std::memcpy(out, block, kAudioBlock);
    ++i;
  }
  if (offset != 0 && blocks > 0) {
    // Assemble the shifted byte range; bytes beyond what the disc holds read as zeros.
    const std::int64_t first =
        static_cast<std::int64_t>(lba) * static_cast<std::int64_t>(kAudioBlock) + offset;
    const std::size_t size = static_cast<std::size_t>(blocks) * kAudioBlock;
    std::int64_t current = INT64_MIN;
    for (std::size_t done = 0; done < size;) {
      const std::int64_t position = first + static_cast<std::int64_t>(done);
      // Negative positions need rounding down, since integer division rounds towards zero. At lba
      // 0 with offset -8 the position is -8, which gives block -1 and byte 2344 within it, so the
      // first piece copied is 8 bytes long.
      const std::int64_t blockIndex = position >= 0
                                          ? position / static_cast<std::int64_t>(kAudioBlock)
                                          : -((-position + kAudioBlock - 1) / kAudioBlock);
      const std::size_t within =
          static_cast<std::size_t>(position - blockIndex * static_cast<std::int64_t>(kAudioBlock));
      // Each block is fetched once, when the range first enters it. INT64_MIN as the starting
      // value matches no real block, so the first pass always loads one.
      if (blockIndex != current) {
        Sense ignored;
        if (!AudioBytes(static_cast<std::int32_t>(blockIndex), block, &ignored))
          std::memset(block, 0, kAudioBlock);
        current = blockIndex;
      }
      const std::size_t n = std::min(kAudioBlock - within, size - done);
      std::memcpy(request.data + done, block + within, n);
      done += n;
    }
  }
  headPosition_ = lba + static_cast<std::int32_t>(blocks);
  reply.transferred = static_cast<std::size_t>(blocks) * kAudioBlock;
  return reply;
}

Reply EmulatedDrive::Read6(const Request& request) {
  const std::int32_t lba = static_cast<std::int32_t>(((request.cdb[1] & 0x1F) << 16) |
                                                     (request.cdb[2] << 8) | request.cdb[3]);
  // In READ(6) a count of zero means 256 blocks. The 10-byte form has no such rule, and zero there
  // transfers nothing.
  const std::uint32_t count = request.cdb[4] == 0 ? 256 : request.cdb[4];
  return ReadBlocks(request, lba, count, mode_.density, mode_.blockLength);
}

Reply EmulatedDrive::Read10(const Request& request) {
  // The address is taken as signed so that the pregap before block 0 can be reached: 0xFFFFFFFF is
  // block -1. The 21-bit address of READ(6) cannot express this.
  const auto lba = static_cast<std::int32_t>(Be32(request.cdb + 2));
  const std::uint32_t count = Be16(request.cdb + 7);
  return ReadBlocks(request, lba, count, mode_.density, mode_.blockLength);
}

Reply EmulatedDrive::ReadCdda(const Request& request) {
  const auto lba = static_cast<std::int32_t>(Be32(request.cdb + 2));
  const std::uint32_t count = Be32(request.cdb + 6);
  // ReadAudio leaves the play state alone, so it is ended here. The density and block length set
  // by the host play no part in this command.
  if (audioStatus_ == kAudioPlaying || audioStatus_ == kAudioPaused) audioStatus_ = kAudioNone;
  return ReadAudio(request, lba, count);
}

Reply EmulatedDrive::Seek(const Request& request) {
  const auto lba = static_cast<std::int32_t>(Be32(request.cdb + 2));
  if (lba < kFirstPregapLba || lba > Info().LeadOutLimit())
    return Reply::Check(sense::kAddressOutOfRange);
  if (audioStatus_ == kAudioPlaying || audioStatus_ == kAudioPaused) audioStatus_ = kAudioNone;
  headPosition_ = lba;
  return Reply();
}

// Reads each block in its track's stored size and discards it, so the host's chosen read format
// does not matter. The first bad block ends the command with its address and leaves headPosition_
// as it was.
Reply EmulatedDrive::Verify(const Request& request) {
  const auto lba = static_cast<std::int32_t>(Be32(request.cdb + 2));
  const std::uint32_t count = Be16(request.cdb + 7);
  std::uint8_t block[kAudioBlock];
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t at = lba + static_cast<std::int32_t>(i);
    if (at < kFirstPregapLba || at > Info().LeadOutLimit())
      return Reply::Check(AtBlock(sense::kAddressOutOfRange, at));
    const TrackRecord* t = Info().TrackAt(at);
    if (!t || !medium_->ReadUserBlock(at, block, t->blockSize)) {
      return Reply::Check(AtBlock(sense::kIllegalModeForTrack, at));
    }
  }
  headPosition_ = lba + static_cast<std::int32_t>(count);
  return Reply();
}

Reply EmulatedDrive::ReadBuffer(const Request& request) {
  const std::uint8_t mode = request.cdb[1] & 0x07;
  const std::uint32_t offset = Be24(request.cdb + 3);
  const std::uint32_t length = Be24(request.cdb + 6);
  if (mode == 3) {  // descriptor: offset boundary and capacity
    std::uint8_t descriptor[4] = {0};
    PutBe24(descriptor + 1, static_cast<std::uint32_t>(bufferBytes_.size()));
    return DataIn(request, descriptor, sizeof descriptor, length);
  }
  // Offset and length may together reach exactly the end of the buffer. One byte more is refused
  // as a whole, not shortened.
  if (static_cast<std::uint64_t>(offset) + length > bufferBytes_.size())
    return Reply::Check(sense::kInvalidField);
  return DataIn(request, bufferBytes_.data() + offset, length, length);
}

Reply EmulatedDrive::WriteBuffer(const Request& request) {
  const std::uint32_t offset = Be24(request.cdb + 3);
  const std::uint32_t length = Be24(request.cdb + 6);
  if (static_cast<std::uint64_t>(offset) + length > bufferBytes_.size())
    return Reply::Check(sense::kInvalidField);
  // Both checks come before the copy, so a refused command leaves the buffer untouched.
  if (request.dataLength < length) return Reply::Check(sense::kParameterListLength);
  if (length > 0) std::memcpy(bufferBytes_.data() + offset, request.data, length);
  Reply reply;
  reply.transferred = length;
  return reply;
}

// ---- audio play ----

void EmulatedDrive::UpdatePlay() {
  if (audioStatus_ != kAudioPlaying) return;
  // Unsigned subtraction gives the right elapsed time even when the tick counter wraps between the
  // two readings.
  const std::uint32_t elapsed = dwhost::TickCount() - playTick_;
  // Audio plays at 75 blocks a second, so 2000 ms advance the position by 150 blocks. The widened
  // product cannot overflow, and the fraction is recomputed from the start tick at each call, so
  // rounding errors do not add up.
  const std::int64_t position = playStart_ + static_cast<std::int64_t>(elapsed) * 75 / 1000;
  if (position >= playEnd_) {
    playPosition_ = playEnd_;
    audioStatus_ = kAudioCompleted;
  } else {
    playPosition_ = static_cast<std::int32_t>(position);
  }
  headPosition_ = playPosition_;
}

// Only the start is checked against the disc and must lie in an audio track. The end is stored as
// given and merely decides when UpdatePlay reports completion.
Reply EmulatedDrive::StartPlay(std::int32_t start, std::int32_t end) {
  const MediumInfo& info = Info();
  if (start < kFirstPregapLba || start > info.LeadOutLimit())
    return Reply::Check(sense::kAddressOutOfRange);
  const TrackRecord* t = info.TrackAt(start);
  if (!t) return Reply::Check(sense::kAddressOutOfRange);
  if (!t->IsAudio()) return Reply::Check(sense::kIllegalModeForPlay);
  // An empty range succeeds without touching the state, so a play already running continues.
  if (end <= start) return Reply();
  audioStatus_ = kAudioPlaying;
  playStart_ = start;
  playEnd_ = end;
  playPosition_ = start;
  playTick_ = dwhost::TickCount();
  headPosition_ = start;
  return Reply();
}

Reply EmulatedDrive::PlayAudio12(const Request& request) {
  const auto lba = static_cast<std::int32_t>(Be32(request.cdb + 2));
  const std::uint32_t length = Be32(request.cdb + 6);
  // Added in 64 bits and capped, because a start plus a large 32-bit length could otherwise wrap
  // to a negative end and look like an empty range.
  const std::int64_t end = static_cast<std::int64_t>(lba) + length;
  return StartPlay(lba, static_cast<std::int32_t>(std::min<std::int64_t>(end, INT32_MAX)));
}

Reply EmulatedDrive::PlayMsf(const Request& request) {
  const std::uint8_t* c = request.cdb;
  // Seconds run to 59 and frames to 74. Both addresses are checked before either is converted.
  if (c[4] > 59 || c[5] > 74 || c[7] > 59 || c[8] > 74) return Reply::Check(sense::kInvalidField);
  return StartPlay(MsfToLba(c[3], c[4], c[5]), MsfToLba(c[6], c[7], c[8]));
}

Reply EmulatedDrive::PlayTrackRelative(const Request& request) {
  const auto relative = static_cast<std::int32_t>(Be32(request.cdb + 2));
  const std::uint32_t length = Be32(request.cdb + 6);
  const TrackRecord* t = Info().FindTrack(request.cdb[10]);
  if (!t) return Reply::Check(sense::kInvalidField);
  // The offset is signed, so a negative one starts before the track's first block. The sum is
  // range-checked in 64 bits before it is narrowed for StartPlay, which then applies its own
  // checks to the result.
  const std::int64_t start = static_cast<std::int64_t>(t->start) + relative;
  if (start < kFirstPregapLba || start > INT32_MAX / 2)
    return Reply::Check(sense::kAddressOutOfRange);
  const std::int64_t end = start + length;
  return StartPlay(static_cast<std::int32_t>(start),
                   static_cast<std::int32_t>(std::min<std::int64_t>(end, INT32_MAX)));
}

Reply EmulatedDrive::PauseResume(const Request& request) {
  // Brings the position up to date before pausing. It also turns a play that has already reached
  // its end into a completed one, so pausing it gives a sequence error.
  UpdatePlay();
  const bool resume = request.cdb[8] & 0x01;
  if (resume) {
    if (audioStatus_ != kAudioPaused) return Reply::Check(sense::kSequenceError);
    audioStatus_ = kAudioPlaying;
    // Play restarts from the paused position with a fresh tick, so the time spent paused is not
    // counted. A play from block 1000 paused after 2000 ms resumes at 1150; playEnd_ stays as it
    // was.
    playStart_ = playPosition_;
    playTick_ = dwhost::TickCount();
    return Reply();
  }
  // Pausing twice is accepted and changes nothing, whereas resuming a play that is not paused is
  // an error.
  if (audioStatus_ == kAudioPaused) return Reply();
  if (audioStatus_ != kAudioPlaying) return Reply::Check(sense::kSequenceError);
  audioStatus_ = kAudioPaused;
  return Reply();
}

}  // namespace dwemu::detail
