// Disc-level information of recorder model 1: the medium record, the capacity, the table of
// contents and the sessions.
#include <cstring>

#include "answers.h"
#include "big_endian.h"
#include "cdb.h"
#include "command.h"
#include "dwmod/records.h"
#include "dwdrive_codes.h"
#include "info_requests.h"
#include "kx710032.h"
#include "mode_pages.h"
#include "module_state.h"

using namespace kx;

namespace {

constexpr std::uint8_t kDataBit = 0x04;  // control nibble: data track
constexpr std::uint8_t kFirstTrackPoint = 0xA0;
constexpr std::uint8_t kDiscTypeCdi = 0x10;
constexpr std::uint8_t kDiscTypeXa = 0x20;
constexpr std::uint8_t kDiscTypeNone = 0xFF;
constexpr std::size_t kMaxTracks = 99;

bool IsDataModeCode(std::uint8_t code) { return code == 2 || code == 3 || code == 4 || code == 8; }

// Data and audio kind of a disc without track information (a pressed CD), from its TOC.
uint32_t KindsFromToc(_cdrMedium_t* medium) {
  TocAnswer toc;
  if (uint32_t result = ReadToc(0, toc)) return result;
  if (toc.firstTrack == 0) return Match_Error();
  return dwmod::KindsFromToc(toc, medium);
}

}  // namespace

extern "C" {

uint32_t _cdrGetMedium(_cdrMedium_t* medium) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // 0xFF stands for unknown, so any path that returns early leaves the fields it did not reach at
  // that value, including the failure of the mode page request just below.
  std::memset(medium, 0xFF, sizeof *medium);
  ModeData data;
  if (uint32_t result = SensePage(kMediumStatusPage, data)) return result;
  const std::uint8_t p2 = data.page()[2];
  const std::uint8_t p3 = data.page()[3];
  medium->bDiscType = p3;
  medium->bNotCdr = (p2 >> 6) & 1;
  // Byte 2 of the page packs several fields. With p2 = 0x24, bits 5-4 are 2 and give bDiscSize 1,
  // bits 3-2 are 1 and make the disc appendable, and bits 1-0 are 0, so bMultiSession is 0.
  switch ((p2 >> 4) & 3) {
    case 2:
      medium->bDiscSize = 1;
      break;
    case 1:
      medium->bDiscSize = 0;
      break;
    default:
      medium->bDiscSize = 0xFF;
      break;
  }
  medium->bAppendable = ((p2 >> 2) & 3) <= 1 ? 1 : 0;
  medium->bMultiSession = (p2 & 3) == 2 ? 1 : 0;

  if (p3 == kDiscTypeXa && (p2 & 3) == 1) {
    medium->bDataKind = 2;
    medium->bAudioKind = 0;
    return CDR_OK;
  }
  if (p3 == kDiscTypeCdi) {
    medium->bDataKind = 3;
    medium->bAudioKind = 0;
    return CDR_OK;
  }
  // By now the status fields are filled in, but both kinds are still 0xFF when an unlisted disc
  // type is refused.
  if (p3 != 0x00 && p3 != kDiscTypeXa && p3 != kDiscTypeNone) return CDR_UNKNOWN_ERROR;
  // Both low fields must be zero for a blank disc; type 0xFF with any of these bits set goes on to
  // the track information.
  if (p3 == kDiscTypeNone && (p2 & 0x0F) == 0) {  // blank disc
    medium->bDataKind = 0;
    medium->bAudioKind = 0;
    return CDR_OK;
  }

  TrackInfoAnswer info;
  const uint32_t result = ReadTrackInformation(0, info);
  // Only this result leads to the TOC. Any other failure keeps what the mode page gave and still
  // counts as success.
  if (result == CDR_NO_TRACK_INFORMATION) return KindsFromToc(medium);
  if (result != CDR_OK) return CDR_OK;  // kinds stay unknown (0xFF)

  // Only the entries that arrived are counted, however many the header claims.
  std::size_t audio = 0;
  std::size_t dataTracks = 0;
  for (std::size_t i = 0; i < info.trackCount && i < info.entries.size(); ++i) {
    // A mode code other than 0, 2, 3, 4 or 8 counts as neither audio nor data.
    if (info.entries[i].modeCode == 0)
      ++audio;
    else if (IsDataModeCode(info.entries[i].modeCode))
      ++dataTracks;
  }
  // Mode codes 2 and 3 are Mode 1 and Mode 2.
  const std::uint8_t firstCode = info.entries.empty() ? 0 : info.entries[0].modeCode;
  // Form 1 and Form 2 tracks (codes 4 and 8) pass 0 here, as does an audio first track or an empty
  // answer.
  const std::uint8_t firstMode = firstCode == 2 ? 1 : firstCode == 3 ? 2 : 0;
  dwmod::KindsFromTracks(audio, dataTracks, firstMode, p3, medium);
  return CDR_OK;
}

uint32_t _cdrGetCapacity(uint32_t* capacity, uint32_t* second) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  _cdrMedium_t medium;
  if (uint32_t result = _cdrGetMedium(&medium)) return result;
  // An appendable disc takes its capacity from the disc information: next writable 1000 and
  // remaining 5000 give 6000. Other discs are asked with READ CAPACITY.
  if (medium.bAppendable == 1) {
    DiscInfo disc;
    if (uint32_t result = ReadDiscInformation(disc)) return result;
    *capacity = disc.nextWritable + disc.remaining;
    *second = 255;
    return CDR_OK;
  }
  std::uint8_t answer[8] = {};
  if (uint32_t result = Run(MakeRequest(cdb::kReadCapacity, SRB_DIR_IN, answer, sizeof answer))) {
    return result;
  }
  *capacity = ReadBe(answer, 4);
  *second = ReadBe(answer + 4, 4);
  return CDR_OK;
}

