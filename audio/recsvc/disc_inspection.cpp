// Disc inspection of dwrecsvc: reads one disc into the disc table, from a recorder through the
// drive API or from a plain CD-ROM drive through the SCSI bridge, and reports from the table.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "direct_scsi.h"
#include "letter_map.h"
#include "recsvc_state.h"
#include "big_endian.h"

using namespace dwrecsvc;
namespace common = dwaudio_common;

namespace {

// At 75 blocks per second this is 4000 seconds, or 66 minutes 40 seconds.
constexpr std::uint32_t kLongDiscBlocks = 300000;
// Bit of a track's control field that is set for data and clear for audio.
constexpr std::uint8_t kDataControlBit = 0x04;
// Track information marks audio by this mode value instead of by the control bit.
constexpr std::uint8_t kAudioDataMode = 4;
constexpr std::uint32_t kSeekBlock = 16;

using dwaudio::Be32;

// number counts from 1 and must lie within 1 to 99, since it indexes the table directly. The
// length is kept only in its minute form, so later sums convert it back to blocks.
void SetTrack(DiscTable& disc, int number, bool audio, std::uint32_t start, std::uint32_t length) {
  rbTrackInfo& t = disc.track[number - 1];
  std::memset(&t, 0, sizeof t);
  t.bAudio = audio ? 1 : 0;
  t.dwStart = start;
  BlocksToMsf(length, t.bLength);
}

// The 32-bit value of the table: tracks 1 and 2 plus the given end, when track 1 has a length.
void SetValue(DiscTable& disc, std::uint32_t end) {
  // Reads the first two entries whatever the track count, so it relies on the table having been
  // cleared before filling. Lengths of 20000 and 15000 with an end of 300000 give 335000.
  const std::uint32_t first = MsfToBlocks(disc.track[0].bLength);
  disc.value = first != 0 ? first + MsfToBlocks(disc.track[1].bLength) + end : 0;
}

// Needs disc.tracks and the track entries to be set already. Without a matching track the result
// is a length of zero.
void SetLongest(DiscTable& disc, bool audioOnly) {
  std::uint32_t longest = 0;
  for (int i = 0; i < disc.tracks && i < 99; ++i) {
    if (audioOnly && !disc.track[i].bAudio) continue;
    longest = std::max(longest, MsfToBlocks(disc.track[i].bLength));
  }
  BlocksToMsf(longest, disc.longest);
}

// A recorder through the drive API.
int ReadRecorder(std::uint32_t id) {
  // Fills the shared table step by step, so an early return leaves it partly filled; Inspect then
  // keeps it marked invalid.
  DiscTable& disc = Lib().disc;
  if (ctrlSelDrive(id, nullptr) != CDR_OK) return RB_DRIVE_LAYER;
  // Entries of the previous disc must go, because a shorter disc would not overwrite them and
  // SetValue reads the second entry even for a single track.
  std::memset(disc.track, 0, sizeof disc.track);
  cdrTestUnitReady();
  _cdrMedium_t medium;
  if (cdrGetMedium(&medium) != CDR_OK) return RB_DRIVE_LAYER;
  if (medium.bNotCdr != 0) return RB_NO_DISC;
  if (medium.bDataKind >= 2) return RB_MEDIUM_STATE;

  std::uint8_t flags = 0;
  const bool appendable = medium.bAppendable != 0;
  if (!appendable) flags |= RB_FORMAT_NOT_APPENDABLE;
  if (appendable) {
    flags |= RB_FORMAT_WRITABLE;
  } else {
    std::uint8_t opc[16] = {};
    // A disc that is not appendable still counts as writable when this call succeeds.
    if (cdrReadOPC(0, 0, 0, opc) == CDR_OK) flags |= RB_FORMAT_WRITABLE;
  }
  if (medium.bAudioKind == 1) flags |= RB_FORMAT_MIXED;
  if (medium.bAudioKind == 2) flags |= RB_FORMAT_AUDIO_ONLY;
  std::uint32_t capacity = 0, second = 0;
  if (cdrGetCapacity(&capacity, &second) != CDR_OK) return RB_DRIVE_LAYER;
  if (capacity > kLongDiscBlocks) flags |= RB_FORMAT_LONG_DISC;
  disc.flags = flags;

  std::uint8_t address[4] = {};
  std::uint32_t free = 0;
  if (cdrGetFirstWritableAddr(0, 1, 4, address) == CDR_OK) {
    // Only the low 24 bits of the address are used. A next address at or past the capacity gives
    // no free space, and a failed call likewise reports zero without failing the inspection.
    const std::uint32_t next = Be32(address) & 0x00FFFFFFu;
    free = capacity > next ? capacity - next : 0;
  }
  BlocksToMsf(free, disc.free);

  if (!appendable) {
    std::uint8_t first = 0, last = 0;
    _cdrTocEntry_t toc[99];
    // The range check keeps t - 1 within both 99-entry arrays in the loop below.
    if (cdrGetTOC(&first, &last, toc) != CDR_OK || first == 0 || last < first || last > 99) {
      return RB_DRIVE_LAYER;
    }
    disc.tracks = static_cast<std::uint8_t>(last - first + 1);
    for (int t = first; t <= last; ++t) {
      const std::uint32_t start = Be32(toc[t - 1].bStart);
      // The table of contents holds starts but no lengths, so a track runs to the next start:
      // starts of 0 and 15000 give track 1 a length of 15000. The last track ends behind the
      // capacity block.
      const std::uint32_t end = t < last ? Be32(toc[t].bStart) : capacity + 1;
      SetTrack(disc, t, (toc[t - 1].bControl & kDataControlBit) == 0, start,
               end > start ? end - start : 0);
    }
    SetLongest(disc, true);
  } else {
    int count = 0;
    for (int t = 1; t <= 99; ++t) {
      _cdrTrackInfo_t info;
      std::memset(&info, 0, sizeof info);
      info.bTrack = static_cast<std::uint8_t>(t);
      if (cdrGetTrackInformation(&info) != CDR_OK) return RB_DRIVE_LAYER;
      // The answer for track 1 also carries the track count, so it is asked for even when there
      // are no tracks. A count of 0 then ends the loop with nothing stored.
      if (t == 1) count = std::min<int>(info.bTrackCount, 99);
      if (t > count) break;
      SetTrack(disc, t, info.bDataMode == kAudioDataMode, Be32(info.bStart), info.dwLength);
    }
    disc.tracks = static_cast<std::uint8_t>(count);
    // Data tracks count towards the longest track here, unlike in the other two readings.
    SetLongest(disc, false);
  }
  SetValue(disc, capacity);
  disc.throughBridge = false;
  return RB_OK;
}

// A plain CD-ROM drive through the SCSI bridge.
int ReadCdrom(int letter) {
  DiscTable& disc = Lib().disc;
  std::uint32_t id = 0;
  if (common::CdromAddressOfLetter(letter, &id) != 0) return RB_CDROM_ERROR;
  const common::ScsiAddress address = common::AddressFromId(id);
  std::memset(disc.track, 0, sizeof disc.track);

  common::CommandOutcome seek = common::Seek(address, kSeekBlock);
  // A command that could not be sent means the drive is not ready; one that was sent but failed is
  // taken as a missing disc.
  if (!seek.sent) return RB_NOT_READY;
  if (!seek.Good()) return RB_NO_DISC;
  std::unique_ptr<std::uint8_t[]> answer(new (std::nothrow) std::uint8_t[common::kTocAnswerBytes]);
  if (!answer) return RB_NO_MEMORY;
  common::TocView toc;
  if (!common::ReadToc(address, answer.get()).Good() || !common::ParseToc(answer.get(), &toc)) {
    return RB_CDROM_ERROR;
  }
  // READ CAPACITY answers 8 bytes; without it the lead-out of the table of contents gives the
  // end, so the last track's length cannot underflow.
  std::uint32_t lastLba = 0;
  if (!common::ReadCapacity(address, &lastLba).Good() || lastLba == 0) {
    // READ CAPACITY names the last block while the lead-out lies one past it, hence the
    // subtraction. A lead-out of 200000 gives 199999, and a last track starting at 180000 then
    // gets 20000 blocks.
    lastLba = toc.LeadOut() > 0 ? toc.LeadOut() - 1 : 0;
  }
  disc.tracks = static_cast<std::uint8_t>(toc.last - toc.first + 1);
  for (int t = toc.first; t <= toc.last; ++t) {
    const std::uint32_t start = toc.Start(t);
    // The last track runs through the last block (READ CAPACITY names it, it is not past it).
    const std::uint32_t end = t < toc.last ? toc.Start(t + 1) : lastLba + 1;
    SetTrack(disc, t, (toc.Control(t) & kDataControlBit) == 0, start,
             end > start ? end - start : 0);
  }
  // All flag bits are set instead of being derived from the medium, so single bits say nothing
  // about a disc read this way.
  disc.flags = 0xFF;
  std::memset(disc.free, 0, sizeof disc.free);
  SetLongest(disc, true);
  SetValue(disc, lastLba - 1);
  // rbDiscGetCDFormat uses this and the address to test the drive the table came from.
  disc.throughBridge = true;
  disc.cdromAddress = id;
  return RB_OK;
}

int Inspect(bool recorder, std::uint32_t drive) {
  DiscTable& disc = Lib().disc;
  // Cleared before reading, so that after a failure the report functions refuse the half-filled
  // table.
  disc.valid = false;
  // Position 0 makes rbDiscGetNextTrk refuse until rbDiscGetFirstTrk has run for this disc.
  disc.current = 0;
  const int result = recorder ? ReadRecorder(drive) : ReadCdrom(static_cast<int>(drive));
  disc.valid = result == RB_OK;
  return result;
}

bool HaveDisc() { return Lib().disc.valid; }

}  // namespace

