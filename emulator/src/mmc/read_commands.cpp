// Reading: READ(10/12) of 2048-byte user data, READ CD and READ CD MSF of every sector type with
// the header, EDC/ECC and sub-channel selections; READ SUB-CHANNEL, SEEK and audio play.
//
// The two run-out blocks after a track-at-once track hold no user data: after an audio track
// they read as silence (rippers read up to the next track's pre-gap), after a data track they
// are unreadable as on real discs.
#include <algorithm>
#include <cstring>

#include "dwemu/sectors.h"
#include "dwhost/clock.h"
#include "mmc/mmc_drive.h"

namespace dwemu::detail::mmc {
namespace {

constexpr std::size_t kRaw = 2352;

// Puts the failing block in the information field so that the host learns where a longer transfer
// stopped. Negative pre-gap addresses go in as two's complement.
Sense AtBlock(Sense s, std::int32_t lba) {
  s.information = static_cast<std::uint32_t>(lba);
  s.informationValid = true;
  return s;
}

// CRC-16 with polynomial 0x1021, high bit first, starting from zero and inverted at the end, as
// the Q channel carries it.
std::uint16_t QCrc(const std::uint8_t* q, std::size_t n) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= static_cast<std::uint16_t>(q[i] << 8);
    for (int b = 0; b < 8; ++b)
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return static_cast<std::uint16_t>(~crc);
}

// The six-bit ISRC code keeps the ASCII distance from '0': digits are 0 to 9, 'A' is 17 and 'Z' is
// 42. Other characters, lower case included, become 0.
std::uint8_t IsrcCode(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A' + 17);
  return 0;
}

// Where the parts of a data sector lie: [offset, size) of the subheader and the user data, and
// where the error codes start (kRaw when the form has none).
struct SectorParts {
  std::size_t subheader, subheaderSize, user, userSize, edc;
};

// Offsets count from the start of the 2352-byte sector. In Mode 1 user data fills 16 to 2063 and
// the remaining 288 bytes are error codes; Form 2 leaves 4 bytes from 2348. Audio leaves the
// switch and counts as user data throughout.
SectorParts PartsOf(TrackMode mode) {
  switch (mode) {
    case TrackMode::Mode1:
      return {16, 0, 16, 2048, 2064};
    case TrackMode::Mode2:
      return {16, 0, 16, 2336, kRaw};
    case TrackMode::Mode2Form1:
      return {16, 8, 24, 2048, 2072};
    case TrackMode::Mode2Form2:
      return {16, 8, 24, 2324, 2348};
    case TrackMode::Audio:
      break;
  }
  return {0, 0, 0, kRaw, kRaw};
}

// READ CD's expected sector type against a track's mode.
bool TypeMatches(std::uint8_t type, TrackMode mode) {
  // Type 0 accepts whatever mode the track has; ReadCdBlocks refuses types above 5 before it gets
  // here.
  switch (type) {
    case 0:
      return true;
    case 1:
      return mode == TrackMode::Audio;
    case 2:
      return mode == TrackMode::Mode1;
    case 3:
      return mode == TrackMode::Mode2;
    case 4:
      return mode == TrackMode::Mode2Form1;
    case 5:
      return mode == TrackMode::Mode2Form2;
  }
  return false;
}

}  // namespace

