// The disc-at-once cue sheet.
#include "recording/cue_sheet.h"

namespace dwengine {

namespace {

constexpr std::uint32_t kFirstTrackOffset = 150;  // the two seconds before block 0
constexpr std::uint8_t kLeadOutTrack = 0xAA;
constexpr std::size_t kEntryBytes = 8;

void AppendEntry(std::vector<std::uint8_t>& sheet, std::uint8_t controlAddress, std::uint8_t track,
                 std::uint8_t index, std::uint8_t dataForm, std::uint32_t blocks) {
  const std::uint8_t entry[kEntryBytes] = {
      controlAddress,          track,           index, dataForm, 0, Bcd(blocks / 4500),
      Bcd((blocks / 75) % 60), Bcd(blocks % 75)};
  sheet.insert(sheet.end(), entry, entry + kEntryBytes);
}

}  // namespace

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

std::uint8_t CueControl(const CueTrack& track) {
  std::uint8_t control = DaoCodesOf(track.mode).controlAddress & 0x4F;  // data bit, address kind
  if (track.copyPermitted) control |= 0x20;
  if (track.mode == 4 && track.emphasis) control |= 0x10;
  return control;
}

std::uint8_t Bcd(std::uint32_t value) {
  value %= 100;
  return static_cast<std::uint8_t>((value / 10) * 16 + value % 10);
}

std::vector<std::uint8_t> BuildCueSheet(const std::vector<CueTrack>& tracks, int firstTrack,
                                        bool quickTest) {
  std::vector<std::uint8_t> sheet;
  if (tracks.empty()) return sheet;
  sheet.reserve((tracks.size() + 3) * kEntryBytes);
  const DaoModeCodes first = DaoCodesOf(tracks.front().mode);
  const std::uint8_t firstControl = CueControl(tracks.front());
  AppendEntry(sheet, firstControl, 0x00, 0, first.leadInForm, 0);
  AppendEntry(sheet, firstControl, 0x01, 0, first.dataForm, 0);
  std::uint32_t position = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const DaoModeCodes codes = DaoCodesOf(tracks[i].mode);
    AppendEntry(sheet, CueControl(tracks[i]), Bcd(static_cast<std::uint32_t>(firstTrack) + i), 1,
                codes.dataForm, position + kFirstTrackOffset);
    std::uint32_t length = tracks[i].length;
    if (quickTest && length > kQuickTestTrackBlocks) length = kQuickTestTrackBlocks;
    position += length;
  }
  AppendEntry(sheet, CueControl(tracks.back()), kLeadOutTrack, 1, 0, position + kFirstTrackOffset);
  return sheet;
}

}  // namespace dwengine
