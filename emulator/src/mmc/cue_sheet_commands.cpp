// Disc at once: SEND CUE SHEET and the write stream it announces, from the pre-gap of the first
// track (LBA -150 on a blank disc) to the lead-out, with pre-gaps, index points, ISRC and the
// catalog number; when the lead-in entry asks for it, the host writes the lead-in's CD-TEXT packs
// first as 96-byte sub-channel blocks, which the drive keeps for READ TOC format 5.
#include <algorithm>
#include <cstring>

#include "mmc/mmc_drive.h"

namespace dwemu::detail::mmc {
namespace {

constexpr std::size_t kEntry = 8;
constexpr std::size_t kMaxCueSheet = 4096;

// Main data bytes a block of a data form carries from the host; false for an unknown form.
bool MainSize(std::uint8_t form, std::uint32_t* size) {
  switch (form) {
    case 0x00:
    case 0x11:
    case 0x21:
    case 0x31:
      *size = 2352;
      return true;
    case 0x10:
      *size = 2048;
      return true;
    case 0x20:
    case 0x30:
      *size = 2336;
      return true;
    case 0x01:
    case 0x14:
    case 0x24:
    case 0x34:
      *size = 0;  // the drive generates the block
      return true;
  }
  return false;
}

TrackMode ModeOfForm(std::uint8_t form) {
  switch (form >> 4) {
    case 0:
      return TrackMode::Audio;
    case 1:
      return TrackMode::Mode1;
    default:
      return TrackMode::Mode2;
  }
}

std::uint32_t HostBlock(const CueSegment& s) {
  std::uint32_t size = 0;
  MainSize(s.form, &size);
  return size + (s.subChannel ? 96 : 0);
}

bool Digits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsrcText(const std::string& text) {
  if (text.size() != 12) return false;
  for (std::size_t i = 0; i < 12; ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    if (i < 5 ? !(digit || (c >= 'A' && c <= 'Z')) : !digit) return false;
  }
  return true;
}

// Decodes a cue sheet; `first` is where the stream may start, `firstTrack` the number the first
// track must have.
bool ParseCue(const std::uint8_t* p, std::size_t length, std::int32_t first, int firstTrack,
              CuePlan* plan) {
  if (length < 3 * kEntry || length % kEntry || length > kMaxCueSheet) return false;
  const std::size_t count = length / kEntry;
  std::vector<std::pair<int, std::string>> isrcs;
  bool sawLeadIn = false, sawLeadOut = false;
  std::int32_t previous = INT32_MIN;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = p + i * kEntry;
    const std::uint8_t adr = e[0] & 0x0F, control = e[0] >> 4;
    if (sawLeadOut) return false;
    if (adr == 2 || adr == 3) {
      if (i + 1 >= count || (p[(i + 1) * kEntry] & 0x0F) != adr) return false;
      const std::uint8_t* n = e + kEntry;
      if (adr == 2) {
        std::string mcn(reinterpret_cast<const char*>(e + 1), 7);
        mcn.append(reinterpret_cast<const char*>(n + 1), 6);
        if (!Digits(mcn)) return false;
        plan->catalog = mcn;
      } else {
        if (e[1] != n[1]) return false;
        std::string isrc(reinterpret_cast<const char*>(e + 2), 6);
        isrc.append(reinterpret_cast<const char*>(n + 2), 6);
        if (!IsrcText(isrc)) return false;
        isrcs.emplace_back(e[1], isrc);
      }
      ++i;
      continue;
    }
    if (adr != 1) return false;
    const int tno = e[1], index = e[2];
    const std::uint8_t form = e[3] & 0x3F;
    std::uint32_t size = 0;
    if (!MainSize(form, &size) || e[6] > 59 || e[7] > 74 || e[5] > 99) return false;
    const std::int32_t lba = MsfToLba(e[5], e[6], e[7]);
    if (tno == 0) {  // lead-in
      if (sawLeadIn || !plan->segments.empty() || (form != 0x01 && form != 0x14)) return false;
      sawLeadIn = true;
      plan->leadInText = (e[3] & 0xC0) == 0x40;
      continue;
    }
    if (!sawLeadIn) return false;
    if (tno == 0xAA) {
      if (index != 1 || plan->tracks.empty() || lba <= previous) return false;
      plan->leadOut = lba;
      sawLeadOut = true;
      continue;
    }
    if (lba < previous) return false;
    previous = lba;
    const bool newTrack = plan->tracks.empty() || plan->tracks.back().number != tno;
    if (newTrack) {
      const int expected = plan->tracks.empty() ? firstTrack : plan->tracks.back().number + 1;
      if (tno != expected || tno > 99 || index > 1) return false;
      if (!plan->tracks.empty() && plan->tracks.back().start == INT32_MIN) return false;
      CueTrack track;
      track.number = tno;
      track.pregapStart = lba;
      track.start = INT32_MIN;
      plan->tracks.push_back(track);
    } else if (index != plan->segments.back().index + 1) {
      return false;
    }
    CueTrack& track = plan->tracks.back();
    if (index == 1) {
      const TrackMode mode = ModeOfForm(form);
      if (((control & 0x04) != 0) == (mode == TrackMode::Audio)) return false;
      track.mode = mode;
      track.control = control;
      track.start = lba;
    } else if (index >= 2) {
      track.indexes.push_back(lba);
    }
    CueSegment segment;
    segment.start = lba;
    segment.track = tno;
    segment.index = index;
    segment.control = control;
    segment.form = form;
    segment.subChannel = (e[3] & 0xC0) != 0;
    if (!plan->segments.empty() && plan->segments.back().start == lba)
      plan->segments.back() = segment;  // an empty pre-gap
    else
      plan->segments.push_back(segment);
  }
  if (!sawLeadOut || plan->tracks.empty() || plan->tracks.back().start == INT32_MIN) return false;
  // The first track's pre-gap reaches back to where the stream starts; what the sheet does not
  // cover there the drive generates.
  CueTrack& head = plan->tracks.front();
  if (head.pregapStart < first) return false;
  if (head.pregapStart > first) {
    CueSegment gap = plan->segments.front();
    gap.start = first;
    gap.index = 0;
    gap.form = head.mode == TrackMode::Audio ? 0x01 : head.mode == TrackMode::Mode1 ? 0x14 : 0x34;
    gap.subChannel = false;
    plan->segments.insert(plan->segments.begin(), gap);
    head.pregapStart = first;
  }
  for (std::size_t t = 0; t < plan->tracks.size(); ++t) {
    CueTrack& track = plan->tracks[t];
    track.end = t + 1 < plan->tracks.size() ? plan->tracks[t + 1].pregapStart : plan->leadOut;
    if (track.end <= track.start) return false;
    for (const auto& [number, isrc] : isrcs)
      if (number == track.number) track.isrc = isrc;
  }
  plan->firstBlock = first;
  return true;
}

// The 18-byte packs of one 96-byte block of packed R-W sub-channel: 4 packs of 24 six-bit
// symbols each.
void DecodePacks(const std::uint8_t* block, std::vector<std::uint8_t>* packs) {
  for (int k = 0; k < 4; ++k) {
    const std::uint8_t* s = block + 24 * k;
    std::uint8_t pack[18];
    for (int j = 0; j < 6; ++j) {
      const std::uint32_t bits = std::uint32_t{s[4 * j] & 0x3Fu} << 18 |
                                 std::uint32_t{s[4 * j + 1] & 0x3Fu} << 12 |
                                 std::uint32_t{s[4 * j + 2] & 0x3Fu} << 6 | (s[4 * j + 3] & 0x3Fu);
      pack[3 * j] = static_cast<std::uint8_t>(bits >> 16);
      pack[3 * j + 1] = static_cast<std::uint8_t>(bits >> 8);
      pack[3 * j + 2] = static_cast<std::uint8_t>(bits);
    }
    packs->insert(packs->end(), pack, pack + 18);
  }
}

// One user block of a track from a block of the stream in the segment's data form.
void ToUser(const CueSegment& segment, const std::uint8_t* in, TrackMode trackMode,
            std::uint8_t* out) {
  const std::uint32_t size = UserBlockSize(trackMode);
  std::memset(out, 0, size);
  std::uint32_t main = 0;
  MainSize(segment.form, &main);
  if (main == 0 || ModeOfForm(segment.form) != trackMode) return;
  if (main == 2352 && trackMode != TrackMode::Audio)
    std::memcpy(out, in + 16, size);  // a raw sector: keep the user part
  else
    std::memcpy(out, in, std::min(main, size));
}

}  // namespace