// The stored user data of a block in its track's block size, and the track's mode. Run-outs of
// audio tracks and the lead-out after a closed audio session read as silence.
bool MmcDrive::BlockContent(std::int32_t lba, std::uint8_t user[2352], TrackMode* mode,
                            Sense* failure) {
  // On success `user` holds the block as stored, without sync and header, and `mode` tells the
  // caller how to cut it. On failure `failure` names the block and the caller ends its transfer
  // there.
  const MediumInfo& info = Info();
  if (lba < kFirstPregapLba || lba >= info.LeadOutLimit() + kFirstLeadOutBlocks) {
    *failure = AtBlock(sense::kLbaOutOfRange, lba);
    return false;
  }
  if (const TrackRecord* t = info.TrackAt(lba)) {
    *mode = t->mode;
    // A closed track may cover more blocks than its recorded length. With start 0 and length 300,
    // block 300 and those after it within the track are run-out.
    const bool runOut = t->closed && lba >= t->start + static_cast<std::int32_t>(t->length);
    if (runOut) {
      if (!t->IsAudio()) {
        *failure = AtBlock(sense::kUnrecoveredRead, lba);
        return false;
      }
      std::memset(user, 0, kRaw);
      return true;
    }
    // A block that cannot be read is a medium error in a closed track, but out of range in a track
    // still open.
    if (!medium_->ReadUserBlock(lba, user, t->blockSize)) {
      *failure = AtBlock(t->closed ? sense::kUnrecoveredRead : sense::kLbaOutOfRange, lba);
      return false;
    }
    return true;
  }
  // Past the tracks, the lead-out of an audio session still reads as silence, so a host may read a
  // little beyond the last track.
  if (info.InAudioLeadOut(lba)) {
    *mode = TrackMode::Audio;
    std::memset(user, 0, kRaw);
    return true;
  }
  *failure = AtBlock(sense::kLbaOutOfRange, lba);
  return false;
}

// The 12 bytes of Q (with CRC) at a block: position data, and now and then the catalog number
// or the track's ISRC in their own Q modes, as a real disc carries them.
void MmcDrive::QSubChannel(std::int32_t lba, std::uint8_t q[12]) const {
  // Starts from zeros because the branches below OR digits into the bytes and leave unused ones
  // alone.
  std::memset(q, 0, 12);
  const MediumInfo& info = Info();
  const TrackRecord* t = info.TrackAt(lba);
  const Msf abs = LbaToMsf(lba);
  // The remainder takes the sign of `lba` in C++, so 100 is added to bring pre-gap addresses into
  // 0 to 99 as well. The ISRC goes out at remainder 50 and the catalog number at 25, so the two
  // never compete for a block.
  if (t && t->IsAudio() && t->isrc.size() == 12 && ((lba % 100) + 100) % 100 == 50 &&
      lba >= t->start) {
    q[0] = static_cast<std::uint8_t>(t->Control() << 4 | 0x03);
    // Five characters of six bits make 30 bits; the shift by two aligns them to the top of the
    // four bytes q[1] to q[4].
    std::uint32_t bits = 0;
    for (int i = 0; i < 5; ++i) bits = bits << 6 | IsrcCode(t->isrc[static_cast<std::size_t>(i)]);
    bits <<= 2;
    PutBe32(q + 1, bits);
    // The seven digits are packed two to a byte from q[5], high half first, so the last one sits
    // in the high half of q[8].
    for (int i = 0; i < 7; ++i) {
      const int digit = t->isrc[static_cast<std::size_t>(5 + i)] - '0';
      const std::size_t at = 5 + static_cast<std::size_t>(i / 2);
      q[at] |= static_cast<std::uint8_t>((digit & 0x0F) << (i % 2 ? 0 : 4));
    }
    q[9] = ToBcd(abs.frame);
  } else if (!info.catalog.empty() && ((lba % 100) + 100) % 100 == 25) {
    q[0] = static_cast<std::uint8_t>((t ? t->Control() : 0) << 4 | 0x02);
    // Thirteen digits fill q[1] to q[6] and the high half of q[7]. A shorter catalog leaves zeros.
    for (std::size_t i = 0; i < 13 && i < info.catalog.size(); ++i) {
      const int digit = info.catalog[i] - '0';
      q[1 + i / 2] |= static_cast<std::uint8_t>((digit & 0x0F) << (i % 2 ? 0 : 4));
    }
    q[9] = ToBcd(abs.frame);
  } else {
    // The starting values describe a lead-out, and stay in force when no track covers the block.
    int number = 0xAA, index = 1;
    std::int32_t relative = 0;
    std::uint8_t control = 0;
    if (t) {
      number = t->number;
      control = t->Control();
      if (lba < t->start) {
        index = 0;
        // In the pre-gap the relative time counts down to the track start: with the start at 1000,
        // block 998 gives 2.
        relative = t->start - lba;
      } else {
        relative = lba - t->start;
        // `indexes` holds the starts of index 2 onward, so each one already reached raises the
        // number by one.
        for (std::int32_t at : t->indexes)
          if (lba >= at) ++index;
      }
    } else {
      // The loop does not stop at a match, so a later closed session whose lead-out has also begun
      // replaces an earlier one.
      for (const SessionRecord& s : info.sessions) {
        if (s.closed && lba >= s.leadOutStart) {
          relative = lba - s.leadOutStart;
          if (const TrackRecord* last = info.FindTrack(s.lastTrack)) control = last->Control();
        }
      }
    }
    // LbaToMsf counts block 0 as 00:02:00. Taking off 150 first turns a distance into plain time:
    // 75 blocks become 00:01:00.
    const Msf rel = LbaToMsf(relative - 150);
    q[0] = static_cast<std::uint8_t>(control << 4 | 0x01);
    q[1] = number == 0xAA ? 0xAA : ToBcd(number);
    q[2] = ToBcd(index);
    q[3] = ToBcd(rel.minute);
    q[4] = ToBcd(rel.second);
    q[5] = ToBcd(rel.frame);
    q[7] = ToBcd(abs.minute);
    q[8] = ToBcd(abs.second);
    q[9] = ToBcd(abs.frame);
  }
  // The CRC covers the ten bytes before it, so it has to come last.
  PutBe16(q + 10, QCrc(q, 10));
}

