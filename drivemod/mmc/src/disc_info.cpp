// Disc-level information on MMC drives: the medium record, the capacity, the table of contents
// and the sessions, reported as model 1 reports them for the same disc.
#include <cstring>

#include "dwdrive_codes.h"
#include "dwmod/big_endian.h"
#include "module_entries.h"
#include "dwmod/records.h"
#include "info.h"
#include "mmc_command.h"
#include "mmc_state.h"

using namespace mmc;

namespace {

constexpr std::uint8_t kDataBit = 0x04;  // control nibble: data track
constexpr std::uint8_t kDiscTypeCdi = 0x10;
constexpr std::uint8_t kDiscTypeXa = 0x20;
constexpr std::uint8_t kDiscTypeNone = 0xFF;
constexpr std::int32_t k80mmLimit = 30 * 60 * 75;  // an 80 mm disc holds at most about 24 min

// Data and audio kind of a pressed disc from its TOC, as model 1 derives them.
uint32_t KindsFromToc(_cdrMedium_t* medium) {
  dwmod::TocAnswer toc;
  if (uint32_t result = ReadToc(0, toc)) return result;
  if (toc.firstTrack == 0) return CDR_UNKNOWN_ERROR;
  return dwmod::KindsFromToc(toc, medium);
}

// Number of written tracks: the last track of the last session unless that one is the blank
// track still to be written.
uint32_t WrittenTracks(const DiscInformation& disc, std::uint16_t& count) {
  count = disc.lastTrackOfLastSession;
  if (disc.discStatus == 0) {
    count = 0;
    return CDR_OK;
  }
  if (disc.discStatus == 2) return CDR_OK;
  TrackInformation last;
  if (uint32_t result = ReadTrackInformation(disc.lastTrackOfLastSession, last)) return result;
  if (last.blank && count > 0) --count;
  return CDR_OK;
}

// Kinds of a written disc from its tracks, as model 1 derives them from its track list.
uint32_t KindsFromTracks(const DiscInformation& disc, std::uint8_t discType, _cdrMedium_t* medium) {
  std::uint16_t count = 0;
  if (WrittenTracks(disc, count) != CDR_OK) return CDR_OK;  // kinds stay unknown
  std::size_t audio = 0;
  std::size_t data = 0;
  std::uint8_t firstDataMode = 0;
  for (std::uint16_t t = disc.firstTrack; t <= count; ++t) {
    TrackInformation track;
    if (ReadTrackInformation(t, track) != CDR_OK) return CDR_OK;
    if (track.control & kDataBit) {
      ++data;
    } else {
      ++audio;
    }
    if (t == disc.firstTrack) firstDataMode = (track.control & kDataBit) ? track.dataMode : 0;
  }
  dwmod::KindsFromTracks(audio, data, firstDataMode, discType, medium);
  return CDR_OK;
}

// Sessions that hold tracks: an empty last session (the one still to be written) is no such
// session.
unsigned SessionsWithTracks(const DiscInformation& disc) {
  if (disc.discStatus == 0) return 0;
  return disc.sessions - (disc.lastSessionState == 0 && disc.sessions > 0 ? 1 : 0);
}

}  // namespace

extern "C" {

uint32_t _cdrGetMedium(_cdrMedium_t* medium) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::memset(medium, 0xFF, sizeof *medium);
  DiscInformation disc;
  if (uint32_t result = ReadDiscInformation(disc)) return result;
  const bool pressed = CurrentProfile() == kProfileCdRom;
  Atip atip;
  const bool haveAtip = !pressed && ReadAtip(atip);
  const bool blank = disc.discStatus == 0;

  std::uint8_t discType = disc.discType;
  if (blank) discType = kDiscTypeNone;
  if (!blank && discType == kDiscTypeNone) discType = 0x00;
  medium->bDiscType = discType;
  medium->bNotCdr = pressed ? 1 : 0;
  medium->bDiscSize = haveAtip && atip.leadOutStart < k80mmLimit ? 0 : 1;
  medium->bAppendable = !pressed && disc.Appendable() ? 1 : 0;
  const unsigned sessions = SessionsWithTracks(disc);
  medium->bMultiSession = sessions >= 2 ? 1 : 0;

  if (discType == kDiscTypeXa && sessions == 1) {
    medium->bDataKind = 2;
    medium->bAudioKind = 0;
    return CDR_OK;
  }
  if (discType == kDiscTypeCdi) {
    medium->bDataKind = 3;
    medium->bAudioKind = 0;
    return CDR_OK;
  }
  if (blank) {
    medium->bDataKind = 0;
    medium->bAudioKind = 0;
    return CDR_OK;
  }
  if (pressed) return KindsFromToc(medium);
  return KindsFromTracks(disc, discType, medium);
}

