// Disc and track information: READ DISC INFORMATION, READ TRACK INFORMATION, READ TOC/PMA/ATIP,
// READ CAPACITY, READ FORMAT CAPACITIES, READ BUFFER CAPACITY, SET CD SPEED, GET PERFORMANCE.
//
// The writer sees the disc as its recorded tracks plus, while the disc is appendable, one
// "invisible" track after them that holds the rest of the disc; the next write goes there.
#include <algorithm>
#include <cstring>

#include "mmc/mmc_drive.h"

namespace dwemu::detail::mmc {
namespace {

void PutMsf(std::uint8_t* p, std::int32_t lba) {  // 00 MM SS FF
  const Msf m = LbaToMsf(lba);
  p[0] = 0;
  p[1] = static_cast<std::uint8_t>(m.minute);
  p[2] = static_cast<std::uint8_t>(m.second);
  p[3] = static_cast<std::uint8_t>(m.frame);
}

void PutAddress(std::uint8_t* p, std::int32_t lba, bool msf) {
  if (msf)
    PutMsf(p, lba);
  else
    PutBe32(p, static_cast<std::uint32_t>(lba));
}

std::uint8_t DataModeOf(TrackMode mode) {
  switch (mode) {
    case TrackMode::Mode1:
      return 0x01;
    case TrackMode::Audio:
      return 0x0F;
    default:
      return 0x02;
  }
}

// Copies the object as it lies in memory, so T has to be trivially copyable and laid out byte for
// byte as the reply needs it.
template <typename T>
std::vector<std::uint8_t> Bytes(const T& t) {
  std::vector<std::uint8_t> out(sizeof t);
  std::memcpy(out.data(), &t, sizeof t);
  return out;
}

// Puts `lba` as binary minutes, seconds and frames into pmin, psec and pframe and leaves min, sec,
// frame and zero at 0. For points 0xA0 and 0xA1 FullToc overwrites the address, because pmin
// carries a track number there.
FullTocEntry Entry(int session, std::uint8_t adrControl, std::uint8_t point, std::int32_t lba) {
  FullTocEntry e{};
  e.session = static_cast<std::uint8_t>(session);
  e.adrControl = adrControl;
  e.point = point;
  const Msf m = LbaToMsf(lba);
  e.pmin = static_cast<std::uint8_t>(m.minute);
  e.psec = static_cast<std::uint8_t>(m.second);
  e.pframe = static_cast<std::uint8_t>(m.frame);
  return e;
}

}  // namespace

// Reduces the medium to one of four states, checked in order: blank, not appendable, last session
// closed, session still open. The state settles the disc status, the session state and the track
// range in the reply.
Reply MmcDrive::ReadDiscInformation(const Request& request) {
  const auto cdb = CdbAs<Alloc10Cdb>(request.cdb);
  if (cdb.byte1 & 0x07) return Reply::Check(sense::kInvalidField);  // only standard information
  const MediumInfo& info = Info();
  DiscInformation d{};
  PutBe16(d.length, sizeof d - 2);
  const bool appendable = medium_->Appendable();
  const bool lastClosed = !info.sessions.empty() && info.sessions.back().closed;
  std::uint8_t discStatus = 1, sessionState = 1;
  int sessions = static_cast<int>(info.sessions.size());
  int first = 1, last = 1;
  if (info.IsBlank() && appendable) {
    discStatus = 0;
    sessionState = 0;
    sessions = 1;
  } else if (!appendable) {
    discStatus = 2;
    sessionState = 3;
    first = info.sessions.empty() ? 1 : info.sessions.back().firstTrack;
    last = info.sessions.empty() ? 1 : info.sessions.back().lastTrack;
  } else if (lastClosed) {
    sessionState = 0;  // a new, empty session
    // The empty session counts as the last one and holds just the next track. With one closed
    // session and next track number 4, the reply gives 2 sessions and 4 as both first and last
    // track.
    sessions += 1;
    first = last = medium_->NextTrackNumber();
  } else {
    first = info.sessions.back().firstTrack;
    last = medium_->HasOpenTrack() ? medium_->OpenTrack()->number : medium_->NextTrackNumber();
  }
  // Bit 4 is the rewritable flag, bits 2 and 3 the session state, bits 0 and 1 the disc status. A
  // CD-RW with an open session gives 0x10 | 1 << 2 | 1 = 0x15, a CD-R that cannot be appended 3 <<
  // 2 | 2 = 0x0E.
  d.status =
      static_cast<std::uint8_t>((info.rewritable ? 0x10 : 0) | sessionState << 2 | discStatus);
  d.firstTrack = 1;
  d.sessionsLsb = static_cast<std::uint8_t>(sessions);
  d.firstTrackLastSessionLsb = static_cast<std::uint8_t>(first);
  d.lastTrackLastSessionLsb = static_cast<std::uint8_t>(last);
  d.validity = IsPressed() ? 0x00 : 0x20;  // unrestricted use
  d.discType = 0x00;
  for (const SessionRecord& s : info.sessions) {
    if (s.closed) {
      d.discType = s.discType;
      break;
    }
  }
  if (appendable) {
    // The next lead-in goes right after the lead-out of a closed last session, at the recorded
    // lead-in start of an open second or later session, and otherwise at the position from the
    // ATIP.
    std::int32_t leadIn = AtipLeadIn();
    if (lastClosed)
      leadIn = info.sessions.back().leadOutStart +
               static_cast<std::int32_t>(info.sessions.back().leadOutLength);
    else if (info.sessions.size() > 1)
      leadIn = info.sessions.back().leadInStart;
    PutMsf(d.leadInStart, leadIn);
    PutMsf(d.lastLeadOut, info.LeadOutLimit());
  } else {
    std::memset(d.leadInStart, 0xFF, 4);
    std::memset(d.lastLeadOut, 0xFF, 4);
  }
  return In(request, &d, sizeof d, Be16(cdb.allocation));
}

// Turns the three kinds of address (LBA, track number, session number) into one track number, then
// describes either a recorded track or the invisible one. A number of 0 or below means nothing
// matched.
Reply MmcDrive::ReadTrackInformation(const Request& request) {
  const auto cdb = CdbAs<Alloc10Cdb>(request.cdb);
  const std::uint8_t type = cdb.byte1 & 0x03;
  if ((cdb.byte1 & 0xF8) || type == 3) return Reply::Check(sense::kInvalidField);
  const std::uint32_t address = Be32(&cdb.byte2);
  const MediumInfo& info = Info();
  const bool appendable = medium_->Appendable();
  // Also serves as a flag: 0 means there is no invisible track, because the disc is not appendable
  // or a track is still open.
  const int invisible = appendable && !medium_->HasOpenTrack() ? medium_->NextTrackNumber() : 0;
  int number = 0;
  if (type == 1) {
    number = address == 0xFF ? (invisible ? invisible : -1) : static_cast<int>(address);
  } else if (type == 2) {
    // The invisible track is the first of a session only when it starts a new one, so it answers
    // for session count + 1 if the last session is closed or there is none.
    if (address >= 1 && address <= info.sessions.size())
      number = info.sessions[address - 1].firstTrack;
    else if (invisible && address == info.sessions.size() + 1 &&
             (info.sessions.empty() || info.sessions.back().closed))
      number = invisible;
  } else {
    const auto lba = static_cast<std::int32_t>(address);
    // Recorded ranges are tried first. An address outside them belongs to the open track if it is
    // not before that track's pre-gap; the invisible track comes last.
    if (const TrackRecord* t = info.TrackAt(lba))
      number = t->number;
    else if (const TrackRecord* open = medium_->OpenTrack(); open && lba >= open->pregapStart)
      number = open->number;
    else if (invisible && lba >= medium_->NextWritableAddress() && lba < info.LeadOutLimit())
      number = invisible;
  }
  const TrackRecord* track = info.FindTrack(number);
  if (number <= 0 || (!track && number != invisible)) return Reply::Check(sense::kInvalidField);

  TrackInformation t{};
  PutBe16(t.length, sizeof t - 2);
  t.trackLsb = static_cast<std::uint8_t>(number);
  if (track) {
    t.sessionLsb = static_cast<std::uint8_t>(track->session);
    t.trackMode = track->Control();
    t.dataMode = DataModeOf(track->mode);
    PutBe32(t.start, static_cast<std::uint32_t>(track->start));
    if (!track->closed) {
      const std::int32_t nwa = medium_->NextWritableAddress();
      const std::uint32_t free = static_cast<std::uint32_t>(std::max(0, info.LeadOutLimit() - nwa));
      // An open track has a next writable address, hence validity bit 0; bit 1 vouches for the
      // last recorded address and needs at least one written block. Without one the track gets the
      // blank flag 0x40 instead.
      t.validity = static_cast<std::uint8_t>(0x01 | (track->length ? 0x02 : 0));
      t.dataMode |= track->length ? 0 : 0x40;
      PutBe32(t.nwa, static_cast<std::uint32_t>(nwa));
      PutBe32(t.freeBlocks, free);
      // A reservation fixes the size; otherwise the track may grow to the lead-out limit. With
      // 1000 blocks written and 200000 free the size is 201000.
      PutBe32(t.size, track->reserved ? track->reserved : track->length + free);
    } else {
      t.validity = track->length ? 0x02 : 0;
      // The run-out counts towards the size but not towards the last recorded address: start 0,
      // length 300 and run-out 2 give size 302 and last address 299.
      PutBe32(t.size, track->length + track->runOut);
    }
    if (track->length)
      PutBe32(t.lastRecorded, static_cast<std::uint32_t>(track->start + track->length - 1));
  } else {
    const bool newSession = info.sessions.empty() || info.sessions.back().closed;
    t.sessionLsb = static_cast<std::uint8_t>(info.sessions.size() + (newSession ? 1 : 0));
    const std::int32_t start = InvisibleTrackStart();
    const std::uint32_t free = static_cast<std::uint32_t>(std::max(0, info.LeadOutLimit() - start));
    t.trackMode = writePage_[3] & 0x0F;
    const std::uint8_t block = writePage_[4] & 0x0F;
    // Block types below 8 count as audio, 8 as Mode 1 and higher ones as Mode 2. Type 8 gives
    // 0x41, or 0xC1 once the reserved flag is added.
    t.dataMode = static_cast<std::uint8_t>(0x40 | (block == 8 ? 0x01 : block > 8 ? 0x02 : 0x0F));
    t.validity = 0x01;
    PutBe32(t.start, static_cast<std::uint32_t>(start));
    PutBe32(t.nwa, static_cast<std::uint32_t>(start));
    PutBe32(t.freeBlocks, reservedLength_ ? reservedLength_ : free);
    PutBe32(t.size, reservedLength_ ? reservedLength_ : free);
    if (reservedLength_) t.dataMode |= 0x80;  // reserved
  }
  return In(request, &t, sizeof t, Be16(cdb.allocation));
}

// TOC format 0: the tracks of the closed sessions (of the open one while none is closed).
std::vector<std::uint8_t> MmcDrive::Toc(bool msf, int from, Sense* failure) const {
  const MediumInfo& info = Info();
  std::vector<const TrackRecord*> tracks;
  std::int32_t leadOut = 0;
  int lastClosed = 0;
  for (const SessionRecord& s : info.sessions) {
    if (s.closed) {
      lastClosed = s.number;
      leadOut = s.leadOutStart;
    }
  }
  for (const TrackRecord& t : info.tracks) {
    if (lastClosed == 0 || t.session <= lastClosed) tracks.push_back(&t);
  }
  // An empty vector is the failure signal: ReadTocPmaAtip tests for it and then reports *failure.
  if (tracks.empty()) {
    *failure = sense::kInvalidField;
    return {};
  }
  if (lastClosed == 0) leadOut = tracks.back()->End();
  const int firstNumber = tracks.front()->number, lastNumber = tracks.back()->number;
  // 0xAA lies above the last track number but is valid: the loop below then adds no track and the
  // lead-out entry goes out alone.
  if (from > lastNumber && from != 0xAA) {
    *failure = sense::kInvalidField;
    return {};
  }
  std::vector<std::uint8_t> data(4, 0);
  // The header names the whole track range even if `from` leaves out entries. With tracks 1 to 3
  // and `from` 2 it says 1 and 3, while the entries are 2, 3 and 0xAA.
  data[2] = static_cast<std::uint8_t>(firstNumber);
  data[3] = static_cast<std::uint8_t>(lastNumber);
  auto add = [&](std::uint8_t control, std::uint8_t number, std::int32_t lba) {
    TocEntry e{};
    e.adrControl = static_cast<std::uint8_t>(0x10 | control);
    e.track = number;
    PutAddress(e.address, lba, msf);
    const auto bytes = Bytes(e);
    data.insert(data.end(), bytes.begin(), bytes.end());
  };
  for (const TrackRecord* t : tracks) {
    if (t->number >= from || from == 0)
      add(t->Control(), static_cast<std::uint8_t>(t->number), t->start);
  }
  add(tracks.back()->Control(), 0xAA, leadOut);
  PutBe16(&data[0], static_cast<std::uint32_t>(data.size() - 2));
  return data;
}

// TOC format 2: for each closed session the points A0, A1 and A2 (first track, last track,
// lead-out), then its tracks, then the multisession pointers. With no closed session just the
// 4-byte header comes back, which ReadTocPmaAtip rejects.
std::vector<std::uint8_t> MmcDrive::FullToc() const {
  const MediumInfo& info = Info();
  std::vector<std::uint8_t> data(4, 0);
  int firstSession = 0, lastSession = 0;
  auto add = [&](const FullTocEntry& e) {
    const auto bytes = Bytes(e);
    data.insert(data.end(), bytes.begin(), bytes.end());
  };
  for (const SessionRecord& s : info.sessions) {
    if (!s.closed) continue;
    if (!firstSession) firstSession = s.number;
    lastSession = s.number;
    const TrackRecord* first = info.FindTrack(s.firstTrack);
    const TrackRecord* last = info.FindTrack(s.lastTrack);
    if (!first || !last) continue;
    FullTocEntry a0 = Entry(s.number, static_cast<std::uint8_t>(0x10 | first->Control()), 0xA0, 0);
    a0.pmin = static_cast<std::uint8_t>(s.firstTrack);
    a0.psec = s.discType;
    a0.pframe = 0;
    add(a0);
    FullTocEntry a1 = Entry(s.number, static_cast<std::uint8_t>(0x10 | last->Control()), 0xA1, 0);
    a1.pmin = static_cast<std::uint8_t>(s.lastTrack);
    a1.psec = a1.pframe = 0;
    add(a1);
    add(Entry(s.number, static_cast<std::uint8_t>(0x10 | last->Control()), 0xA2, s.leadOutStart));
    for (int n = s.firstTrack; n <= s.lastTrack; ++n) {
      if (const TrackRecord* t = info.FindTrack(n))
        add(Entry(s.number, static_cast<std::uint8_t>(0x10 | t->Control()),
                  static_cast<std::uint8_t>(n), t->start));
    }
    if (!info.finalized && info.kind == MediumKind::Recordable) {
      // Mode 5: where the next session's program area starts and the outermost lead-out.
      FullTocEntry b0 = Entry(s.number, 0x50, 0xB0, info.LeadOutLimit());
      // The next lead-in starts where this lead-out ends, and the program area follows that
      // lead-in and a pre-gap. The result goes into min, sec and frame, since pmin, psec and
      // pframe already hold the lead-out limit.
      const Msf next = LbaToMsf(s.leadOutStart + static_cast<std::int32_t>(s.leadOutLength) +
                                kLeadInBlocks + kPregapBlocks);
      b0.min = static_cast<std::uint8_t>(next.minute);
      b0.sec = static_cast<std::uint8_t>(next.second);
      b0.frame = static_cast<std::uint8_t>(next.frame);
      b0.zero = 2;
      add(b0);
      if (s.number == 1) {
        FullTocEntry c0 = Entry(s.number, 0x50, 0xC0, AtipLeadIn());
        c0.min = 0xA0;  // indicative writing power, application code
        add(c0);
      }
    }
  }
  data[2] = static_cast<std::uint8_t>(firstSession);
  data[3] = static_cast<std::uint8_t>(lastSession);
  PutBe16(&data[0], static_cast<std::uint32_t>(data.size() - 2));
  return data;
}

// TOC format 3. Track number and times are in BCD here, so track 12 is sent as 0x12; min, sec and
// frame hold the end, pmin, psec and pframe the start. Without PMA records the reply is a bare
// header, not an error.
std::vector<std::uint8_t> MmcDrive::Pma() const {
  std::vector<std::uint8_t> data(4, 0);
  for (const PmaRecord& p : Info().pma) {
    FullTocEntry e{};
    e.adrControl = static_cast<std::uint8_t>(0x10 | p.control);
    e.point = ToBcd(p.track);
    const Msf end = LbaToMsf(p.end), start = LbaToMsf(p.start);
    e.min = ToBcd(end.minute);
    e.sec = ToBcd(end.second);
    e.frame = ToBcd(end.frame);
    e.pmin = ToBcd(start.minute);
    e.psec = ToBcd(start.second);
    e.pframe = ToBcd(start.frame);
    const auto bytes = Bytes(e);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  PutBe16(&data[0], static_cast<std::uint32_t>(data.size() - 2));
  return data;
}

// TOC format 4. The power byte comes to 0xD1 for rewritable media and 0xD0 otherwise, the disc
// type byte to 0xCC or 0x80. The 0x04 in the latter announces the a1 bytes, so both must depend on
// the same condition.
std::vector<std::uint8_t> MmcDrive::Atip() const {
  AtipData a{};
  PutBe16(a.length, sizeof a - 2);
  const bool rw = Info().rewritable;
  a.power = 0x80 | 0x50 | (rw ? 0x01 : 0x00);  // writing power 5, reference speed
  a.uru = 0x00;
  a.discType = static_cast<std::uint8_t>(0x80 | (rw ? 0x40 | 0x08 : 0x00) | (rw ? 0x04 : 0x00));
  const Msf in = LbaToMsf(AtipLeadIn()), out = LbaToMsf(Info().LeadOutLimit());
  a.leadIn[0] = static_cast<std::uint8_t>(in.minute);
  a.leadIn[1] = static_cast<std::uint8_t>(in.second);
  a.leadIn[2] = static_cast<std::uint8_t>(in.frame);
  a.leadOut[0] = static_cast<std::uint8_t>(out.minute);
  a.leadOut[1] = static_cast<std::uint8_t>(out.second);
  a.leadOut[2] = static_cast<std::uint8_t>(out.frame);
  if (rw) {
    a.a1[0] = 0x14;  // lowest 1x... highest 4x CLV recording speeds (speed codes)
    a.a1[1] = 0x00;
  }
  return Bytes(a);
}

Reply MmcDrive::ReadTocPmaAtip(const Request& request) {
  const auto cdb = CdbAs<Alloc10Cdb>(request.cdb);
  if (cdb.byte1 & 0xFD) return Reply::Check(sense::kInvalidField);
  const bool msf = cdb.byte1 & 0x02;
  std::uint8_t format = cdb.byte2 & 0x0F;
  // The format may also come in the top two bits of the last CDB byte, but counts there only if
  // the usual field is 0. A last byte of 0x80 selects format 2.
  if (format == 0 && (request.cdb[9] >> 6)) format = request.cdb[9] >> 6;
  const std::size_t allocation = Be16(cdb.allocation);
  std::vector<std::uint8_t> data;
  Sense failure{};
  switch (format) {
    case 0:
      data = Toc(msf, cdb.byte6, &failure);
      break;
    case 1: {
      const MediumInfo& info = Info();
      const SessionRecord* last = nullptr;
      // Format 1 describes the last closed session. If none is closed but tracks exist, the first
      // session is used.
      for (const SessionRecord& s : info.sessions)
        if (s.closed) last = &s;
      if (!last) {
        if (info.tracks.empty()) return Reply::Check(sense::kInvalidField);
        last = &info.sessions.front();
      }
      const TrackRecord* first = info.FindTrack(last->firstTrack);
      if (!first) return Reply::Check(sense::kInvalidField);
      data.assign(4, 0);
      data[2] = 1;
      data[3] = static_cast<std::uint8_t>(last->number);
      TocEntry e{};
      e.adrControl = static_cast<std::uint8_t>(0x10 | first->Control());
      e.track = static_cast<std::uint8_t>(first->number);
      PutAddress(e.address, first->start, msf);
      const auto bytes = Bytes(e);
      data.insert(data.end(), bytes.begin(), bytes.end());
      PutBe16(&data[0], static_cast<std::uint32_t>(data.size() - 2));
      break;
    }
    case 2:
      data = FullToc();
      if (data.size() == 4) return Reply::Check(sense::kInvalidField);
      break;
    case 3:
      if (IsPressed()) return Reply::Check(sense::kInvalidField);
      data = Pma();
      break;
    case 4:
      if (IsPressed()) return Reply::Check(sense::kInvalidField);
      data = Atip();
      break;
    case 5: {
      data.assign(4, 0);
      const std::vector<std::uint8_t> packs = medium_->LeadInText();
      data.insert(data.end(), packs.begin(), packs.end());
      PutBe16(&data[0], static_cast<std::uint32_t>(data.size() - 2));
      break;
    }
    default:
      return Reply::Check(sense::kInvalidField);
  }
  // Only Toc can return an empty vector, because the other formats hold at least a header; so
  // `failure` has been set whenever it is used here.
  if (data.empty()) return Reply::Check(failure);
  return In(request, data, allocation);
}

// The shared CDB layout has no separate field for byte 8, so its flag is read through
// allocation[1]. While bit 0 is clear the address must be 0.
Reply MmcDrive::ReadCapacity(const Request& request) {
  const auto cdb = CdbAs<Alloc10Cdb>(request.cdb);
  if ((cdb.byte1 & 0xFE) || (cdb.allocation[1] & 0xFE) ||
      (!(cdb.allocation[1] & 0x01) && Be32(&cdb.byte2) != 0))
    return Reply::Check(sense::kInvalidField);
  std::uint8_t data[8];
  PutBe32(data, static_cast<std::uint32_t>(std::max(0, LastRecordedBlock())));
  PutBe32(data + 4, 2048);
  return In(request, data, sizeof data, sizeof data);
}

// Answers even with no disc loaded or an open tray: a 4-byte header and one 8-byte descriptor,
// whose type tells blank (1), recorded (2) and no medium (3) apart.
Reply MmcDrive::ReadFormatCapacities(const Request& request) {
  const auto cdb = CdbAs<Alloc10Cdb>(request.cdb);
  std::vector<std::uint8_t> data(12, 0);
  data[3] = 8;
  std::uint32_t blocks = kCapacity74Min - 150;
  std::uint8_t type = 3;  // no medium
  if (medium_ && !trayOpen_) {
    blocks = static_cast<std::uint32_t>(Info().LeadOutLimit());
    type = Info().IsBlank() ? 1 : 2;
  }
  PutBe32(&data[4], blocks);
  data[8] = type;
  PutBe24(&data[9], 2048);
  return In(request, data, Be16(cdb.allocation));
}

Reply MmcDrive::ReadBufferCapacity(const Request& request) {
  const auto cdb = CdbAs<Alloc10Cdb>(request.cdb);
  if (cdb.byte1 & 0xFE) return Reply::Check(sense::kInvalidField);
  buffer_.Update();
  std::vector<std::uint8_t> data(12, 0);
  const std::uint32_t free = buffer_.FreeBlocks();
  // The flag chooses the unit. Ten free blocks are reported as 10 in block form and as 10 * 2352 =
  // 23520 in byte form; the block form leaves the total capacity at 0.
  if (cdb.byte1 & 0x01) {
    PutBe16(&data[0], 10);
    data[3] = 0x01;
    PutBe32(&data[8], free);
  } else {
    PutBe16(&data[0], 10);
    PutBe32(&data[4], buffer_.Capacity() * 2352);
    PutBe32(&data[8], free * 2352);
  }
  return In(request, data, Be16(cdb.allocation));
}

Reply MmcDrive::SetCdSpeed(const Request& request) {
  const auto cdb = CdbAs<SetSpeedCdb>(request.cdb);
  if (cdb.rotation & 0xFC || (cdb.rotation & 0x03) > 1) return Reply::Check(sense::kInvalidField);
  auto pick = [](std::uint32_t asked, std::uint32_t maximum) {
    if (asked == 0 || asked >= maximum) return maximum;
    return std::max<std::uint32_t>(asked, kOneX);
  };
  readSpeed_ = pick(Be16(cdb.read), kMaxReadSpeed);
  const std::uint32_t asked = pick(Be16(cdb.write), kMaxWriteSpeed);
  // The last listed speed is the fallback when nothing in the list fits. The loop takes the first
  // fit, so the list has to run from fastest to slowest.
  writeSpeed_ = SpeedOf(kWriteSpeedsX[std::size(kWriteSpeedsX) - 1]);
  for (std::uint32_t x : kWriteSpeedsX) {
    // Half of 1x is allowed above the request, so a host that rounds a speed down slightly still
    // gets it.
    if (SpeedOf(x) <= asked + kOneX / 2) {
      writeSpeed_ = SpeedOf(x);
      break;
    }
  }
  buffer_.SetSpeed(static_cast<std::uint8_t>((writeSpeed_ + kOneX / 2) / kOneX));
  return Reply();
}

Reply MmcDrive::GetPerformance(const Request& request) {
  const auto cdb = CdbAs<GetPerformanceCdb>(request.cdb);
  const std::size_t maximum = Be16(cdb.maximum);
  std::vector<std::uint8_t> data(8, 0);
  const std::uint32_t end = medium_ ? static_cast<std::uint32_t>(Info().LeadOutLimit()) : 0;
  auto add = [&](const std::uint8_t* d) { data.insert(data.end(), d, d + 16); };
  std::size_t count = 0;
  if (cdb.type == 0x00) {
    if (cdb.dataType & 0xE0) return Reply::Check(sense::kInvalidField);
    const bool write = cdb.dataType & 0x04;
    data[4] = write ? 0x02 : 0x00;
    // One descriptor covers the disc from block 0 to the lead-out limit, with the same speed at
    // start and end. If the low two bits are not 0 or the host allows no descriptor, the header
    // goes out alone.
    if ((cdb.dataType & 0x03) == 0 && maximum > 0) {
      std::uint8_t d[16] = {};
      const std::uint32_t speed = write ? writeSpeed_ : readSpeed_;
      PutBe32(d + 4, speed);
      PutBe32(d + 8, end);
      PutBe32(d + 12, speed);
      add(d);
      count = 1;
    }
  } else if (cdb.type == 0x03) {
    for (std::uint32_t x : kWriteSpeedsX) {
      // The host's limit ends the list early, so the length field counts only descriptors that are
      // sent. A maximum of 2 gives at most 8 + 32 = 40 bytes and a length of 36.
      if (count == maximum) break;
      std::uint8_t d[16] = {};
      PutBe32(d + 4, end);
      PutBe32(d + 8, kMaxReadSpeed);
      PutBe32(d + 12, SpeedOf(x));
      add(d);
      ++count;
    }
  } else {
    return Reply::Check(sense::kInvalidField);
  }
  PutBe32(&data[0], static_cast<std::uint32_t>(data.size() - 4));
  return In(request, data, 8 + 16 * maximum);
}

}  // namespace dwemu::detail::mmc