extern "C" {

// which is either one of the two named discs or a drive letter number. The names are compared
// before the number range, so they take precedence.
int rbDiscChkCD(uint32_t which) {
  State& s = Lib();
  if (s.state == LibraryState::Uninitialised) return RB_WRONG_STATE;
  if (s.state == LibraryState::CdromOnly) {
    if (which == RB_DISC_SOURCE) return Inspect(false, s.source);
    if (which >= 2 && which <= 254) return Inspect(false, which);
    // Other values succeed here without reading a disc, and the table stays as it was.
    return RB_OK;
  }
  if (which == RB_DISC_TARGET) return Inspect(true, s.target);
  // The source may be a recorder or a plain CD-ROM drive, and its id decides which way it is read.
  if (which == RB_DISC_SOURCE) return Inspect(IsRecorderId(s.source), s.source);
  if (which <= 254) return Inspect(false, which);
  return RB_CDROM_ERROR;
}

int rbDiscGetCDFormat(rbCDFormat* format) {
  const DiscTable& disc = Lib().disc;
  // The drive the table was read from is asked: a CD-ROM drive straight through the bridge.
  const bool ready = disc.valid && disc.throughBridge
                         ? common::TestUnitReady(common::AddressFromId(disc.cdromAddress)).Good()
                         : cdrTestUnitReady() == CDR_OK;
  // Readiness is checked ahead of the table, so a drive that is not ready is reported even when
  // the table is valid.
  if (!ready) return RB_NOT_READY;
  if (!HaveDisc()) return RB_OTHER;
  format->bFlags = disc.flags;
  format->bTracks = disc.tracks;
  format->dwValue = disc.value;
  std::memcpy(format->bLongest, disc.longest, 4);
  std::memcpy(format->bFree, disc.free, 4);
  return RB_OK;
}

int rbDiscGetTrk(uint8_t track, rbTrackInfo* info) {
  const DiscTable& disc = Lib().disc;
  if (!HaveDisc()) return RB_OTHER;
  if (track == 0 || track > disc.tracks) return RB_BAD_TRACK;
  *info = disc.track[track - 1];
  return RB_OK;
}

int rbDiscGetFirstTrk(uint8_t* track, rbTrackInfo* info) {
  DiscTable& disc = Lib().disc;
  if (!HaveDisc()) return RB_OTHER;
  // On a disc that begins with a data track, the walk starts at track 2.
  disc.current = disc.track[0].bAudio ? 1 : 2;
  *track = static_cast<uint8_t>(disc.current);
  *info = disc.track[disc.current - 1];
  return RB_OK;
}

int rbDiscGetNextTrk(uint8_t* track, rbTrackInfo* info) {
  DiscTable& disc = Lib().disc;
  if (!HaveDisc() || disc.current == 0) return RB_OTHER;
  // At the last track the position stays and the same track is returned again with RB_OK, so the
  // caller must end its loop by the track number.
  if (disc.current < disc.tracks) ++disc.current;
  *track = static_cast<uint8_t>(disc.current);
  *info = disc.track[disc.current - 1];
  return RB_OK;
}

}  // extern "C"
