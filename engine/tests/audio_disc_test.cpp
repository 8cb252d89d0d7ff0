// The audio-disc facts of a layout: CD-TEXT taken from UTF-8 into ISO-8859-1 with what cannot be
// kept reported, the checks of pre-gaps, index points, ISRC and catalogue number, and all of
// them kept by the index file in records an earlier reader skips (and keeps), and refused when
// damaged.
#include <gtest/gtest.h>

#include <string>

#include "dwlayout.h"
#include "dwtesting/temp_dir.h"
#include "test_files.h"

namespace {

// Drives the layout calls for audio discs against a fresh two-track layout that SetUp builds for
// each test, with both tracks reading the same WAV file. The tests set texts and marks and read
// them back, first in memory, then through a saved index file, and last from copies of that file
// with a few bytes altered. The layout is shared state behind the calls, so the order of calls
// within a test matters.
class AudioDisc : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
    wav_ = dir_.WriteFile("a.wav", enginetest::WavBytes(2352 * 400));
    for (int i = 0; i < 2; ++i) {
      _zezTrackProp_t t{};
      t.bMode = TM_CDDA;
      t.eBlkSize = BS_2352;
      t.eSource = TS_WAV;
      t.lpszSource = const_cast<char*>(wav_.c_str());
      ASSERT_EQ(zezAddTrack(&t), 0);
    }
  }
  static std::string CdText(int track, eCdTextField field) {
    char buffer[512];
    EXPECT_EQ(zezGetCdText(track, field, buffer, sizeof buffer), 0);
    return buffer;
  }
  // A new layout of another kind stands between the save and the open, so that what the tests read
  // afterwards comes from the file and not from the layout that was saved.
  int SaveAndOpen() {
    if (int rc = zezSave(dir_.Path("l.cdx").c_str())) return rc;
    zezNew(DM_CDROM, 0);
    return zezOpen(dir_.Path("l.cdx").c_str(), nullptr);
  }

  dwtesting::TempDir dir_;
  std::string wav_;
};

