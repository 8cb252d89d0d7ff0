// Building and reading CD-TEXT packs.
#include "recording/cd_text_packs.h"

#include <array>
#include <map>

namespace dwengine {
namespace {

constexpr std::uint8_t kTypeFirst = 0x80;  // title; 0x81 performer, 0x82 songwriter
constexpr std::uint8_t kTypeSizeInfo = 0x8F;
constexpr std::size_t kTextBytes = 12;
constexpr std::uint8_t kLanguageEnglish = 0x09;
constexpr int kFields = 3;

void FinishPack(std::uint8_t* pack) {
  const std::uint16_t crc = PackCrc(pack);
  pack[16] = static_cast<std::uint8_t>(crc >> 8);
  pack[17] = static_cast<std::uint8_t>(crc);
}

}  // namespace

std::uint16_t PackCrc(const std::uint8_t* pack) {
  // CRC-16 with polynomial x^16 + x^12 + x^5 + 1, stored inverted.
  std::uint16_t crc = 0;
  for (int i = 0; i < 16; ++i) {
    crc ^= static_cast<std::uint16_t>(pack[i] << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return static_cast<std::uint16_t>(~crc);
}

std::vector<std::uint8_t> BuildCdTextPacks(const std::vector<CdTextItem>& items, int firstTrack,
                                           bool* overflow) {
  if (overflow != nullptr) *overflow = false;
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 16> packsOfType{};
  std::uint8_t sequence = 0;
  std::size_t packs = 0;
  for (int field = 0; field < kFields; ++field) {
    bool any = false;
    for (const CdTextItem& item : items)
      any = any || (static_cast<std::size_t>(field) < item.size() && !item[field].empty());
    if (!any) continue;
    // Every item's text with its terminating zero, one after another, cut into 12-byte parts.
    // Each pack names the item its first byte belongs to and how many characters of that
    // item's text came before it (at most 15).
    std::vector<std::uint8_t> stream;
    std::vector<int> itemOf, positionOf;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string text =
          static_cast<std::size_t>(field) < items[i].size() ? items[i][field] : std::string();
      for (std::size_t c = 0; c <= text.size(); ++c) {
        stream.push_back(c < text.size() ? static_cast<std::uint8_t>(text[c]) : 0);
        itemOf.push_back(static_cast<int>(i));
        positionOf.push_back(static_cast<int>(c));
      }
    }
    for (std::size_t at = 0; at < stream.size(); at += kTextBytes, ++packs) {
      std::uint8_t pack[kPackBytes] = {};
      pack[0] = static_cast<std::uint8_t>(kTypeFirst + field);
      const int item = itemOf[at];
      pack[1] = static_cast<std::uint8_t>(item == 0 ? 0 : firstTrack + item - 1);
      pack[2] = sequence++;
      pack[3] = static_cast<std::uint8_t>(std::min(positionOf[at], 15));  // block 0, one byte
      for (std::size_t k = 0; k < kTextBytes && at + k < stream.size(); ++k)
        pack[4 + k] = stream[at + k];
      FinishPack(pack);
      out.insert(out.end(), pack, pack + kPackBytes);
      ++packsOfType[static_cast<std::size_t>(field)];
      if (packs + 3 >= kMaxPacks) {
        if (overflow != nullptr) *overflow = true;
        return {};
      }
    }
  }
  if (out.empty()) return out;
  // Size information: three packs of 12 bytes of facts each.
  packsOfType[kTypeSizeInfo - kTypeFirst] = 3;
  std::uint8_t info[36] = {};
  info[0] = 0x00;  // ISO-8859-1
  info[1] = static_cast<std::uint8_t>(firstTrack);
  info[2] = static_cast<std::uint8_t>(firstTrack + static_cast<int>(items.size()) - 2);
  for (std::size_t t = 0; t < 16; ++t) info[4 + t] = packsOfType[t];
  info[20] = static_cast<std::uint8_t>(sequence + 2);  // the last sequence number of block 0
  info[28] = kLanguageEnglish;
  for (int k = 0; k < 3; ++k) {
    std::uint8_t pack[kPackBytes] = {};
    pack[0] = kTypeSizeInfo;
    pack[1] = static_cast<std::uint8_t>(k);
    pack[2] = sequence++;
    for (std::size_t b = 0; b < kTextBytes; ++b) pack[4 + b] = info[k * kTextBytes + b];
    FinishPack(pack);
    out.insert(out.end(), pack, pack + kPackBytes);
  }
  return out;
}

std::vector<CdTextEntry> ParseCdTextPacks(const std::uint8_t* packs, std::size_t length) {
  struct Part {
    int sequence, track, position;
    const std::uint8_t* bytes;
  };
  std::map<int, std::vector<Part>> byField;
  for (std::size_t at = 0; at + kPackBytes <= length; at += kPackBytes) {
    const std::uint8_t* pack = packs + at;
    if (pack[0] < kTypeFirst || pack[0] >= kTypeFirst + kFields) continue;
    if ((pack[3] & 0xF0) != 0) continue;  // block 0, one byte a character
    const std::uint16_t crc = static_cast<std::uint16_t>(pack[16] << 8 | pack[17]);
    if (crc != PackCrc(pack)) continue;
    byField[pack[0] - kTypeFirst].push_back({pack[2], pack[1], pack[3] & 0x0F, pack + 4});
  }
  std::vector<CdTextEntry> out;
  for (const auto& [field, parts] : byField) {
    // Each zero ends a text and the next belongs to the following track. After a pack that
    // is missing (a gap in the sequence numbers) reading starts again at the track the next
    // pack names; a text it joins in the middle is left out.
    int track = 0, expected = -1;
    bool skipping = false;
    std::string text;
    for (const Part& part : parts) {
      if (part.sequence != expected) {
        track = part.track;
        skipping = part.position != 0 || expected != -1;
        text.clear();
        if (expected == -1) skipping = part.position != 0;
      }
      expected = part.sequence + 1;
      for (std::size_t k = 0; k < kTextBytes; ++k) {
        if (part.bytes[k] != 0) {
          text.push_back(static_cast<char>(part.bytes[k]));
          continue;
        }
        // A lone tab repeats the previous track's text.
        if (text == "\t" && !out.empty() && out.back().field == field) text = out.back().text;
        if (!text.empty() && !skipping) out.push_back({track, field, text});
        skipping = false;
        text.clear();
        ++track;
      }
    }
  }
  return out;
}

}  // namespace dwengine