Reply MmcDrive::ReadUserData(const Request& request, std::int32_t lba, std::uint32_t count) {
  // Computed in 64 bits because READ(12) has a 32-bit count: 0x200000 blocks of 2048 bytes would
  // wrap to 0 in 32 bits and pass both checks.
  const std::uint64_t size = std::uint64_t{count} * 2048;
  if (size > kMaxTransfer) return Reply::Check(sense::kInvalidField);
  if (size > request.dataLength) return Reply::Check(sense::kDataPhase);
  // Reading ends a play that is running (0x11) or paused (0x12) and leaves no status (0x15). Other
  // states, such as a play that has completed, are kept for READ SUB-CHANNEL to report.
  audioStatus_ = audioStatus_ == 0x11 || audioStatus_ == 0x12 ? 0x15 : audioStatus_;
  std::uint8_t user[kRaw];
  Reply reply;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t at = lba + static_cast<std::int32_t>(i);
    // The stored blocks of a Mode 1 track move straight from the medium, a run at a time.
    if (const TrackRecord* t = Info().TrackAt(at); t && t->mode == TrackMode::Mode1) {
      // A run of 0 means nothing could be taken this way; the block then goes through
      // BlockContent, which settles whether it is run-out, unreadable or out of range.
      if (const std::uint32_t run =
              medium_->ReadUserBlocks(at, count - i, request.data + std::size_t{i} * 2048, 2048)) {
        // The loop adds one more itself: a run of 16 from i = 0 sets i to 15, and the next pass
        // starts at 16.
        i += run - 1;
        headPosition_ = at + static_cast<std::int32_t>(run) - 1;
        continue;
      }
    }
    TrackMode mode;
    Sense failure;
    if (!BlockContent(at, user, &mode, &failure)) {
      reply = Reply::Check(failure);
      // The blocks before the failing one are already in the host's buffer, and the count says so.
      reply.transferred = std::size_t{i} * 2048;
      return reply;
    }
    // These two modes have 2048-byte user data; audio, plain Mode 2 and Form 2 blocks are refused
    // here.
    if (mode != TrackMode::Mode1 && mode != TrackMode::Mode2Form1) {
      reply = Reply::Check(AtBlock(sense::kIllegalModeForTrack, at));
      reply.transferred = std::size_t{i} * 2048;
      return reply;
    }
    // A stored Form 1 block begins with its 8-byte subheader, which is skipped.
    std::memcpy(request.data + std::size_t{i} * 2048, user + (mode == TrackMode::Mode1 ? 0 : 8),
                2048);
    headPosition_ = at;
  }
  reply.transferred = static_cast<std::size_t>(size);
  return reply;
}

