// CD-TEXT packs and the marked cue sheet: texts survive packing and reading, packs carry
// sequence numbers, character positions, the size information and a CRC that rejects a changed
// pack; too much text is refused; a cue sheet without marks is the recorder's own form, and one
// with marks carries the catalogue number, ISRCs, pre-gaps and index points where they belong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording/cd_text_packs.h"
#include "recording/cue_sheet.h"

namespace {

using dwengine::BuildCdTextPacks;
using dwengine::BuildCueSheet;
using dwengine::CdTextItem;
using dwengine::CueTrack;
using dwengine::kPackBytes;
using dwengine::ParseCdTextPacks;

std::string Find(const std::vector<dwengine::CdTextEntry>& entries, int track, int field) {
  for (const auto& e : entries)
    if (e.track == track && e.field == field) return e.text;
  return "(none)";
}

TEST(CdTextPacks, TextsSurvivePackingAndReading) {
  const std::vector<CdTextItem> items = {
      {"A Long Album Title That Spans Packs", "The Players", ""},
      {"One", "", ""},
      {"", "Guest \xE9", "Writer"},
      {"Three and a half minutes", "", ""},
  };
  bool overflow = true;
  const std::vector<std::uint8_t> packs = BuildCdTextPacks(items, 1, &overflow);
  ASSERT_FALSE(overflow);
  ASSERT_EQ(packs.size() % kPackBytes, 0u);
  const auto read = ParseCdTextPacks(packs.data(), packs.size());
  EXPECT_EQ(Find(read, 0, 0), "A Long Album Title That Spans Packs");
  EXPECT_EQ(Find(read, 0, 1), "The Players");
  EXPECT_EQ(Find(read, 1, 0), "One");
  EXPECT_EQ(Find(read, 2, 1), "Guest \xE9");
  EXPECT_EQ(Find(read, 2, 2), "Writer");
  EXPECT_EQ(Find(read, 3, 0), "Three and a half minutes");
  EXPECT_EQ(Find(read, 2, 0), "(none)");

  const std::size_t count = packs.size() / kPackBytes;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = packs.data() + i * kPackBytes;
    EXPECT_EQ(p[2], i) << "sequence numbers run on";
    EXPECT_EQ(p[16] << 8 | p[17], dwengine::PackCrc(p));
  }
  // Title packs: the second begins 12 characters into the album title.
  EXPECT_EQ(packs[0], 0x80);
  EXPECT_EQ(packs[kPackBytes + 3], 12);
  // Size information: ISO-8859-1, tracks 1 to 3, pack counts per type, the last sequence
  // number and English.
  const std::uint8_t* info = packs.data() + (count - 3) * kPackBytes;
  ASSERT_EQ(info[0], 0x8F);
  EXPECT_EQ(info[4 + 0], 0x00);
  EXPECT_EQ(info[4 + 1], 1);
  EXPECT_EQ(info[4 + 2], 3);
  int texts = 0;
  for (std::size_t i = 0; i < count; ++i) texts += packs[i * kPackBytes] != 0x8F;
  EXPECT_EQ(info[4 + 4] + info[4 + 5] + info[4 + 6], texts);  // packs of types 0x80-0x82
  EXPECT_EQ(info[kPackBytes + 4 + 7], 3);                     // of type 0x8F: the three size packs
  EXPECT_EQ(info[kPackBytes + 4 + 8], count - 1);             // last sequence number of block 0
  EXPECT_EQ(info[2 * kPackBytes + 4 + 4], 0x09);              // language of block 0: English

  // A changed byte fails its pack's CRC: the text it was part of is left out, and the texts
  // after it still belong to their tracks.
  std::vector<std::uint8_t> changed = packs;
  changed[kPackBytes + 5] ^= 0x20;
  const auto damaged = ParseCdTextPacks(changed.data(), changed.size());
  EXPECT_EQ(Find(damaged, 0, 0), "(none)");
  EXPECT_EQ(Find(damaged, 1, 0), "One");
  EXPECT_EQ(Find(damaged, 3, 0), "Three and a half minutes");
}

TEST(CdTextPacks, TooMuchTextAndNoText) {
  bool overflow = false;
  EXPECT_TRUE(BuildCdTextPacks({{}, {"", "", ""}}, 1, &overflow).empty());
  EXPECT_FALSE(overflow);
  std::vector<CdTextItem> items(100, CdTextItem{std::string(40, 't')});
  EXPECT_TRUE(BuildCdTextPacks(items, 1, &overflow).empty());
  EXPECT_TRUE(overflow);
}

// An entry of address kind 1; times in BCD.
std::vector<std::uint8_t> Entry(std::uint8_t ctl, std::uint8_t track, std::uint8_t index,
                                std::uint8_t form, std::uint8_t m, std::uint8_t s, std::uint8_t f) {
  return {ctl, track, index, form, 0, m, s, f};
}

TEST(MarkedCueSheet, OwnFormUnchangedAndMarksInPlace) {
  CueTrack one, two;
  one.mode = two.mode = 4;
  one.length = 400;
  two.length = 300;
  one.preGap = one.insertedGap = 150;
  std::vector<std::uint8_t> plain;
  for (const auto& e : {Entry(0x01, 0x00, 0, 0x00, 0, 0, 0), Entry(0x01, 0x01, 0, 0x00, 0, 0, 0),
                        Entry(0x01, 0x01, 1, 0x00, 0, 2, 0), Entry(0x01, 0x02, 1, 0x00, 0, 7, 0x25),
                        Entry(0x01, 0xAA, 1, 0x00, 0, 0x11, 0x25)})
    plain.insert(plain.end(), e.begin(), e.end());
  EXPECT_EQ(BuildCueSheet({one, two}, 1, false), plain);

  one.isrc = "GBAYE6700012";
  two.preGap = 150;
  two.insertedGap = 75;  // half of it from the source
  two.indexPoints = {75};
  const std::vector<std::uint8_t> sheet = BuildCueSheet({one, two}, 1, false, "4006381333931");
  std::vector<std::uint8_t> expected;
  const std::string mcn = "4006381333931", isrc = "GBAYE6700012";
  std::vector<std::uint8_t> mcn1 = {0x02}, mcn2 = {0x02}, isrc1 = {0x03, 0x01},
                            isrc2 = {0x03, 0x01};
  mcn1.insert(mcn1.end(), mcn.begin(), mcn.begin() + 7);
  mcn2.insert(mcn2.end(), mcn.begin() + 7, mcn.end());
  mcn2.push_back(0);
  isrc1.insert(isrc1.end(), isrc.begin(), isrc.begin() + 6);
  isrc2.insert(isrc2.end(), isrc.begin() + 6, isrc.end());
  for (const auto& e :
       {mcn1, mcn2, Entry(0x01, 0x00, 0, 0x00, 0, 0, 0), isrc1, isrc2,
        Entry(0x01, 0x01, 0, 0x00, 0, 0, 0), Entry(0x01, 0x01, 1, 0x00, 0, 2, 0),
        Entry(0x01, 0x02, 0, 0x00, 0, 7, 0x25), Entry(0x01, 0x02, 1, 0x00, 0, 9, 0x25),
        Entry(0x01, 0x02, 2, 0x00, 0, 0x10, 0x25), Entry(0x01, 0xAA, 1, 0x00, 0, 0x12, 0x25)})
    expected.insert(expected.end(), e.begin(), e.end());
  EXPECT_EQ(sheet, expected);
}

}  // namespace
