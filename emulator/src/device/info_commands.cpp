// Disc and track information: READ TOC (track list, session information, full TOC),
// READ CAPACITY, READ SUB-CHANNEL and the vendor information command E9 (track information,
// disc information, PMA).
#include <algorithm>
#include <cstring>

#include "device/bytes.h"
#include "device/drive.h"

namespace dwemu::detail {
namespace {

// Answer layouts.
constexpr std::size_t kTocDescriptor = 8;
constexpr std::size_t kFullTocEntry = 11;
constexpr std::size_t kTrackInfoEntry = 20;
constexpr std::size_t kPmaEntry = 10;

// Session numbers start at 1 and index info.sessions, so the range is checked before the lookup.
// The pointers refer into info.tracks and stay valid only while that vector is unchanged. Order is
// kept, and ReadToc relies on it when it takes front() and back() as the first and last track.
std::vector<const TrackRecord*> TracksOfClosedSessions(const MediumInfo& info) {
  std::vector<const TrackRecord*> tracks;
  for (const TrackRecord& t : info.tracks) {
    if (t.session >= 1 && t.session <= static_cast<int>(info.sessions.size()) &&
        info.sessions[t.session - 1].closed) {
      tracks.push_back(&t);
    }
  }
  return tracks;
}

// Searches from the newest session back and passes over closed sessions without tracks; null means
// that there is no table of contents to report.
const SessionRecord* LastClosedSession(const MediumInfo& info) {
  for (auto it = info.sessions.rbegin(); it != info.sessions.rend(); ++it) {
    if (it->closed && it->firstTrack != 0) return &*it;
  }
  return nullptr;
}

// The MSF form is binary here, while the full TOC and the PMA use BCD through PutBcdMsf: minute 12
// is 0x0C here and 0x12 there.
void PutAddress(std::uint8_t* p, std::int32_t lba, bool msf) {
  if (msf) {
    const Msf m = LbaToMsf(lba);
    p[0] = 0;
    p[1] = static_cast<std::uint8_t>(m.minute);
    p[2] = static_cast<std::uint8_t>(m.second);
    p[3] = static_cast<std::uint8_t>(m.frame);
  } else {
    PutBe32(p, static_cast<std::uint32_t>(lba));
  }
}

void PutBcdMsf(std::uint8_t* p, std::int32_t lba) {
  const Msf m = LbaToMsf(lba);
  p[0] = ToBcd(m.minute);
  p[1] = ToBcd(m.second);
  p[2] = ToBcd(m.frame);
}

std::uint8_t ModeCode(TrackMode mode) {
  switch (mode) {
    case TrackMode::Audio:
      return 0x0;
    case TrackMode::Mode1:
      return 0x2;
    case TrackMode::Mode2:
      return 0x3;
    case TrackMode::Mode2Form1:
      return 0x4;
    case TrackMode::Mode2Form2:
      return 0x8;
  }
  return 0x2;
}

}  // namespace

// The next writable address as the disc information reports it: the start of the next track's
// pre-gap, so that adding the 150 pre-gap blocks gives the next track's first block; while a
// track is open, the block the next write goes to, less those 150.
std::int32_t EmulatedDrive::ExternalNextWritable() const {
  const std::int32_t next = medium_->NextWritableAddress();
  return medium_->HasOpenTrack() ? next - kPregapBlocks : next;
}

std::int32_t EmulatedDrive::LastReadableBlock() const {
  const MediumInfo& info = Info();
  // A lead-out starts right after the last block, so one starting at 20000 gives 19999. Without a
  // closed session the end of the last track counts, and 0 stands for a disc with no tracks.
  if (const SessionRecord* last = LastClosedSession(info)) return last->leadOutStart - 1;
  if (!info.tracks.empty()) return info.tracks.back().End() - 1;
  return 0;
}

Reply EmulatedDrive::ReadToc(const Request& request) {
  const bool msf = request.cdb[1] & 0x02;
  std::uint8_t format = request.cdb[2] & 0x0F;
  if (format == 0) format = request.cdb[9] >> 6;  // the older place of the format field
  const std::uint8_t number = request.cdb[6];
  const std::size_t allocation = Be16(request.cdb + 7);
  const MediumInfo& info = Info();
  const auto tracks = TracksOfClosedSessions(info);
  const SessionRecord* lastSession = LastClosedSession(info);
  // Only closed sessions have a table of contents in their lead-in.
  if (tracks.empty() || !lastSession) return Reply::Check(sense::kInvalidField);

  // Bytes 0-1 are the length and are filled at the end; bytes 2-3 get the first and last track or
  // session number for the chosen format.
  std::vector<std::uint8_t> answer(4, 0);
  if (format == 0) {
    answer[2] = static_cast<std::uint8_t>(tracks.front()->number);
    answer[3] = static_cast<std::uint8_t>(tracks.back()->number);
    // 0xAA asks for the lead-out alone. Other numbers are the first track wanted, so with tracks 1
    // to 3 a 2 gives tracks 2 and 3 plus the lead-out, and a 4 is refused.
    if (number != 0xAA && number > tracks.back()->number) return Reply::Check(sense::kInvalidField);
    auto descriptor = [&](int track, std::uint8_t control, std::int32_t lba) {
      std::uint8_t d[kTocDescriptor] = {};
      d[1] = static_cast<std::uint8_t>(0x10 | control);
      d[2] = static_cast<std::uint8_t>(track);
      PutAddress(d + 4, lba, msf);
      answer.insert(answer.end(), d, d + kTocDescriptor);
    };
    if (number != 0xAA) {
      for (const TrackRecord* t : tracks) {
        if (t->number >= number) descriptor(t->number, t->Control(), t->start);
      }
    }
    descriptor(0xAA, tracks.back()->Control(), lastSession->leadOutStart);
  } else if (format == 1) {
    answer[2] = 1;
    answer[3] = static_cast<std::uint8_t>(lastSession->number);
    const TrackRecord* first = info.FindTrack(lastSession->firstTrack);
    std::uint8_t d[kTocDescriptor] = {};
    if (first) {
      d[1] = static_cast<std::uint8_t>(0x10 | first->Control());
      d[2] = static_cast<std::uint8_t>(first->number);
      PutAddress(d + 4, first->start, msf);
    }
    answer.insert(answer.end(), d, d + kTocDescriptor);
  } else if (format == 2) {
    // In this format byte 6 of the command is a session number, not a track number.
    const int from = number == 0 ? 1 : number;
    if (from > lastSession->number) return Reply::Check(sense::kInvalidField);
    answer[2] = static_cast<std::uint8_t>(from);
    answer[3] = static_cast<std::uint8_t>(lastSession->number);
    auto entry = [&](int session, std::uint8_t adrControl, std::uint8_t point, std::int32_t timeLba,
                     bool hasTime, std::uint8_t zero, const std::uint8_t pmsf[3]) {
      std::uint8_t e[kFullTocEntry] = {};
      e[0] = static_cast<std::uint8_t>(session);
      e[1] = adrControl;
      e[3] = point;
      if (hasTime) PutBcdMsf(e + 4, timeLba);
      e[7] = zero;
      std::memcpy(e + 8, pmsf, 3);
      answer.insert(answer.end(), e, e + kFullTocEntry);
    };
    for (const SessionRecord& s : info.sessions) {
      if (s.number < from || !s.closed || s.firstTrack == 0) continue;
      const TrackRecord* first = info.FindTrack(s.firstTrack);
      const TrackRecord* last = info.FindTrack(s.lastTrack);
      if (!first || !last) continue;
      std::uint8_t p[3];
      // Each session opens with three pointers: A0 carries its first track and the disc type, A1
      // its last track and A2 the start of its lead-out. p is reused, so its bytes have to be set
      // before the entry that copies them.
      p[0] = ToBcd(first->number);
      p[1] = s.discType;
      p[2] = 0;
      entry(s.number, static_cast<std::uint8_t>(0x10 | first->Control()), 0xA0, 0, false, 0, p);
      p[0] = ToBcd(last->number);
      p[1] = 0;
      entry(s.number, static_cast<std::uint8_t>(0x10 | last->Control()), 0xA1, 0, false, 0, p);
      PutBcdMsf(p, s.leadOutStart);
      entry(s.number, static_cast<std::uint8_t>(0x10 | last->Control()), 0xA2, 0, false, 0, p);
      for (const TrackRecord& t : info.tracks) {
        if (t.session != s.number) continue;
        PutBcdMsf(p, t.start);
        entry(s.number, static_cast<std::uint8_t>(0x10 | t.Control()), ToBcd(t.number), 0, false, 0,
              p);
      }
      // Mode-5 pointer of an appendable disc: where the next session's program area starts and
      // the outermost possible lead-out.
      if (info.kind == MediumKind::Recordable && !info.finalized) {
        // With a lead-out at 10000 of 6750 blocks, the time field becomes 16750 plus
        // kLeadInBlocks. This is the one entry that passes hasTime as true; the others leave those
        // bytes 0.
        PutBcdMsf(p, info.LeadOutLimit());
        entry(s.number, 0x50, 0xB0,
              s.leadOutStart + static_cast<std::int32_t>(s.leadOutLength) + kLeadInBlocks, true, 1,
              p);
      }
    }
  } else {
    return Reply::Check(sense::kInvalidField);
  }
  // The length does not count its own two bytes: three tracks and the lead-out make 4 + 4 * 8 = 36
  // bytes and a length of 34. It describes the whole answer, even when the allocation length is
  // smaller.
  PutBe16(answer.data(), static_cast<std::uint32_t>(answer.size() - 2));
  return DataIn(request, answer, allocation);
}

Reply EmulatedDrive::ReadCapacity(const Request& request) {
  std::uint8_t answer[8];
  // A lead-out at block 0 would give -1, which as an unsigned value would read as the largest
  // address, so the result is held at 0.
  PutBe32(answer, static_cast<std::uint32_t>(std::max<std::int32_t>(LastReadableBlock(), 0)));
  PutBe32(answer + 4, mode_.blockLength);
  return DataIn(request, answer, sizeof answer, sizeof answer);
}

Reply EmulatedDrive::ReadSubChannel(const Request& request) {
  UpdatePlay();
  const bool msf = request.cdb[1] & 0x02;
  const bool subQ = request.cdb[2] & 0x40;
  const std::uint8_t format = request.cdb[3];
  const int trackNumber = request.cdb[6];
  const std::size_t allocation = Be16(request.cdb + 7);
  const MediumInfo& info = Info();

  std::vector<std::uint8_t> answer(4, 0);
  // The status goes into the answer before the member is reset below; the code after that tests
  // answer[1], not audioStatus_.
  answer[1] = audioStatus_;
  // Completed and error are reported once.
  if (audioStatus_ == kAudioCompleted || audioStatus_ == kAudioError) audioStatus_ = kAudioNone;
  if (subQ) {
    std::uint8_t body[20] = {};
    std::size_t size = 0;
    if (format == 1) {
      const bool playing = answer[1] == kAudioPlaying || answer[1] == kAudioPaused;
      // Playback has its own position; when nothing plays or is paused, the place of the head is
      // reported.
      const std::int32_t position = playing ? playPosition_ : headPosition_;
      const TrackRecord* t = info.TrackAt(position);
      body[0] = 1;
      if (t) {
        body[1] = static_cast<std::uint8_t>(0x10 | t->Control());
        body[2] = static_cast<std::uint8_t>(t->number);
        // A position before the track's start lies in its pre-gap, which is index 0, and the
        // relative address is then negative: start 1000 and position 990 give -10.
        body[3] = position < t->start ? 0 : 1;
        PutAddress(body + 4, position, msf);
        PutAddress(body + 8, position - t->start, msf);
      } else {
        PutAddress(body + 4, position, msf);
      }
      size = 12;
    } else if (format == 2) {
      body[0] = 2;
      // A catalog number has 13 digits. The size test keeps the copy inside the string and also
      // decides the valid bit 0x80, so without a catalog number the field goes out as zeros.
      if (info.catalog.size() == 13) {
        body[4] = 0x80;
        std::memcpy(body + 5, info.catalog.data(), 13);
      }
      size = 20;
    } else if (format == 3) {
      const TrackRecord* t = info.FindTrack(trackNumber);
      if (!t) return Reply::Check(sense::kInvalidField);
      body[0] = 3;
      body[1] = static_cast<std::uint8_t>(0x30 | t->Control());
      body[2] = static_cast<std::uint8_t>(t->number);
      if (t->isrc.size() == 12) {
        body[4] = 0x80;
        std::memcpy(body + 5, t->isrc.data(), 12);
      }
      size = 20;
    } else {
      return Reply::Check(sense::kInvalidField);
    }
    answer.insert(answer.end(), body, body + size);
  }
  // Header bytes are not counted: the length is 0 without sub-Q data, 12 for format 1 and 20 for
  // formats 2 and 3.
  PutBe16(answer.data() + 2, static_cast<std::uint32_t>(answer.size() - 4));
  return DataIn(request, answer, allocation);
}

// E9: bits 7-6 of byte 9 choose the answer: 11 track information from the track in byte 6,
// 01 disc information, 10 the PMA from the track in byte 6. Bytes 7-8 are the allocation length.
// A pressed disc has neither track information nor a PMA.
Reply EmulatedDrive::VendorInformation(const Request& request) {
  if (IsPressed()) return Reply::Check(sense::kNotRecordable);
  const std::uint8_t kind = request.cdb[9] >> 6;
  const int from = request.cdb[6];
  const std::size_t allocation = Be16(request.cdb + 7);
  const MediumInfo& info = Info();
  std::vector<std::uint8_t> answer;

  if (kind == 3) {
    // Counts all tracks and the reservation, so it can exceed the number of entries that follow
    // when byte 6 starts at a later track.
    const int count = static_cast<int>(info.tracks.size()) + (reservation_.valid ? 1 : 0);
    answer.assign(4, 0);
    answer[2] = DiscFormatOf(info);
    answer[3] = static_cast<std::uint8_t>(count);
    for (const TrackRecord& t : info.tracks) {
      if (t.number < std::max(from, 1)) continue;
      std::uint8_t e[kTrackInfoEntry] = {};
      const SessionRecord& s = info.sessions[t.session - 1];
      const std::uint8_t recorded =
          t.runOut == 0 && t.dataStart != t.start ? 2 : 1;  // 1 TAO, 2 DAO
      // 0 is an open track, 1 a closed track in an open session, 2 a closed track in a closed
      // session; 3 below marks a reservation.
      const std::uint8_t state = !t.closed ? 0 : (s.closed ? 2 : 1);
      e[0] = static_cast<std::uint8_t>(t.number);
      e[1] = static_cast<std::uint8_t>((t.Control() << 4) | 0x01);
      e[2] = static_cast<std::uint8_t>((ModeCode(t.mode) << 4) | recorded);
      e[3] = state;
      PutBe32(e + 4, static_cast<std::uint32_t>(t.start));
      PutBe32(e + 8, t.length);
      // Only an open track has a next address: start 1000 and length 500 give 1650 with the 150
      // pre-gap blocks.
      if (!t.closed)
        PutBe32(e + 12, static_cast<std::uint32_t>(t.start + static_cast<std::int32_t>(t.length) +
                                                   kPregapBlocks));
      e[16] = static_cast<std::uint8_t>(t.session);
      answer.insert(answer.end(), e, e + kTrackInfoEntry);
    }
    // A reserved track has no TrackRecord yet, so its entry is made from the reservation, with the
    // start placed one pre-gap after the next writable address.
    if (reservation_.valid && reservation_.number >= std::max(from, 1)) {
      std::uint8_t e[kTrackInfoEntry] = {};
      e[0] = static_cast<std::uint8_t>(reservation_.number);
      e[1] = static_cast<std::uint8_t>((reservation_.control << 4) | 0x01);
      // Control bit 0x4 marks a data track and gives mode code 2; otherwise the code is 0 for
      // audio.
      e[2] = static_cast<std::uint8_t>(((reservation_.control & 0x4) ? 0x20 : 0x00) | 0x03);
      e[3] = 3;
      PutBe32(e + 4, static_cast<std::uint32_t>(medium_->NextWritableAddress() + kPregapBlocks));
      PutBe32(e + 8, reservation_.length);
      answer.insert(answer.end(), e, e + kTrackInfoEntry);
    }
    PutBe16(answer.data(), static_cast<std::uint32_t>(answer.size() - 2));
  } else if (kind == 1) {
    answer.assign(12, 0);
    PutBe16(answer.data(), 10);
    const bool appendable = medium_->Appendable();
    // 0 is blank, 1 can be appended to, 2 is neither.
    answer[2] = info.IsBlank() ? 0 : (appendable ? 1 : 2);
    if (appendable) {
      answer[3] = static_cast<std::uint8_t>(medium_->HasOpenTrack() ? medium_->OpenTrack()->number
                                                                    : medium_->NextTrackNumber());
      PutBe32(answer.data() + 4, static_cast<std::uint32_t>(ExternalNextWritable()));
      PutBe32(answer.data() + 8, medium_->RemainingBlocks());
    } else {
      // 0xFF stands for no next track; the address and remaining-blocks fields stay 0.
      answer[3] = 0xFF;
    }
  } else if (kind == 2) {
    answer.assign(2, 0);
    for (const PmaRecord& p : info.pma) {
      if (p.track < from) continue;
      std::uint8_t e[kPmaEntry] = {};
      e[0] = static_cast<std::uint8_t>((p.control << 4) | 0x01);
      e[2] = ToBcd(p.track);
      // The end comes before the start in a PMA entry, both in BCD.
      PutBcdMsf(e + 3, p.end);
      PutBcdMsf(e + 7, p.start);
      answer.insert(answer.end(), e, e + kPmaEntry);
    }
    PutBe16(answer.data(), static_cast<std::uint32_t>(answer.size() - 2));
  } else {
    return Reply::Check(sense::kInvalidField);
  }
  return DataIn(request, answer, allocation);
}

}  // namespace dwemu::detail