Reply MmcDrive::Read10(const Request& request) {
  const auto cdb = CdbAs<Rw10Cdb>(request.cdb);
  if (cdb.flags & 0x07) return Reply::Check(sense::kInvalidField);
  // The address is taken as signed, so 0xFFFFFF6A means block -150.
  return ReadUserData(request, static_cast<std::int32_t>(Be32(cdb.lba)), Be16(cdb.length));
}

Reply MmcDrive::Read12(const Request& request) {
  const auto cdb = CdbAs<Rw12Cdb>(request.cdb);
  if (cdb.flags & 0x07) return Reply::Check(sense::kInvalidField);
  return ReadUserData(request, static_cast<std::int32_t>(Be32(cdb.lba)), Be32(cdb.length));
}

Reply MmcDrive::ReadCdBlocks(const Request& request, std::int32_t lba, std::uint32_t count,
                             std::uint8_t type, std::uint8_t fields, std::uint8_t sub) {
  // `fields` selects the parts of each sector: 0x80 sync, 0x20 header, 0x40 subheader, 0x10 user
  // data, 0x08 error codes, and bits 2-1 the C2 error data. Bit 0 must be clear.
  const std::uint8_t c2 = (fields >> 1) & 0x03;
  if (type > 5 || c2 == 3 || (fields & 0x01) || (sub != 0 && sub != 1 && sub != 2 && sub != 4))
    return Reply::Check(sense::kInvalidField);
  // Selection 2 is formatted Q in 16 bytes; 1 and 4 are 96-byte forms. The C2 data has one bit for
  // each of the 2352 bytes, 294 bytes, and two more in the second form.
  const std::size_t subSize = sub == 0 ? 0 : sub == 2 ? 16 : 96;
  const std::size_t c2Size = c2 == 0 ? 0 : c2 == 1 ? 294 : 296;
  audioStatus_ = audioStatus_ == 0x11 || audioStatus_ == 0x12 ? 0x15 : audioStatus_;
  std::uint8_t user[kRaw], raw[kRaw], q[12];
  Reply reply;
  std::size_t done = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t at = lba + static_cast<std::int32_t>(i);
    TrackMode mode;
    Sense failure;
    if (!BlockContent(at, user, &mode, &failure)) {
      reply = Reply::Check(failure);
      reply.transferred = done;
      return reply;
    }
    if (!TypeMatches(type, mode)) {
      reply = Reply::Check(AtBlock(sense::kIllegalModeForTrack, at));
      reply.transferred = done;
      return reply;
    }
    // Assemble the main channel part.
    std::size_t mainSize = 0;
    const std::uint8_t* main = user;
    std::uint8_t assembled[kRaw];
    if (mode == TrackMode::Audio) {
      // Audio has no separate parts, so any main channel bit returns the whole sector. With none
      // set, just the C2 and sub-channel data are returned.
      mainSize = (fields & 0xF8) ? kRaw : 0;
    } else {
      // The stored block is the raw sector from byte 16 on; only sync, header and error codes
      // need the whole sector built.
      if (fields & 0xA8)
        SynthesizeRawSector(at, static_cast<std::uint8_t>(mode), user, UserBlockSize(mode), raw);
      else
        std::memcpy(raw + 16, user, UserBlockSize(mode));
      const SectorParts parts = PartsOf(mode);
      const std::uint8_t headers = (fields >> 5) & 0x03;
      // Appends one part to `assembled`. The calls below run in the order the parts have on disc,
      // so selecting them all rebuilds the sector: for Mode 1, 12 + 4 + 2048 + 288 = 2352 bytes.
      auto take = [&](std::size_t from, std::size_t size) {
        std::memcpy(assembled + mainSize, raw + from, size);
        mainSize += size;
      };
      if (fields & 0x80) take(0, 12);
      if (headers & 0x01) take(12, 4);
      // Asking for the subheader of a mode without one adds nothing and is no error.
      if ((headers & 0x02) && parts.subheaderSize) take(parts.subheader, parts.subheaderSize);
      if (fields & 0x10) take(parts.user, parts.userSize);
      if ((fields & 0x08) && parts.edc < kRaw) take(parts.edc, kRaw - parts.edc);
      main = assembled;
    }
    // The size can change from block to block with the track's mode, so the limits are checked
    // inside the loop and not once from `count`.
    const std::size_t blockSize = mainSize + c2Size + subSize;
    if (done + blockSize > kMaxTransfer) {
      reply = Reply::Check(sense::kInvalidField);
      return reply;
    }
    if (done + blockSize > request.dataLength) {
      reply = Reply::Check(sense::kDataPhase);
      reply.transferred = done;
      return reply;
    }
    std::uint8_t* out = request.data + done;
    if (mainSize) std::memcpy(out, main, mainSize);
    // Zero C2 bits report no byte errors for a block that was read.
    if (c2Size) std::memset(out + mainSize, 0, c2Size);
    if (subSize) {
      std::uint8_t* s = out + mainSize + c2Size;
      std::memset(s, 0, subSize);
      // Selection 4 leaves its 96 bytes zero. For 2, the 12 bytes of Q are followed by 4 zero
      // bytes.
      if (sub != 4) QSubChannel(at, q);
      if (sub == 2) {
        std::memcpy(s, q, 12);
      } else if (sub == 1) {
        // P is set throughout a pre-gap, which shows as index 0. The Q mode is tested first
        // because in catalog and ISRC frames q[2] holds other data.
        const bool pause = (q[0] & 0x0F) == 0x01 && q[2] == 0x00;
        for (std::size_t b = 0; b < 96; ++b) {
          // Q is spread over the 96 bytes high bit first, one bit in 0x40 of each byte, the same
          // layout WriteRaw gathers it from.
          const bool qBit = (q[b / 8] >> (7 - b % 8)) & 1;
          s[b] = static_cast<std::uint8_t>((pause ? 0x80 : 0) | (qBit ? 0x40 : 0));
        }
      }
    }
    done += blockSize;
    headPosition_ = at;
  }
  reply.transferred = done;
  return reply;
}