TEST_F(AudioDisc, CdTextIsKeptInLatin1AndReportsWhatItCannotKeep) {
  struct Case {
    const char* typed;
    int result;
    const char* kept;  // read back (UTF-8)
    const char* lost;
  };
  // The limit is tried from both sides: a text of exactly ZEZ_CDTEXT_MAX characters is kept, and
  // one character more is refused.
  const std::string longest(ZEZ_CDTEXT_MAX, 'x');
  const std::string tooLong = longest + "x";
  // In the third text the omega occurs twice and the dash once. Each occurrence becomes a question
  // mark in the kept text, while the lost list names each character once, in the order first met.
  const Case cases[] = {
      {"Plain Title", ZEZ_OK, "Plain Title", ""},
      {"Caf\xC3\xA9 \xC3\x9C", ZEZ_OK, "Caf\xC3\xA9 \xC3\x9C", ""},
      {"\xCE\xA9mega \xE2\x80\x94 \xCE\xA9", ZEZ_NOT_LATIN1, "?mega ? ?", "\xCE\xA9\xE2\x80\x94"},
      {"Gr\xE9ve", ZEZ_OK, "Gr\xC3\xA9ve", ""},  // not UTF-8: taken as ISO-8859-1
      {"", ZEZ_OK, "", ""},
      {longest.c_str(), ZEZ_OK, longest.c_str(), ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so that a call which leaves the buffer untouched is not mistaken for one
    // that reports nothing lost.
    char lost[64] = "unset";
    EXPECT_EQ(zezSetCdText(1, CDT_PERFORMER, c.typed, lost, sizeof lost), c.result) << c.typed;
    EXPECT_EQ(CdText(1, CDT_PERFORMER), c.kept) << c.typed;
    EXPECT_STREQ(lost, c.lost) << c.typed;
  }
  // Refused texts leave the field as it was.
  EXPECT_EQ(zezSetCdText(1, CDT_PERFORMER, tooLong.c_str(), nullptr, 0), ZEZ_BAD_NAME);
  EXPECT_EQ(zezSetCdText(1, CDT_PERFORMER, "tab\there", nullptr, 0), ZEZ_BAD_NAME);
  // The expected text is the one set by the last entry of the table, so an entry added after it
  // would change what is compared here.
  EXPECT_EQ(CdText(1, CDT_PERFORMER), longest);
  // The tracks are numbered 0 and 1, so 2 is the first index without a track.
  EXPECT_EQ(zezSetCdText(2, CDT_TITLE, "x", nullptr, 0), ZEZ_NO_SUCH_ITEM);
  EXPECT_EQ(zezSetCdText(0, static_cast<eCdTextField>(3), "x", nullptr, 0), ZEZ_NO_SUCH_ITEM);
}

TEST_F(AudioDisc, MarksAreChecked) {
  struct Case {
    const char* what;
    int result;
  };
  const std::uint32_t ordered[] = {75, 150}, unordered[] = {150, 75}, atZero[] = {0},
                      pastEnd[] = {400};
  // The calls run in the order listed while the array is filled, and each entry holds 1 when the
  // call gave the expected code. The gap limit is 99:59:74, or (99 × 60 + 59) × 75 + 74 = 449999
  // blocks, so 450000 is the first value refused.
  const Case cases[] = {
      {"first track keeps 150", zezSetTrackPreGap(0, 149, ZEZ_PREGAP_SILENCE) == ZEZ_BAD_NAME},
      {"first track longer", zezSetTrackPreGap(0, 300, ZEZ_PREGAP_SILENCE) == ZEZ_OK},
      {"gapless second", zezSetTrackPreGap(1, 0, ZEZ_PREGAP_SILENCE) == ZEZ_OK},
      {"gap from the source", zezSetTrackPreGap(1, 75, ZEZ_PREGAP_SOURCE) == ZEZ_OK},
      {"unknown gap source", zezSetTrackPreGap(1, 75, 2) == ZEZ_BAD_NAME},
      {"gap past 99:59:74", zezSetTrackPreGap(1, 450000, ZEZ_PREGAP_SILENCE) == ZEZ_BAD_NAME},
      {"index points", zezSetTrackIndexPoints(1, ordered, 2) == ZEZ_OK},
      {"unordered", zezSetTrackIndexPoints(1, unordered, 2) == ZEZ_BAD_NAME},
      {"at index 1", zezSetTrackIndexPoints(1, atZero, 1) == ZEZ_BAD_NAME},
      {"past the end", zezSetTrackIndexPoints(1, pastEnd, 1) == ZEZ_BAD_NAME},
      {"ISRC with dashes", zezSetTrackIsrc(0, "us-s1z-99-00001") == ZEZ_OK},
      {"ISRC year letters", zezSetTrackIsrc(1, "USS1ZAB00001") == ZEZ_BAD_NAME},
      {"ISRC short", zezSetTrackIsrc(1, "USS1Z990001") == ZEZ_BAD_NAME},
      {"MCN", zezSetCatalogNumber("0123456789012") == ZEZ_OK},
      {"MCN letters", zezSetCatalogNumber("012345678901A") == ZEZ_BAD_NAME},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, 1) << c.what;
  char isrc[16];
  ASSERT_EQ(zezGetTrackIsrc(0, isrc, sizeof isrc), 0);
  // The number was typed in small letters with dashes; it is kept in capitals without them.
  EXPECT_STREQ(isrc, "USS1Z9900001");
  std::uint32_t points[4] = {};
  // The three refused lists came after the good one, so finding 75 and 150 still there shows that
  // a refusal leaves the earlier points alone. The result is the number of points, not the room
  // offered.
  EXPECT_EQ(zezGetTrackIndexPoints(1, points, 4), 2);
  EXPECT_EQ(points[1], 150u);
}

TEST_F(AudioDisc, IndexFileKeepsEverythingAndEarlierReadersSkipIt) {
  ASSERT_EQ(zezSetCdText(ZEZ_DISC, CDT_TITLE, "Album \xC3\xA9t\xC3\xA9", nullptr, 0), 0);
  ASSERT_EQ(zezSetCdText(ZEZ_DISC, CDT_PERFORMER, "Band", nullptr, 0), 0);
  ASSERT_EQ(zezSetCdText(1, CDT_SONGWRITER, "Writer", nullptr, 0), 0);
  ASSERT_EQ(zezSetTrackPreGap(1, 0, ZEZ_PREGAP_SILENCE), 0);
  const std::uint32_t points[] = {30, 60};
  ASSERT_EQ(zezSetTrackIndexPoints(1, points, 2), 0);
  ASSERT_EQ(zezSetTrackIsrc(1, "GBAYE6700012"), 0);
  ASSERT_EQ(zezSetCatalogNumber("4006381333931"), 0);
  ASSERT_EQ(SaveAndOpen(), 0);
  EXPECT_EQ(CdText(ZEZ_DISC, CDT_TITLE), "Album \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(CdText(ZEZ_DISC, CDT_PERFORMER), "Band");
  EXPECT_EQ(CdText(1, CDT_SONGWRITER), "Writer");
  EXPECT_EQ(CdText(0, CDT_TITLE), "");
  // Both start at a value other than the gap expected, so a call that stores nothing would fail
  // the check for 0.
  int gap = 1, from = 1;
  ASSERT_EQ(zezGetTrackPreGap(1, &gap, &from), 0);
  EXPECT_EQ(gap, 0);
  EXPECT_EQ(from, ZEZ_PREGAP_SILENCE);
  ASSERT_EQ(zezGetTrackPreGap(0, &gap, &from), 0);
  EXPECT_EQ(gap, ZEZ_PREGAP_DEFAULT);
  std::uint32_t read[4] = {};
  ASSERT_EQ(zezGetTrackIndexPoints(1, read, 4), 2);
  EXPECT_EQ(read[0], 30u);
  EXPECT_EQ(read[1], 60u);
  char isrc[16], mcn[16];
  zezGetTrackIsrc(1, isrc, sizeof isrc);
  zezGetCatalogNumber(mcn, sizeof mcn);
  EXPECT_STREQ(isrc, "GBAYE6700012");
  EXPECT_STREQ(mcn, "4006381333931");

  // Every record asks to be kept, so a version that knows none of them saves them again; the
  // track entries before the area are those of a file without them.
  const std::string file = dwtesting::ReadFile(dir_.Path("l.cdx"));
  // The offset of the area is stored low byte first: bytes 0x90 and 0x01 would give 0x0190, or
  // 400. The casts keep a byte above 0x7F from becoming negative and spoiling the sum.
  const std::size_t area =
      static_cast<unsigned char>(file[66]) | static_cast<unsigned char>(file[67]) << 8;
  // The lengths are given because the patterns hold zero bytes, at which a plain C string would
  // end.
  const std::string cdText("\x03\x00\x00\x01", 4), marks("\x05\x00\x02\x01", 4);
  EXPECT_NE(file.find(cdText, area), std::string::npos);
  EXPECT_NE(file.find(marks, area), std::string::npos);
  // The same two tracks are added again without texts or marks, to give a file to compare with.
  zezNew(DM_AUDIO, 0);
  for (int i = 0; i < 2; ++i) {
    _zezTrackProp_t t{};
    t.bMode = TM_CDDA;
    t.eBlkSize = BS_2352;
    t.eSource = TS_WAV;
    t.lpszSource = const_cast<char*>(wav_.c_str());
    ASSERT_EQ(zezAddTrack(&t), 0);
  }
  ASSERT_EQ(zezSave(dir_.Path("plain.cdx").c_str()), 0);
  const std::string plain = dwtesting::ReadFile(dir_.Path("plain.cdx"));
  // The range ends at the area offset of the first file and is applied to both, so the bytes
  // before the area must agree in place as well as in content.
  EXPECT_EQ(file.substr(74, area - 74), plain.substr(74, area - 74));
}

TEST_F(AudioDisc, DamagedRecordsAreRefused) {
  ASSERT_EQ(zezSetTrackIsrc(1, "GBAYE6700012"), 0);
  ASSERT_EQ(zezSetCdText(0, CDT_TITLE, "T", nullptr, 0), 0);
  ASSERT_EQ(zezSave(dir_.Path("l.cdx").c_str()), 0);
  const std::string good = dwtesting::ReadFile(dir_.Path("l.cdx"));
  struct Case {
    const char* name;
    std::string from, to;
  };
  // Each replacement is as long as what it replaces, so nothing after it moves and only the
  // content of the record is wrong.
  const Case cases[] = {
      {"ISRC not an ISRC", "GBAYE6700012", "GBAYE67000!2"},
      {"CD-TEXT field past its record", std::string("\x00\x01\x00T", 4),
       std::string("\x00\x09\x00T", 4)},
      {"CD-TEXT control character", std::string("\x00\x01\x00T", 4),
       std::string("\x00\x01\x00\x07", 4)},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    // The last occurrence is taken, since a pattern as short as four bytes may also turn up
    // earlier in the file. Each case starts from the good bytes, so one damage is tried at a time.
    const std::size_t at = bytes.rfind(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    bytes.replace(at, c.from.size(), c.to);
    dir_.WriteFile("bad.cdx", bytes);
    EXPECT_EQ(zezOpen(dir_.Path("bad.cdx").c_str(), nullptr), ZEZ_NOT_ISO_VOLUME) << c.name;
  }
}

}  // namespace