uint32_t _cdrGetCapacity(uint32_t* capacity, uint32_t* second) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  _cdrMedium_t medium;
  if (uint32_t result = _cdrGetMedium(&medium)) return result;
  if (medium.bAppendable == 1) {
    // The disc's size from its ATIP, else from the disc information, else from the blank
    // track's free blocks.
    Atip atip;
    if (ReadAtip(atip)) {
      *capacity = static_cast<std::uint32_t>(atip.leadOutStart);
    } else {
      DiscInformation disc;
      if (uint32_t result = ReadDiscInformation(disc)) return result;
      if (disc.lastLeadOutStart > 0) {
        *capacity = static_cast<std::uint32_t>(disc.lastLeadOutStart);
      } else {
        TrackInformation next;
        if (uint32_t result = ReadTrackInformation(disc.lastTrackOfLastSession, next))
          return result;
        *capacity = static_cast<std::uint32_t>(next.nextWritable) + next.freeBlocks;
      }
    }
    *second = 255;
    return CDR_OK;
  }
  return ReadCapacity(*capacity, *second);
}

uint32_t _cdrGetTOC(uint8_t* firstTrack, uint8_t* lastTrack, _cdrTocEntry_t* entries) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  dwmod::TocAnswer toc;
  if (uint32_t result = ReadToc(0, toc)) return result;
  const uint32_t filled = dwmod::FillTocEntries(toc, firstTrack, lastTrack, entries);
  return filled == 1 ? uint32_t{CDR_UNKNOWN_ERROR} : filled;
}

uint32_t _cdrGetTOCSession(uint32_t session, uint8_t* lastSession, uint8_t* sessionCount,
                           uint8_t* firstTrack, uint8_t* start) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  dwmod::SessionInfo info;
  std::uint8_t adrControl = 0;
  std::uint8_t lastFirst = 0;
  if (uint32_t result = ReadSessionInformation(info, adrControl, lastFirst)) return result;
  *lastSession = info.lastSession;
  DiscInformation disc;
  const bool openSessionFollows = ReadDiscInformation(disc) == CDR_OK && disc.Appendable();
  *sessionCount = static_cast<uint8_t>(info.lastSession + (openSessionFollows ? 1 : 0));
  // The first track whose session is the one asked for, from the tracks' own information.
  dwmod::TocAnswer toc;
  if (uint32_t result = ReadToc(0, toc)) return result;
  for (unsigned t = toc.firstTrack; t >= 1 && t <= toc.lastTrack && t <= 99; ++t) {
    TrackInformation track;
    if (ReadTrackInformation(t, track) != CDR_OK) break;
    if (track.session != session) continue;
    *firstTrack = static_cast<uint8_t>(t);
    if (t - 1 < toc.descriptors.size()) {
      std::memcpy(start, toc.descriptors[t - 1].start, 4);
    } else {
      dwmod::WriteBe(start, 4, static_cast<std::uint32_t>(track.start));
    }
    return CDR_OK;
  }
  *firstTrack = 0xFF;
  return CDR_OK;
}

uint32_t _cdrGetTOCLastSession(uint8_t* firstSession, uint8_t* lastSession,
                               _cdrLastSession_t* last) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  dwmod::SessionInfo info;
  std::uint8_t adrControl = 0;
  std::uint8_t track = 0;
  if (uint32_t result = ReadSessionInformation(info, adrControl, track)) return result;
  if (track < 1 || track > 99) return CDR_UNKNOWN_ERROR;
  *firstSession = info.firstSession;
  *lastSession = info.lastSession;
  last->bControl = adrControl & 0x0F;
  last->bTrack = track;
  std::memcpy(last->bStart, info.firstTrackStart, 4);
  return CDR_OK;
}

}  // extern "C"
