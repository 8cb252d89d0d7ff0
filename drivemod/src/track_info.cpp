// Per-track information of recorder model 1: the track record, the first writable address and
// the program memory area.
#include <cstring>

#include "answers.h"
#include "big_endian.h"
#include "command.h"
#include "dwmod/records.h"
#include "dwdrive_codes.h"
#include "info_requests.h"
#include "kx710032.h"
#include "module_state.h"

using namespace kx;

namespace {

// The 150-block pre-gap before a track written track-at-once.
constexpr std::uint32_t kPreGap = 150;
constexpr std::uint8_t kLeadOutPoint = 0xA2;
constexpr std::uint16_t kLeadOutSearchBytes = 1104;

// Maps the drive's mode code to the type numbers that the read format also uses; an unlisted code
// passes through unchanged.
std::uint8_t DataModeOf(std::uint8_t modeCode) {
  switch (modeCode) {
    case 0:
      return 4;  // audio
    case 2:
      return 1;  // Mode 1
    case 3:
      return 0;  // Mode 2
    case 4:
      return 2;  // Mode 2 Form 1
    case 8:
      return 3;  // Mode 2 Form 2
    default:
      return modeCode;
  }
}

// Bit 0x02, the copy permission, makes no difference: the paired cases differ only in that bit,
// and 0 and 2 both reach the default.
std::uint8_t TrackKindOf(std::uint8_t control) {
  if (control & 0x08) return 0xFF;  // four-channel audio
  switch (control) {
    case 1:
    case 3:
      return 1;
    case 4:
    case 6:
      return 2;
    case 5:
    case 7:
      return 3;
    default:
      return 0;
  }
}

// The tests run in order and the first match decides. What is left is split by control without the
// copy bit: 0x02 masks to 0 and gives 3 (audio), 0x04 stays 4 and gives 4 (data).
std::uint8_t RecordingStateOf(const TrackEntry& entry) {
  const std::uint8_t l = entry.stateL;
  const std::uint8_t s = entry.stateS;
  if (l == 1 && s == 1) return 0;
  if ((l == 2 || l == 3) && s == 1) return 1;
  if (l == 1 && s == 0) return 2;
  return (entry.control & 0x0D) <= 1 ? 3 : 4;
}

// The PMA entry as the record has it: BCD to binary; byte 0 with its own conversion.
void DecodePmaEntry(const std::uint8_t* raw, _cdrPmaEntry_t& out) {
  std::uint8_t decoded[kPmaEntryBytes];
  // The low nibble counts as the tens here: 0x41 gives 4 + 10 * 1 = 14, where plain BCD would give
  // 41.
  decoded[0] = static_cast<std::uint8_t>((raw[0] >> 4) + 10 * (raw[0] & 0x0F));
  for (std::size_t i = 1; i < kPmaEntryBytes; ++i) decoded[i] = FromBcd(raw[i]);
  std::memcpy(&out, decoded, sizeof decoded);  // the last two bytes of the entry stay untouched
}

// Length of the last audio track of a CD-ROM XA disc from the lead-out of session 1; false when
// the full TOC holds no lead-out entry.
uint32_t LeadOutLength(std::uint32_t start, bool* found, std::uint32_t* length) {
  *found = false;
  FullTocAnswer full;
  if (uint32_t result = ReadFullToc(1, kLeadOutSearchBytes, full)) return result;
  for (const QEntry& entry : full.entries) {
    // The first lead-out entry decides; later ones are not looked at.
    if (entry.point != kLeadOutPoint) continue;
    // A minute is 60 * 75 = 4500 blocks, so a lead-out at 74:30:00 gives 333000 + 2250 = 335250.
    const std::uint32_t leadOut =
        FromBcd(entry.pmin) * 4500u + FromBcd(entry.psec) * 75u + FromBcd(entry.pframe);
    *length = leadOut - start;
    *found = true;
    break;
  }
  // Also returned when no lead-out entry was found; length is then unset, so the caller has to
  // test found first.
  return CDR_OK;
}

}  // namespace

