// Raw writing (write type 3, data block types 1 to 3): whole 2352-byte sectors, each followed by
// 16 bytes of formatted Q or 96 bytes of P-W sub-channel. The drive takes the tracks, their modes
// and index points from the Q of the program area and closes the session at the lead-out. The
// lead-in the host sends is not kept (its CD-TEXT is not read back from raw R-W).
#include <cstring>

#include "mmc/mmc_drive.h"

namespace dwemu::detail::mmc {
namespace {

constexpr std::size_t kMaxPregapBlocks = 30 * 75;

int FromBcdOr(std::uint8_t b, int fallback) {
  int v = 0;
  return FromBcd(b, &v) ? v : fallback;
}

}  // namespace

Reply MmcDrive::WriteRaw(const Request& request, std::int32_t lba, std::uint32_t count) {
  const std::uint8_t block = writePage_[4] & 0x0F;
  if (block < 1 || block > 3) return Reply::Check(sense::kIllegalModeForTrack);
  const std::size_t size = block == 1 ? 2352 + 16 : 2352 + 96;
  const std::uint64_t bytes = std::uint64_t{count} * size;
  if (bytes > kMaxTransfer) return Reply::Check(sense::kInvalidField);
  if (bytes > request.dataLength) return Reply::Check(sense::kDataPhase);
  if (!raw_) {
    // A raw recording fills a blank disc from anywhere in its lead-in on.
    if (!Info().IsBlank() || lba < AtipLeadIn() || lba > medium_->NextWritableAddress())
      return Reply::Check(AtBlockSense(sense::kInvalidWriteAddress, lba));
    raw_.emplace();
    buffer_.BeginStream();
  } else if (!raw_->position || lba != *raw_->position || raw_->leadOut) {
    return Reply::Check(AtBlockSense(sense::kInvalidWriteAddress, lba));
  } else if (buffer_.TakeUnderrun() && !medium_->Simulating() && !(writePage_[2] & 0x40)) {
    broken_ = true;
    return Reply::Check(sense::kLossOfStreaming);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* sector = request.data + std::size_t{i} * size;
    const std::uint8_t* sub = sector + 2352;
    std::uint8_t q[12] = {};
    if (block == 1) {
      std::memcpy(q, sub, 12);
    } else {
      for (std::size_t b = 0; b < 96; ++b)
        if (sub[b] & 0x40) q[b / 8] |= static_cast<std::uint8_t>(0x80 >> (b % 8));
    }
    const std::int32_t at = lba + static_cast<std::int32_t>(i);
    raw_->position = at + 1;
    if (at < kFirstPregapLba || raw_->leadOut) continue;  // the lead-in, or past the lead-out
    Reply reply = RawBlock(at, sector, q);
    if (!reply.Good()) return reply;
  }
  Reply reply;
  reply.transferred = static_cast<std::size_t>(bytes);
  return reply;
}

Reply MmcDrive::RawBlock(std::int32_t lba, const std::uint8_t* sector, const std::uint8_t q[12]) {
  RawStream& raw = *raw_;
  std::string error;
  int tno = raw.track, index = raw.begun ? 1 : 0;
  std::uint8_t control = raw.control;
  if ((q[0] & 0x0F) == 1) {  // a position frame; other Q modes continue the current track
    control = q[0] >> 4;
    tno = q[1] == 0xAA ? 0xAA : FromBcdOr(q[1], raw.track);
    index = FromBcdOr(q[2], index);
  }
  if (tno == 0xAA) {
    raw.leadOut = true;
    return Reply();
  }
  if (tno < 1 || tno > 99) return Reply::Check(AtBlockSense(sense::kInvalidParameter, lba));
  TrackMode mode = TrackMode::Audio;
  if (control & 0x04) mode = sector[15] == 2 ? TrackMode::Mode2 : TrackMode::Mode1;
  if (tno != raw.track) {
    if (tno != (raw.track ? raw.track + 1 : 1))
      return Reply::Check(AtBlockSense(sense::kInvalidParameter, lba));
    if (medium_->HasOpenTrack() && !medium_->CloseTrack(0, &error))
      return Reply::Check(sense::kWriteError);
    raw.track = tno;
    raw.begun = false;
    raw.mode = mode;
    raw.control = control;
    raw.pregapStart = lba;
    raw.pregap.clear();
    raw.indexes.clear();
  }
  const std::uint32_t blockSize = UserBlockSize(raw.begun ? raw.mode : mode);
  std::uint8_t user[2352] = {};
  std::memcpy(user, mode == TrackMode::Audio ? sector : sector + 16, blockSize);
  if (!raw.begun) {
    if (index == 0) {
      if (raw.pregap.size() / blockSize >= kMaxPregapBlocks)
        return Reply::Check(AtBlockSense(sense::kInvalidParameter, lba));
      if (mode != raw.mode)
        raw.pregap.assign(raw.pregap.size() / UserBlockSize(raw.mode) * blockSize, 0);
      raw.mode = mode;
      raw.pregap.insert(raw.pregap.end(), user, user + blockSize);
      return Reply();
    }
    // Index 1: the track starts here; its pre-gap goes first.
    const std::uint32_t held =
        static_cast<std::uint32_t>(raw.pregap.size() / UserBlockSize(raw.mode));
    if (raw.mode != mode) raw.pregap.assign(std::size_t{held} * blockSize, 0);
    raw.mode = mode;
    raw.control = control;
    TrackRecord track = TrackFromControl(mode, control);
    track.pregapStart = raw.pregapStart;
    track.dataStart = raw.pregapStart;
    track.start = lba;
    if (!medium_->BeginTrack(track, true, &error))
      return Reply::Check(AtBlockSense(sense::kInvalidWriteAddress, lba));
    raw.begun = true;
    if (held > 0) {
      Reply stored = StoreBlocks(raw.pregap.data(), held);
      if (!stored.Good()) return stored;
    }
    raw.pregap.clear();
  } else if (index >= 2 && raw.indexes.size() + 2 == static_cast<std::size_t>(index)) {
    raw.indexes.push_back(lba);
    medium_->SetIndexes(raw.indexes, &error);
  }
  if (mode != raw.mode) std::memset(user, 0, sizeof user);  // a block of another mode: zeros
  return StoreBlocks(user, 1);
}

Reply MmcDrive::FinishRaw() {
  std::string error;
  raw_.reset();
  buffer_.EndStream();
  if (medium_->HasOpenTrack() && !medium_->CloseTrack(0, &error))
    return Reply::Check(sense::kWriteError);
  if (Info().tracks.empty() || Info().sessions.back().closed) return Reply();
  if (!medium_->CloseSession(Finalizing(), writePage_[8], &error))
    return Reply::Check(sense::kSessionFixation);
  return Reply();
}

}  // namespace dwemu::detail::mmc
