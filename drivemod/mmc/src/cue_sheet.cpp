// Entry by entry: lead-in (track 0), the pre-gap of the first track (index 0), every track's
// index 1 and the lead-out (track 0xAA).
#include "cue_sheet.h"

#include <algorithm>

#include "dwmod/toc_answers.h"

namespace mmc {
namespace {

constexpr std::size_t kEntryBytes = 8;
constexpr std::uint8_t kLeadOut = 0xAA;

// Model 1's data forms of a track: 0x00 audio, 0x02 Mode 1; XA forms have no MMC counterpart
// here.
bool MmcDataForm(std::uint8_t model1, bool leadInOrOut, std::uint8_t& mmcForm) {
  switch (model1) {
    case 0x00:
      mmcForm = leadInOrOut ? 0x01 : 0x00;  // audio: the drive makes lead-in and lead-out
      return true;
    case 0x02:
      mmcForm = leadInOrOut ? 0x14 : 0x10;  // Mode 1: 2048 bytes from the host
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<std::uint8_t> TranslateCueSheet(const std::uint8_t* sheet, std::size_t length) {
  std::vector<std::uint8_t> out;
  if (length == 0 || length % kEntryBytes != 0) return out;
  const std::size_t count = length / kEntryBytes;
  // The form of the lead-out follows the last track's.
  std::uint8_t lastTrackForm = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = sheet + i * kEntryBytes;
    if ((entry[0] & 0x0F) == 1 && entry[1] != 0 && entry[1] != kLeadOut) lastTrackForm = entry[3];
  }
  out.reserve(length);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = sheet + i * kEntryBytes;
    const std::uint8_t kind = entry[0] & 0x0F;
    // Catalogue number (kind 2) and ISRC (kind 3, with a BCD track number) entries carry text.
    if (kind == 2 || kind == 3) {
      std::uint8_t text[kEntryBytes];
      std::copy(entry, entry + kEntryBytes, text);
      if (kind == 3) {
        text[1] = dwmod::FromBcd(entry[1]);
        if (text[1] < 1 || text[1] > 99) return {};
      }
      out.insert(out.end(), text, text + kEntryBytes);
      continue;
    }
    if (kind != 1) return {};
    const bool leadIn = entry[1] == 0;
    const bool leadOut = entry[1] == kLeadOut;
    std::uint8_t form = 0;
    if (!MmcDataForm(leadOut ? lastTrackForm : entry[3], leadIn || leadOut, form)) return {};
    const std::uint8_t track = leadIn || leadOut ? entry[1] : dwmod::FromBcd(entry[1]);
    if (!leadIn && !leadOut && (track < 1 || track > 99)) return {};
    std::uint8_t minute = dwmod::FromBcd(entry[5]);
    std::uint8_t second = dwmod::FromBcd(entry[6]);
    std::uint8_t frame = dwmod::FromBcd(entry[7]);
    if (second > 59 || frame > 74) return {};
    if (leadIn) minute = second = frame = 0;
    const std::uint8_t index = leadIn || leadOut ? entry[2] : dwmod::FromBcd(entry[2]);
    const std::uint8_t mmcEntry[kEntryBytes] = {entry[0], track,  index,  form,
                                                0,        minute, second, frame};
    out.insert(out.end(), mmcEntry, mmcEntry + kEntryBytes);
  }
  return out;
}

}  // namespace mmc