extern "C" {

// bTrack is the input; the other fields are filled step by step, so an error return can leave the
// record partly written. The length comes from the PMA if it has an entry, otherwise from the
// lead-out, the capacity or the start of the next track.
uint32_t _cdrGetTrackInformation(_cdrTrackInfo_t* info) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  const std::uint8_t t = info->bTrack;
  TrackInfoAnswer answer;
  if (uint32_t result = ReadTrackInformation(t, answer)) return result;
  info->bTrackCount = answer.trackCount;

  if (t > answer.trackCount) {  // the next, unwritten track
    DiscInfo disc;
    if (uint32_t result = ReadDiscInformation(disc)) return result;
    dwmod::FillNextTrackRecord(info, disc.nextWritable + kPreGap, disc.remaining);
    return CDR_OK;
  }

  // Guards the access to entries[0] below.
  if (answer.entries.empty()) return CDR_UNKNOWN_ERROR;
  const TrackEntry entry = answer.entries[0];
  std::memcpy(info->bStart, entry.startBytes, 4);
  info->bDataMode = DataModeOf(entry.modeCode);
  // A set bit 0x02 means that digital copying is permitted, hence the inverted result.
  info->bCopyProhibited = (entry.control & 0x02) ? 0 : 1;
  info->bTrackKind = TrackKindOf(entry.control);
  info->bRecordingState = RecordingStateOf(entry);
  // A stateS of 0 or 3 decides before stateL is looked at. When no test fits, bTrackStatus keeps
  // the value the caller passed in.
  if (entry.stateS == 0)
    info->bTrackStatus = 0;
  else if (entry.stateS == 3)
    info->bTrackStatus = 1;
  else if (entry.stateL == 2)
    info->bTrackStatus = 2;
  else if (entry.stateL == 3)
    info->bTrackStatus = 3;
  // Zero is passed on as it is, since subtracting the pre-gap would wrap around.
  info->dwSecondAddress = entry.second == 0 ? 0 : entry.second - kPreGap;

  PmaAnswer pma;
  // A failed or empty PMA request is not an error here; it only leads to the other ways of finding
  // the length.
  if (ReadPma(t, pma) == CDR_OK && pma.count > 0) {
    _cdrPmaEntry_t first;
    DecodePmaEntry(pma.entries, first);
    // Negative differences in seconds or frames act as borrows: 05:10:20 less 02:40:50 is (3 * 60
    // - 30) * 75 - 30 = 11220 blocks.
    info->dwLength = static_cast<std::uint32_t>(
        ((first.bMin - first.bPMin) * 60 + (first.bSec - first.bPSec)) * 75 +
        (first.bFrame - first.bPFrame));
  } else {
    const bool lastOfInformation = t == answer.trackCount;
    bool haveLength = false;
    if (answer.discFormat == 0x20 && (info->bTrackKind == 0 || info->bTrackKind == 1)) {
      TocAnswer toc;
      // 0xAA limits the answer to the header and lead-out, enough to learn the last track number.
      if (uint32_t result = ReadToc(0xAA, toc)) return result;
      if (t == toc.lastTrack) {
        std::uint32_t length = 0;
        if (uint32_t result = LeadOutLength(entry.start, &haveLength, &length)) return result;
        if (haveLength) info->dwLength = length;
      }
    }
    if (lastOfInformation) {
      // The capacity rule also replaces a length found from the lead-out.
      std::uint32_t capacity = 0;
      std::uint32_t second = 0;
      if (uint32_t result = _cdrGetCapacity(&capacity, &second)) return result;
      // With a capacity of 300000 and a start of 1000 the length is 298999.
      info->dwLength = capacity - entry.start - 1;
    } else if (!haveLength) {
      // The length is the distance to the next track's start, so a second entry is required.
      if (answer.entries.size() < 2) return CDR_UNKNOWN_ERROR;
      info->dwLength = answer.entries[1].start - entry.start;
    }
  }
  info->dwReserved = 255;
  return CDR_OK;
}

uint32_t _cdrGetFirstWritableAddr(uint32_t track, uint32_t, uint32_t, uint8_t* address) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // Only the low eight bits select a track; zero there asks for the next writable address of the
  // disc.
  if ((track & 0xFF) != 0) {
    TrackInfoAnswer answer;
    if (uint32_t result = ReadTrackInformation(static_cast<std::uint8_t>(track), answer))
      return result;
    if (answer.entries.empty()) return CDR_UNKNOWN_ERROR;
    std::memcpy(address, answer.entries[0].startBytes, 4);
    return CDR_OK;
  }
  DiscInfo disc;
  if (uint32_t result = ReadDiscInformation(disc)) return result;
  // A next track number of 0xFF ends in Match_Error instead of an address.
  if (disc.nextTrack == 0xFF) return Match_Error();
  // Writes four bytes, high byte first, past the pre-gap: a next writable address of 10000 gives
  // 10150.
  WriteBe(address, 4, disc.nextWritable + kPreGap);
  return CDR_OK;
}

uint32_t _cdrGetPma(uint32_t track, uint8_t* first, uint8_t* second, _cdrPmaEntry_t* entries) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  // Both three-byte positions are returned as 0xFF, even when the request below fails.
  std::memset(first, 0xFF, 3);
  std::memset(second, 0xFF, 3);
  PmaAnswer pma;
  if (uint32_t result = ReadPma(static_cast<std::uint8_t>(track), pma)) return result;
  // The caller's array must have room for pma.count entries.
  for (std::size_t i = 0; i < pma.count; ++i)
    DecodePmaEntry(pma.entries + i * kPmaEntryBytes, entries[i]);
  return CDR_OK;
}

}  // extern "C"
