// Decoding of the disc-at-once cue sheet.
#include "device/cue_sheet.h"

#include "device/bytes.h"

namespace dwemu::detail {
namespace {

// Turns the raw bytes of a cue sheet into a recording plan and refuses a sheet that breaks its
// rules of order. ParseCueSheet walks the entries once, reading times through EntryTime and data
// forms through DataFormToMode, and opens a new track when the track number changes. Track ends
// are filled in by a second pass, since an end depends on the track that follows.
constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kMaxCueSheet = 1024;

bool EntryTime(const std::uint8_t* e, std::int32_t* lba) {
  int m = 0, s = 0, f = 0;
  if (!FromBcd(e[5], &m) || !FromBcd(e[6], &s) || !FromBcd(e[7], &f) || s > 59 || f > 74)
    return false;
  *lba = MsfToLba(m, s, f);
  return true;
}

}  // namespace

bool DataFormToMode(std::uint8_t form, TrackMode* mode) {
  switch (form) {
    case 0x00:
      *mode = TrackMode::Audio;
      return true;
    case 0x02:
      *mode = TrackMode::Mode1;
      return true;
    case 0x03:
      *mode = TrackMode::Mode2;
      return true;
    case 0x04:
      *mode = TrackMode::Mode2Form1;
      return true;
    case 0x08:
      *mode = TrackMode::Mode2Form2;
      return true;
    default:
      return false;
  }
}

bool ParseCueSheet(const std::uint8_t* bytes, std::size_t length, DiscAtOncePlan* plan) {
  if (!bytes || length % kEntrySize != 0 || length < 3 * kEntrySize || length > kMaxCueSheet)
    return false;
  const std::size_t count = length / kEntrySize;
  const std::uint8_t* first = bytes;
  if (first[1] != 0x00) return false;  // the lead-in entry
  const std::uint8_t* last = bytes + (count - 1) * kEntrySize;
  if (last[1] != 0xAA) return false;

  // From here on a refused sheet leaves the plan partly filled, so a caller may use it only after
  // a true result.
  plan->tracks.clear();
  std::int32_t previousTime = INT32_MIN;
  for (std::size_t i = 1; i + 1 < count; ++i) {
    const std::uint8_t* e = bytes + i * kEntrySize;
    int number = 0;
    if (!FromBcd(e[1], &number) || number < 1 || number > 99) return false;
    std::int32_t time = 0;
    if (!EntryTime(e, &time) || time < previousTime) return false;
    previousTime = time;
    const std::uint8_t index = e[2];
    if (index > 99) return false;
    const bool newTrack = plan->tracks.empty() || plan->tracks.back().number != number;
    if (newTrack) {
      const int expected = plan->tracks.empty() ? 1 : plan->tracks.back().number + 1;
      if (number != expected || index > 1) return false;
      if (!plan->tracks.empty() && plan->tracks.back().start == INT32_MIN)
        return false;  // no index 1
      CueTrack track;
      track.number = number;
      track.pregapStart = time;
      // INT32_MIN marks a track whose index 1 has not come yet; the checks for a repeated, missing
      // or late index 1 rely on it.
      track.start = INT32_MIN;
      plan->tracks.push_back(track);
    }
    CueTrack& track = plan->tracks.back();
    if (index == 1) {
      if (track.start != INT32_MIN) return false;
      TrackMode mode;
      if (!DataFormToMode(e[3], &mode)) return false;
      const std::uint8_t control = e[0] >> 4;
      // Bit 0x4 of the control nibble marks a data track and must agree with the form: a first
      // byte of 0x41 gives control 4, which an audio form contradicts.
      if (((control & 0x4) != 0) != (mode != TrackMode::Audio)) return false;
      track.mode = mode;
      track.control = control;
      track.start = time;
    } else if (index == 0) {
      if (!newTrack) return false;
      TrackMode pregapMode;
      if (!DataFormToMode(e[3], &pregapMode)) return false;
    } else if (track.start == INT32_MIN) {
      return false;  // index 2 and later only after index 1
    }
  }
  if (plan->tracks.empty() || plan->tracks.back().start == INT32_MIN) return false;
  std::int32_t leadOut = 0;
  if (!EntryTime(last, &leadOut) || leadOut <= previousTime) return false;
  plan->leadOut = leadOut;
  for (std::size_t i = 0; i < plan->tracks.size(); ++i) {
    // The next track's pregap bounds this one: if track 2 has index 0 at block 4500 and index 1 at
    // 4650, track 1 ends at 4500.
    plan->tracks[i].end = i + 1 < plan->tracks.size() ? plan->tracks[i + 1].pregapStart : leadOut;
    if (plan->tracks[i].end <= plan->tracks[i].start) return false;
  }
  return true;
}

}  // namespace dwemu::detail