Reply MmcDrive::SendCueSheet(const Request& request) {
  const auto cdb = CdbAs<CueSheetCdb>(request.cdb);
  if (IsPressed()) return Reply::Check(sense::kCannotWriteMedium);
  const std::size_t length = Be24(cdb.length);
  if ((writePage_[2] & 0x0F) != 2) return Reply::Check(sense::kSequenceError);
  if (cue_.active || medium_->HasOpenTrack() || !medium_->Appendable())
    return Reply::Check(sense::kSequenceError);
  if (length % kEntry != 0 || length == 0) return Reply::Check(sense::kParameterListLength);
  Reply failure;
  if (!ParametersFit(request, length, &failure)) return failure;
  EnterWriteMode();
  CuePlan plan;
  if (!ParseCue(request.data, length, medium_->NextWritableAddress(), medium_->NextTrackNumber(),
                &plan) ||
      plan.leadOut > Info().LeadOutLimit())
    return Reply::Check(sense::kInvalidParameter);
  plan.active = true;
  plan.current = plan.tracks.size();
  cue_ = std::move(plan);
  buffer_.Clear();
  Reply reply;
  reply.transferred = length;
  return reply;
}

Reply MmcDrive::WriteCueStream(const Request& request, std::int32_t lba, std::uint32_t count) {
  auto segmentAt = [&](std::int32_t at) -> const CueSegment* {
    const CueSegment* found = nullptr;
    for (const CueSegment& s : cue_.segments)
      if (s.start <= at) found = &s;
    return found;
  };
  // CD-TEXT of the lead-in, written before the program area.
  if (lba < cue_.firstBlock) {
    if (!cue_.leadInText || lba < AtipLeadIn() || (cue_.position && lba != *cue_.position) ||
        static_cast<std::int64_t>(lba) + count > cue_.firstBlock)
      return Reply::Check(AtBlockSense(sense::kInvalidWriteAddress, lba));
    const std::size_t bytes = std::size_t{count} * 96;
    if (bytes > kMaxTransfer) return Reply::Check(sense::kInvalidField);
    if (bytes > request.dataLength) return Reply::Check(sense::kDataPhase);
    for (std::uint32_t i = 0; i < count && !cue_.textComplete; ++i) {
      std::vector<std::uint8_t> packs;
      DecodePacks(request.data + std::size_t{i} * 96, &packs);
      for (std::size_t k = 0; k < packs.size(); k += 18) {
        if ((packs[k] & 0xF0) != 0x80) continue;  // not a CD-TEXT pack (padding)
        // The packs repeat through the lead-in: the first repeat of pack 0 ends the text.
        if (!cue_.textPacks.empty() && packs[k + 2] == cue_.textPacks[2] &&
            packs[k] == cue_.textPacks[0]) {
          cue_.textComplete = true;
          break;
        }
        if (cue_.textPacks.size() < 18 * 2048)
          cue_.textPacks.insert(cue_.textPacks.end(), packs.begin() + k, packs.begin() + k + 18);
      }
    }
    cue_.position = lba + static_cast<std::int32_t>(count);
    Reply reply;
    reply.transferred = bytes;
    return reply;
  }
  std::int32_t expected =
      cue_.position && *cue_.position >= cue_.firstBlock ? *cue_.position : cue_.firstBlock;
  // Blocks the drive generates itself need no data from the host and may be skipped.
  const std::int32_t gapStart = expected;
  while (expected < lba) {
    const CueSegment* s = segmentAt(expected);
    if (!s || HostBlock(*s) != 0) break;
    ++expected;
  }
  if (lba != expected || static_cast<std::int64_t>(lba) + count > cue_.leadOut)
    return Reply::Check(AtBlockSense(sense::kInvalidWriteAddress, lba));
  std::size_t needed = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    needed += HostBlock(*segmentAt(lba + static_cast<std::int32_t>(i)));
  if (needed > kMaxTransfer) return Reply::Check(sense::kInvalidField);
  if (needed > request.dataLength) return Reply::Check(sense::kDataPhase);

  std::uint8_t user[2352];
  const std::uint8_t* in = request.data;
  for (std::int32_t at = gapStart; at < lba + static_cast<std::int32_t>(count); ++at) {
    std::size_t t = 0;
    while (t < cue_.tracks.size() && at >= cue_.tracks[t].end) ++t;
    if (t == cue_.tracks.size()) break;
    const CueTrack& cue = cue_.tracks[t];
    std::string error;
    if (t != cue_.current) {
      if (medium_->HasOpenTrack() && !medium_->CloseTrack(0, &error))
        return Reply::Check(sense::kWriteError);
      TrackRecord track = TrackFromControl(cue.mode, cue.control);
      track.pregapStart = cue.pregapStart;
      track.dataStart = cue.pregapStart;
      track.start = cue.start;
      track.isrc = cue.isrc;
      track.indexes = cue.indexes;
      if (!medium_->BeginTrack(track, true, &error))
        return Reply::Check(sense::kInvalidWriteAddress);
      if (cue_.current == cue_.tracks.size()) buffer_.BeginStream();
      cue_.current = t;
    } else if (at == lba && buffer_.TakeUnderrun() && !medium_->Simulating() &&
               !(writePage_[2] & 0x40)) {
      broken_ = true;
      return Reply::Check(sense::kLossOfStreaming);
    }
    const CueSegment& segment = *segmentAt(at);
    ToUser(segment, in, cue.mode, user);
    in += HostBlock(segment);
    Reply stored = StoreBlocks(user, 1);
    if (!stored.Good()) return stored;
    cue_.position = at + 1;
  }
  Reply reply;
  reply.transferred = needed;
  return reply;
}

// The end of the stream: with every announced block written the drive writes the lead-in (with
// the catalog number and CD-TEXT) and the lead-out; a stream cut short closes what it wrote.
Reply MmcDrive::FinishCueStream() {
  std::string error;
  CuePlan plan = std::move(cue_);
  cue_ = CuePlan();
  if (medium_->HasOpenTrack() && !medium_->CloseTrack(0, &error))
    return Reply::Check(sense::kWriteError);
  buffer_.EndStream();
  if (Info().tracks.empty() || Info().sessions.back().closed) return Reply();
  if (!plan.catalog.empty()) medium_->SetCatalog(plan.catalog, &error);
  if (!plan.textPacks.empty()) medium_->SetLeadInText(plan.textPacks, &error);
  if (!medium_->CloseSession(Finalizing(), writePage_[8], &error))
    return Reply::Check(sense::kSessionFixation);
  return Reply();
}

}  // namespace dwemu::detail::mmc
