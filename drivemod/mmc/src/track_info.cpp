// Per-track information on MMC drives: the track record, the first writable address and the
// program memory area, with model 1's conventions (a next track starts behind its pre-gap).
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

using dwmod::WriteBe;

// The drive API's data mode: 0 Mode 2, 1 Mode 1, 4 audio.
std::uint8_t DataModeOf(const TrackInformation& track) {
  if ((track.control & 0x04) == 0) return 4;
  return track.dataMode == 2 ? 0 : 1;
}

std::uint8_t TrackKindOf(std::uint8_t control) {
  if (control & 0x08) return 0xFF;  // four-channel audio
  if (control & 0x04) return (control & 0x01) ? 3 : 2;
  return (control & 0x01) ? 1 : 0;
}

// The number of the track still to be written, or 0 when the disc takes no more.
uint32_t NextTrackNumber(std::uint16_t& next, std::uint16_t& written, DiscInformation& disc) {
  if (uint32_t result = ReadDiscInformation(disc)) return result;
  written = disc.lastTrackOfLastSession;
  next = 0;
  if (disc.discStatus == 0) {
    written = 0;
    next = 1;
    return CDR_OK;
  }
  if (disc.discStatus == 2) return CDR_OK;
  TrackInformation last;
  if (uint32_t result = ReadTrackInformation(disc.lastTrackOfLastSession, last)) return result;
  if (last.blank) {
    written = static_cast<std::uint16_t>(disc.lastTrackOfLastSession - 1);
    next = disc.lastTrackOfLastSession;
  } else {
    next = static_cast<std::uint16_t>(disc.lastTrackOfLastSession + 1);
  }
  return CDR_OK;
}

}  // namespace

extern "C" {

uint32_t _cdrGetTrackInformation(_cdrTrackInfo_t* info) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  const std::uint8_t t = info->bTrack;
  std::uint16_t next = 0;
  std::uint16_t written = 0;
  DiscInformation disc;
  if (uint32_t result = NextTrackNumber(next, written, disc)) return result;
  info->bTrackCount = static_cast<std::uint8_t>(written);

  if (t > written) {  // the next, unwritten track
    if (next == 0) return CDR_INVALID_PARAMETER;
    TrackInformation blank;
    if (uint32_t result = ReadTrackInformation(next, blank)) return result;
    // Model 1 counts the remaining blocks from the start of the pre-gap.
    dwmod::FillNextTrackRecord(info, static_cast<std::uint32_t>(blank.nextWritable),
                               blank.freeBlocks + kPreGap);
    return CDR_OK;
  }
  if (t == 0) return CDR_INVALID_PARAMETER;

  TrackInformation track;
  if (uint32_t result = ReadTrackInformation(t, track)) return result;
  // The start as the table of contents has it (index 1).
  dwmod::TocAnswer toc;
  std::uint32_t start = static_cast<std::uint32_t>(track.start);
  if (ReadToc(0, toc) == CDR_OK && t >= toc.firstTrack && t - 1u < toc.descriptors.size()) {
    start = dwmod::ReadBe(toc.descriptors[t - 1].start, 4);
  }
  WriteBe(info->bStart, 4, start);
  info->bDataMode = DataModeOf(track);
  info->bCopyProhibited = (track.control & 0x02) ? 0 : 1;
  info->bTrackKind = TrackKindOf(track.control);
  // A written track's state as model 1 reports it: 0 while its session is open, else complete
  // (3 for audio, 4 for data).
  const bool sessionOpen = disc.lastSessionState == 1 && track.session == disc.sessions;
  info->bRecordingState = sessionOpen ? 0 : (track.control & 0x0D) <= 1 ? 3 : 4;
  // Status 0 says the track was never closed (an interrupted recording); a closed track's status
  // is left as the caller set it, as model 1 leaves it for a track written track-at-once.
  if (track.nextWritableValid && !track.blank) info->bTrackStatus = 0;
  info->dwSecondAddress = 0;
  // The blocks of user data: up to the last recorded block, else the whole track (whose size
  // counts a track-at-once track's run-out too).
  const std::uint32_t end = track.lastRecordedValid
                                ? static_cast<std::uint32_t>(track.lastRecorded) + 1
                                : static_cast<std::uint32_t>(track.start) + track.size;
  info->dwLength = end > start ? end - start : 0;
  info->dwReserved = 255;
  return CDR_OK;
}

uint32_t _cdrGetFirstWritableAddr(uint32_t track, uint32_t, uint32_t, uint8_t* address) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::uint16_t number = static_cast<std::uint16_t>(track & 0xFF);
  if (number == 0) {
    std::uint16_t written = 0;
    DiscInformation disc;
    if (uint32_t result = NextTrackNumber(number, written, disc)) return result;
    if (number == 0) return CDR_INVALID_PARAMETER;
  }
  TrackInformation info;
  if (uint32_t result = ReadTrackInformation(number, info)) return result;
  WriteBe(address, 4, static_cast<std::uint32_t>(info.blank ? info.nextWritable : info.start));
  return CDR_OK;
}

// The PMA of an MMC drive is read with READ TOC format 3; the engine does not use it, and its
// entries are given as model 1 gives them: binary, 12 bytes apart.
uint32_t _cdrGetPma(uint32_t, uint8_t* first, uint8_t* second, _cdrPmaEntry_t* entries) {
  if (!BeginCommand()) return CDR_NO_DRIVE;
  std::memset(first, 0xFF, 3);
  std::memset(second, 0xFF, 3);
  constexpr std::uint16_t kPmaBytes = 4 + 99 * 11;
  std::uint8_t answer[kPmaBytes] = {};
  std::uint32_t arrived = 0;
  cdb::Cdb10 cdb = cdb::Make10(cdb::kReadToc, 0, 0, 0, kPmaBytes);
  cdb.address.bytes[0] = 0x03;
  if (uint32_t result = Run(MakeRequest(cdb, SRB_DIR_IN, answer, kPmaBytes), &arrived))
    return result;
  const std::size_t usable = dwmod::DeclaredLength(answer, arrived);
  for (std::size_t i = 0; 4 + (i + 1) * 11 <= usable && i < 99; ++i) {
    const std::uint8_t* raw = answer + 4 + i * 11;
    std::uint8_t decoded[10];
    decoded[0] = raw[1];
    for (std::size_t b = 1; b < 10; ++b) decoded[b] = dwmod::FromBcd(raw[b + 1]);
    std::memcpy(&entries[i], decoded, sizeof decoded);
  }
  return CDR_OK;
}

}  // extern "C"
