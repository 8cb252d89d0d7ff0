// The disc-at-once cue sheet.
#include "recording/cue_sheet.h"

namespace dwengine {

namespace {

// Goes into the lead-out's entry as it stands, whereas the numbers of real tracks pass through Bcd
// first.
constexpr std::uint8_t kLeadOutTrack = 0xAA;
constexpr std::size_t kEntryBytes = 8;

// Splits a block count at 75 frames a second and 4500 a minute: 10000 blocks become the bytes
// 0x02, 0x13, 0x25.
void AppendEntry(std::vector<std::uint8_t>& sheet, std::uint8_t controlAddress, std::uint8_t track,
                 std::uint8_t index, std::uint8_t dataForm, std::uint32_t blocks) {
  const std::uint8_t entry[kEntryBytes] = {
      controlAddress,          track,           index, dataForm, 0, Bcd(blocks / 4500),
      Bcd((blocks / 75) % 60), Bcd(blocks % 75)};
  sheet.insert(sheet.end(), entry, entry + kEntryBytes);
}

}  // namespace

// Each row follows the field order of DaoModeCodes, so reordering that struct would shift the
// values. A mode above 4 gets the row of mode 1.
DaoModeCodes DaoCodesOf(std::uint8_t mode) {
  switch (mode) {
    case 0:
      return {2336, 0x03, 0x41, 0x20, 0x03};
    case 2:
      return {2056, 0x04, 0x41, 0x20, 0x08};
    case 3:
      return {2332, 0x08, 0x41, 0x20, 0x08};
    case 4:
      return {2352, 0x00, 0x01, 0x00, 0x00};
    case 1:
    default:
      return {2048, 0x02, 0x41, 0x00, 0x02};
  }
}

// The optional bits come only from the track: audio with both gives 0x01 | 0x20 | 0x10 = 0x31,
// while emphasis on a data track is ignored.
std::uint8_t CueControl(const CueTrack& track) {
  std::uint8_t control = DaoCodesOf(track.mode).controlAddress & 0x4F;  // data bit, address kind
  if (track.copyPermitted) control |= 0x20;
  if (track.mode == 4 && track.emphasis) control |= 0x10;
  return control;
}

// 42 becomes 4 * 16 + 2 = 0x42; the modulo keeps both digits within 0 to 9.
std::uint8_t Bcd(std::uint32_t value) {
  value %= 100;
  return static_cast<std::uint8_t>((value / 10) * 16 + value % 10);
}

std::vector<std::uint8_t> BuildCueSheet(const std::vector<CueTrack>& tracks, int firstTrack,
                                        bool quickTest, const std::string& catalog) {
  std::vector<std::uint8_t> sheet;
  if (tracks.empty()) return sheet;
  sheet.reserve((tracks.size() + 3) * kEntryBytes);
  const DaoModeCodes first = DaoCodesOf(tracks.front().mode);
  const std::uint8_t firstControl = CueControl(tracks.front());
  // A catalogue number of any other length is left out without an error.
  if (catalog.size() == 13) {
    // Two entries of address kind 2: seven digits, then six and a zero.
    const auto kind2 = static_cast<std::uint8_t>((firstControl & 0xF0) | 0x02);
    std::uint8_t entry[kEntryBytes] = {kind2};
    for (int i = 0; i < 7; ++i) entry[1 + i] = static_cast<std::uint8_t>(catalog[i]);
    sheet.insert(sheet.end(), entry, entry + kEntryBytes);
    std::uint8_t rest[kEntryBytes] = {kind2};
    for (int i = 0; i < 6; ++i) rest[1 + i] = static_cast<std::uint8_t>(catalog[7 + i]);
    sheet.insert(sheet.end(), rest, rest + kEntryBytes);
  }
  AppendEntry(sheet, firstControl, 0x00, 0, first.leadInForm, 0);
  std::uint32_t position = 0;  // from the start of the stream, 150 blocks before block 0
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const CueTrack& track = tracks[i];
    const DaoModeCodes codes = DaoCodesOf(track.mode);
    const std::uint8_t control = CueControl(track);
    const std::uint8_t number = Bcd(static_cast<std::uint32_t>(firstTrack) + i);
    if (track.isrc.size() == 12) {
      // Two entries of address kind 3: the track number and six characters each.
      const auto kind3 = static_cast<std::uint8_t>((control & 0xF0) | 0x03);
      for (int half = 0; half < 2; ++half) {
        std::uint8_t entry[kEntryBytes] = {kind3, number};
        for (int k = 0; k < 6; ++k)
          entry[2 + k] = static_cast<std::uint8_t>(track.isrc[6 * half + k]);
        sheet.insert(sheet.end(), entry, entry + kEntryBytes);
      }
    }
    // The first track gets an index 0 entry even with no pre-gap; a later track without one has
    // index 1 alone.
    if (i == 0 || track.preGap > 0)
      AppendEntry(sheet, control, number, 0, codes.dataForm, position);
    const std::uint32_t start = position + track.preGap;
    AppendEntry(sheet, control, number, 1, codes.dataForm, start);
    std::uint8_t index = 2;
    for (std::uint32_t offset : track.indexPoints)
      AppendEntry(sheet, control, Bcd(static_cast<std::uint32_t>(firstTrack) + i), Bcd(index++),
                  codes.dataForm, start + offset);
    std::uint32_t length = track.length;
    // The announced length must shrink with the quick test, or the following entries would lie too
    // far along the stream.
    if (quickTest && length > kQuickTestTrackBlocks) length = kQuickTestTrackBlocks;
    // Only insertedGap counts here, because a pre-gap taken from the source is already in length.
    // With 150 inserted blocks and 1000 of source, track 1 ends at 1150; a 150-block pre-gap then
    // puts track 2's index 1 at 1300 either way.
    position += track.insertedGap + length + track.postGap;
  }
  // By now position is the length of the whole stream, which is where the lead-out starts.
  AppendEntry(sheet, CueControl(tracks.back()), kLeadOutTrack, 1, 0, position);
  return sheet;
}

}  // namespace dwengine