Reply MmcDrive::ReadCd(const Request& request) {
  const auto cdb = CdbAs<ReadCdCdb>(request.cdb);
  if (cdb.sectorType & 0xE1) return Reply::Check(sense::kInvalidField);
  return ReadCdBlocks(request, static_cast<std::int32_t>(Be32(cdb.lba)), Be24(cdb.length),
                      (cdb.sectorType >> 2) & 0x07, cdb.fields, cdb.subChannel & 0x07);
}

Reply MmcDrive::ReadCdMsf(const Request& request) {
  const auto cdb = CdbAs<ReadCdMsfCdb>(request.cdb);
  if (cdb.sectorType & 0xE1 || cdb.start[1] > 59 || cdb.start[2] > 74 || cdb.end[1] > 59 ||
      cdb.end[2] > 74)
    return Reply::Check(sense::kInvalidField);
  const std::int32_t start = MsfToLba(cdb.start[0], cdb.start[1], cdb.start[2]);
  const std::int32_t end = MsfToLba(cdb.end[0], cdb.end[1], cdb.end[2]);
  if (end < start) return Reply::Check(sense::kInvalidField);
  // The end address is exclusive, so equal start and end addresses transfer nothing and succeed.
  return ReadCdBlocks(request, start, static_cast<std::uint32_t>(end - start),
                      (cdb.sectorType >> 2) & 0x07, cdb.fields, cdb.subChannel & 0x07);
}