uint32_t _cdrGetTOC(uint8_t* firstTrack, uint8_t* lastTrack, _cdrTocEntry_t* entries) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  TocAnswer toc;
  if (uint32_t result = ReadToc(0, toc)) return result;
  const uint32_t filled = dwmod::FillTocEntries(toc, firstTrack, lastTrack, entries);
  return filled == 1 ? Match_Error() : filled;
}

uint32_t _cdrGetTOCSession(uint32_t session, uint8_t* lastSession, uint8_t* sessionCount,
                           uint8_t* firstTrack, uint8_t* start) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  constexpr std::uint16_t kSessionQueryBytes = 1093;
  FullTocAnswer full;
  if (uint32_t result = ReadFullToc(static_cast<std::uint8_t>(session), kSessionQueryBytes, full)) {
    return result;
  }
  *lastSession = full.lastSession;
  DiscInfo disc;
  // A failed disc information request is not an error here; it only means no open session is
  // added. With last session 2 and next track 5 the count is 3, with next track 0xFF it stays 2.
  const bool openSessionFollows = ReadDiscInformation(disc) == CDR_OK && disc.nextTrack != 0xFF;
  *sessionCount = static_cast<uint8_t>(full.lastSession + (openSessionFollows ? 1 : 0));

  // With no entries the call still succeeds, but start is left unwritten, so callers must check
  // firstTrack for 0xFF before using it.
  if (full.entries.empty()) {
    *firstTrack = 0xFF;
    return CDR_OK;
  }
  const QEntry& first = full.entries[0];
  // In an A0 entry pmin holds the first track number in BCD and psec the disc type. For CD-I the
  // number is lowered by one, so pmin 0x02 gives track 1.
  if (first.point == kFirstTrackPoint) {
    std::uint8_t track = FromBcd(first.pmin);
    if (first.psec == kDiscTypeCdi) --track;
    *firstTrack = track;
    _cdrMedium_t medium;
    if (uint32_t result = _cdrGetMedium(&medium)) return result;
    if (medium.bMultiSession == 1 && medium.bAppendable == 0 && medium.bDataKind == 4 &&
        medium.bAudioKind == 2) {
      // For this kind of disc the TOC is not consulted: the last session's start comes from the
      // session information, and any earlier session reports four zero bytes.
      if (session == full.lastSession) {
        SessionInfo info;
        if (uint32_t result = ReadSessionInformation(info)) return result;
        std::memcpy(start, info.firstTrackStart, 4);
      } else {
        std::memset(start, 0, 4);
      }
      return CDR_OK;
    }
    _cdrTocEntry_t toc[kMaxTracks] = {};
    std::uint8_t tocFirst = 0;
    std::uint8_t tocLast = 0;
    if (uint32_t result = _cdrGetTOC(&tocFirst, &tocLast, toc)) return result;
    // The table is indexed by track number minus one, so track 0 has to be refused before the
    // lookup, along with tracks outside the range the TOC reports.
    if (track < 1 || track < tocFirst || track > tocLast) return CDR_UNKNOWN_ERROR;
    std::memcpy(start, toc[track - 1].bStart, 4);
    return CDR_OK;
  }
  const std::uint8_t point = FromBcd(first.point);
  // The low nibble is tested on the raw byte because a value such as 0x1A is not BCD, yet its
  // decoded number could still fall within 1 to 99.
  if ((first.point & 0x0F) <= 9 && point >= 1 && point <= kMaxTracks) {
    *firstTrack = point;
    // The position of a track entry is BCD like the rest of the Q entry.
    const std::uint32_t address =
        (static_cast<std::uint32_t>(FromBcd(first.min)) * 60 + FromBcd(first.sec)) * 75 +
        FromBcd(first.frame);
    // BCD 02:10:05 becomes (2 * 60 + 10) * 75 + 5 = 9755, stored as 00 00 26 1B. No pre-gap is
    // subtracted.
    WriteBe(start, 4, address);
    return CDR_OK;
  }
  *firstTrack = 0xFF;
  // Any other first entry is reported like an empty session: success, firstTrack 0xFF and start
  // untouched.
  return CDR_OK;
}

uint32_t _cdrGetTOCLastSession(uint8_t* firstSession, uint8_t* lastSession,
                               _cdrLastSession_t* last) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  SessionInfo info;
  if (uint32_t result = ReadSessionInformation(info)) return result;
  *firstSession = info.firstSession;
  *lastSession = info.lastSession;
  std::uint8_t sessionLast = 0;
  std::uint8_t sessionCount = 0;
  std::uint8_t track = 0;
  std::uint8_t start[4] = {};
  if (uint32_t result =
          _cdrGetTOCSession(info.lastSession, &sessionLast, &sessionCount, &track, start)) {
    return result;
  }
  // The track and start are stored before the range check below, so they can be set even when the
  // call fails.
  last->bTrack = track;
  std::memcpy(last->bStart, start, 4);
  _cdrTocEntry_t toc[kMaxTracks] = {};
  std::uint8_t tocFirst = 0;
  std::uint8_t tocLast = 0;
  if (uint32_t result = _cdrGetTOC(&tocFirst, &tocLast, toc)) return result;
  // This also catches the 0xFF that _cdrGetTOCSession gives when it finds no first track, which
  // would otherwise index far past the 99 entries.
  if (track < 1 || track < tocFirst || track > tocLast) return CDR_UNKNOWN_ERROR;
  last->bControl = toc[track - 1].bControl;
  return CDR_OK;
}

}  // extern "C"