Reply MmcDrive::ReadSubChannel(const Request& request) {
  const auto cdb = CdbAs<Alloc10Cdb>(request.cdb);
  if ((cdb.byte1 & 0xFD) || (cdb.byte2 & 0xBF)) return Reply::Check(sense::kInvalidField);
  const bool msf = cdb.byte1 & 0x02;
  const std::uint8_t format = cdb.byte3;
  // Play has no timer of its own; without this call the status and position would be those of the
  // last command that looked.
  UpdatePlay();
  std::vector<std::uint8_t> data(4, 0);
  data[1] = audioStatus_;
  // A completed or failed play is reported once and then forgotten. The position below then comes
  // from `headPosition_`, which UpdatePlay has left at the end of the play.
  if (audioStatus_ == 0x13 || audioStatus_ == 0x14) audioStatus_ = 0x15;
  // Without the SubQ bit the answer is the 4-byte header alone, and the format byte is not
  // checked.
  if (cdb.byte2 & 0x40) {
    const MediumInfo& info = Info();
    // The position format takes 12 bytes; the catalog and ISRC formats take 20.
    std::vector<std::uint8_t> body(format == 1 ? 12 : 20, 0);
    body[0] = format;
    if (format == 1) {
      const std::int32_t at =
          audioStatus_ == 0x11 || audioStatus_ == 0x12 ? playPosition_ : headPosition_;
      const TrackRecord* t = info.TrackAt(at);
      body[1] = static_cast<std::uint8_t>(0x10 | (t ? t->Control() : 0));
      body[2] = static_cast<std::uint8_t>(t ? t->number : 0);
      body[3] = static_cast<std::uint8_t>(t && at < t->start ? 0 : 1);
      // Writes an address as MSF or as a 32-bit number. Relative values are distances, not
      // addresses, so the 150 blocks LbaToMsf adds are taken off first.
      auto put = [&](std::uint8_t* p, std::int32_t lba, bool relative) {
        if (msf) {
          const Msf m = LbaToMsf(relative ? lba - 150 : lba);
          p[1] = static_cast<std::uint8_t>(m.minute);
          p[2] = static_cast<std::uint8_t>(m.second);
          p[3] = static_cast<std::uint8_t>(m.frame);
        } else {
          PutBe32(p, static_cast<std::uint32_t>(lba));
        }
      };
      put(&body[4], at, false);
      put(&body[8], t ? at - t->start : 0, true);
    } else if (format == 2) {
      if (!info.catalog.empty()) {
        // Marks the number as valid; without a catalog number the field stays zero.
        body[4] = 0x80;
        std::memcpy(&body[5], info.catalog.data(), std::min<std::size_t>(13, info.catalog.size()));
      }
    } else if (format == 3) {
      const TrackRecord* t = info.FindTrack(cdb.byte6);
      if (!t) return Reply::Check(sense::kInvalidField);
      body[1] = static_cast<std::uint8_t>(0x10 | t->Control());
      body[2] = static_cast<std::uint8_t>(t->number);
      if (!t->isrc.empty()) {
        body[4] = 0x80;
        std::memcpy(&body[5], t->isrc.data(), std::min<std::size_t>(12, t->isrc.size()));
      }
    } else {
      return Reply::Check(sense::kInvalidField);
    }
    data.insert(data.end(), body.begin(), body.end());
  }
  // The length leaves out the 4-byte header: 12, 20, or 0 when no sub-channel data was asked for.
  PutBe16(&data[2], static_cast<std::uint32_t>(data.size() - 4));
  return In(request, data, Be16(cdb.allocation));
}

Reply MmcDrive::Seek(const Request& request) {
  const auto cdb = CdbAs<Rw10Cdb>(request.cdb);
  const auto lba = static_cast<std::int32_t>(Be32(cdb.lba));
  // The first lead-out block itself is still a valid target.
  if (lba < kFirstPregapLba || lba > Info().LeadOutLimit())
    return Reply::Check(sense::kLbaOutOfRange);
  if (audioStatus_ == 0x11 || audioStatus_ == 0x12) audioStatus_ = 0x15;
  headPosition_ = lba;
  return Reply();
}

void MmcDrive::UpdatePlay() {
  if (audioStatus_ != 0x11) return;
  // Unsigned subtraction gives the right elapsed time even when the tick counter has wrapped since
  // the play began.
  const std::uint32_t elapsed = dwhost::TickCount() - playTick_;
  // 75 blocks a second: 2000 ms after the start, the position is 150 blocks on. The product is
  // 64-bit, since 32 bits would overflow in a long play.
  const std::int64_t position = playStart_ + std::int64_t{elapsed} * 75 / 1000;
  if (position >= playEnd_) {
    // The position stops at the end address and the status becomes completed (0x13).
    playPosition_ = playEnd_;
    audioStatus_ = 0x13;
  } else {
    playPosition_ = static_cast<std::int32_t>(position);
  }
  headPosition_ = playPosition_;
}

Reply MmcDrive::StartPlay(std::int32_t start, std::int32_t end) {
  const MediumInfo& info = Info();
  if (start < kFirstPregapLba || start > info.LeadOutLimit())
    return Reply::Check(sense::kLbaOutOfRange);
  // An empty range succeeds without starting anything, and a play already running goes on.
  if (end <= start) return Reply();
  const TrackRecord* t = info.TrackAt(start);
  if (!t) return Reply::Check(sense::kLbaOutOfRange);
  if (!t->IsAudio()) return Reply::Check(sense::kIllegalModeForTrack);
  audioStatus_ = 0x11;
  // The three positions and the tick below are set together, because UpdatePlay works out the
  // position from the start and the tick.
  playStart_ = playPosition_ = headPosition_ = start;
  playEnd_ = end;
  playTick_ = dwhost::TickCount();
  return Reply();
}

Reply MmcDrive::PlayAudio10(const Request& request) {
  const auto cdb = CdbAs<Rw10Cdb>(request.cdb);
  const auto lba = static_cast<std::int32_t>(Be32(cdb.lba));
  return StartPlay(lba, lba + static_cast<std::int32_t>(Be16(cdb.length)));
}

Reply MmcDrive::PlayAudio12(const Request& request) {
  const auto cdb = CdbAs<Rw12Cdb>(request.cdb);
  const auto lba = static_cast<std::int32_t>(Be32(cdb.lba));
  // Added in 64 bits and capped, since the 32-bit length can carry the end past the signed range.
  const std::int64_t end = std::int64_t{lba} + Be32(cdb.length);
  return StartPlay(lba, static_cast<std::int32_t>(std::min<std::int64_t>(end, INT32_MAX)));
}

Reply MmcDrive::PlayAudioMsf(const Request& request) {
  const std::uint8_t* c = request.cdb;
  if (c[4] > 59 || c[5] > 74 || c[7] > 59 || c[8] > 74) return Reply::Check(sense::kInvalidField);
  return StartPlay(MsfToLba(c[3], c[4], c[5]), MsfToLba(c[6], c[7], c[8]));
}

Reply MmcDrive::PauseResume(const Request& request) {
  // Brings the state up to date first: a play that has meanwhile reached its end is completed, and
  // can no longer be paused.
  UpdatePlay();
  if (request.cdb[8] & 0x01) {
    if (audioStatus_ != 0x12) return Reply::Check(sense::kSequenceError);
    audioStatus_ = 0x11;
    // Play restarts from the paused position with a new tick; keeping the old ones would count the
    // pause as time played.
    playStart_ = playPosition_;
    playTick_ = dwhost::TickCount();
    return Reply();
  }
  // Pausing twice is accepted; pausing with no play in progress is a sequence error.
  if (audioStatus_ == 0x12) return Reply();
  if (audioStatus_ != 0x11) return Reply::Check(sense::kSequenceError);
  audioStatus_ = 0x12;
  return Reply();
}

}  // namespace dwemu::detail::mmc
