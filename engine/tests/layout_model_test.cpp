// The layout model: session defaults, admission rules in their order, space, the track limit,
// disc-mode rules, positions, track records and the small field helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "dwhost/platform.h"
#include "dwlayout.h"
#include "dwtesting/scoped_env.h"
#include "dwtesting/temp_dir.h"
#include "test_files.h"

namespace {

using enginetest::WavBytes;

// Checks the layout model through the zez calls: which tracks a session admits, where they lie and
// what their records hold, then a few field helpers. Most tests start a global session with
// zezNew, write a real file, wrap it with FileTrack and pass the record to zezAddTrack, which
// measures the file itself; zezGetTrackProp and zezGetSessionProp read the result back. FileTrack
// stores a pointer into the given path without copying it, so that string must outlive the record.
// Its defaults describe a 2048-byte mode 1 image.
_zezTrackProp_t FileTrack(const std::string& path, unsigned char mode = TM_MODE1,
                          eTrackSource source = TS_ISO_M1, eBlockSize blockSize = BS_2048) {
  _zezTrackProp_t t{};
  t.dwOption1 = 1;
  t.bMode = mode;
  t.eBlkSize = blockSize;
  t.bWriteSpeed = 2;
  t.eSource = source;
  t.lpszSource = const_cast<char*>(path.c_str());
  return t;
}

class LayoutModel : public ::testing::Test {
 protected:
  // Paths live as long as the test, since track records point at them.
  const std::string& Keep(std::string path) { return paths.emplace_back(std::move(path)); }
  // One block is 2048 bytes, so the file measures exactly the given number of blocks. Its name
  // carries that number, so asking again for the same length rewrites the same file.
  const std::string& Image(std::uint32_t blocks) {
    return Keep(
        dir.WriteFile("img" + std::to_string(blocks) + ".iso", std::string(blocks * 2048u, 'x')));
  }
  _zezSessionProp_t Session() {
    _zezSessionProp_t s{};
    // EXPECT is needed here, since an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(zezGetSessionProp(0, &s), 0);
    return s;
  }
  dwtesting::TempDir dir;
  // A list keeps earlier strings in place while it grows; a vector could move them and leave the
  // records with dangling pointers.
  std::list<std::string> paths;
};

TEST_F(LayoutModel, NewSessionDefaults) {
  for (const char* platform : {"win95", "nt"}) {
    dwtesting::ScopedEnv env("DWRIGHT_PLATFORM", platform);
    // The platform kind is remembered, so it has to be reset after the variable is set and before
    // zezNew picks the default naming.
    dwhost::ResetPlatformKind();
    ASSERT_EQ(zezNew(DM_AUDIO, 1), 0);
    EXPECT_EQ(zezGetNrSession(), 1);
    const _zezSessionProp_t s = Session();
    // Unary plus hands the check a promoted copy of the field, so byte fields are printed as
    // numbers and not as characters.
    EXPECT_EQ(+s.eMode, DM_AUDIO);
    EXPECT_EQ(+s.dwOption1, 1u);
    EXPECT_EQ(+s.dwTargetSpace, 333000u);
    EXPECT_EQ(+s.dwOption2, 0u);
    EXPECT_EQ(+s.bFirstTrack, 0);
    EXPECT_EQ(+s.bLastTrack, 0);
    EXPECT_EQ(+s.dwStartAddr, 0u);
    EXPECT_EQ(+s.dwCloseMode, 1u);
    EXPECT_EQ(+s.dwOption3, 0u);
    EXPECT_EQ(+s.eNaming, std::string(platform) == "win95" ? NS_JOLIET : NS_ISO9660);
    EXPECT_EQ(zezGetTotalEntry(), 0);  // an audio layout gets no tree track
  }
  // The loop has restored the variable by now; this reset keeps the last platform from reaching
  // later tests.
  dwhost::ResetPlatformKind();

  _zezSessionProp_t other{};
  EXPECT_EQ(zezGetSessionProp(5, &other), 0);  // every index addresses the one session
  EXPECT_EQ(+other.dwTargetSpace, 333000u);
}

TEST_F(LayoutModel, CdromLayoutGetsOneEmptyTreeTrack) {
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  _zezTrackProp_t t{};
  ASSERT_EQ(zezGetTrackProp(0, &t, 0), 0);
  EXPECT_EQ(+t.eSource, TS_TREE);
  EXPECT_EQ(+t.bMode, TM_MODE1);
  EXPECT_EQ(+t.eBlkSize, BS_2048);
  EXPECT_EQ(+t.bWriteSpeed, 2);
  // Even an empty tree has to report the minimum track length of 300 blocks.
  EXPECT_GE(+t.dwLength, 300u);
  EXPECT_EQ(+Session().bLastTrack, 1);
  // With a tree track the total counts entries of the root, not tracks: the session has one track
  // and the total is 0.
  EXPECT_EQ(zezGetTotalEntry(), 0);  // empty root
  EXPECT_EQ(zezGetTrackProp(1, &t, 0), 1);
  // Only the entries directly in the root count.
  ASSERT_EQ(vfsMakeDir(0, "\\Folder", nullptr, 0), 0);
  EXPECT_EQ(zezGetTotalEntry(), 1);
  ASSERT_EQ(vfsMakeDir(0, "\\Folder\\Inner", nullptr, 0), 0);
  EXPECT_EQ(zezGetTotalEntry(), 1);

  // The second argument decides on the tree track: with 0 a CD-ROM layout starts without tracks.
  ASSERT_EQ(zezNew(DM_CDROM, 0), 0);
  EXPECT_EQ(zezGetTrackProp(0, &t, 0), 1);
}

TEST_F(LayoutModel, LengthBoundary) {
  ASSERT_EQ(zezNew(DM_XA, 0), 0);
  _zezTrackProp_t t299 = FileTrack(Image(299));
  _zezTrackProp_t t300 = FileTrack(Image(300));
  // The minimum of 300 blocks is inclusive, and a refused track leaves index 0 free for the next
  // one.
  EXPECT_EQ(zezAddTrack(&t299), 7);
  EXPECT_EQ(zezAddTrack(&t300), 0);
  _zezTrackProp_t out{};
  ASSERT_EQ(zezGetTrackProp(0, &out, 0), 0);
  EXPECT_EQ(+out.dwLength, 300u);
}

TEST_F(LayoutModel, SpaceBoundaryReservesPreGap) {
  const std::string img = Image(300);
  struct Case {
    std::uint32_t target;
    int expected;
  };
  // A track needs its own length plus 150 blocks, and the sum must stay below the free space: 300
  // + 150 = 450 fails against 450 and passes against 451. A target of 0 means no space, not an
  // unlimited one.
  for (const Case c : {Case{450, 11}, Case{451, 0}, Case{0, 11}}) {
    ASSERT_EQ(zezNew(DM_XA, 0), 0);
    zezSetTargetSpace(c.target);
    _zezTrackProp_t t = FileTrack(img);
    EXPECT_EQ(zezAddTrack(&t), c.expected) << "target " << c.target;
  }
  // Space already used up entirely.
  ASSERT_EQ(zezNew(DM_XA, 0), 0);
  _zezTrackProp_t t = FileTrack(img);
  ASSERT_EQ(zezAddTrack(&t), 0);
  // The target now equals the 300 blocks in use, so nothing is left.
  zezSetTargetSpace(300);
  EXPECT_EQ(zezAddTrack(&t), 11);
  EXPECT_EQ(+Session().bLastTrack, 1);
}

TEST_F(LayoutModel, NinetyNineTracksAtMost) {
  ASSERT_EQ(zezNew(DM_XA, 0), 0);
  _zezTrackProp_t t = FileTrack(Image(300));
  // 99 tracks of 300 blocks take 29700 of the default 333000, so the next refusal comes from the
  // track limit and not from space.
  for (int i = 0; i < 99; ++i) ASSERT_EQ(zezAddTrack(&t), 0) << i;
  EXPECT_EQ(zezAddTrack(&t), 8);
  EXPECT_EQ(zezGetTotalEntry(), 99);
  EXPECT_EQ(+Session().bLastTrack, 99);
}

// The rules are applied in order; the first failing one gives the result.
TEST_F(LayoutModel, AdmissionRuleOrder) {
  const std::string short299 = Image(299);
  const std::string ok = Image(300);
  struct Case {
    const char* name;
    eDiscMode mode;
    int fillTracks;  // 300-block tracks added first
    std::uint32_t target;
    bool shortTrack;
    unsigned char bMode;
    int expected;
  };
  // The first five rows break two rules at once and so fix the order: length (7), space (11),
  // track limit (8), disc mode (12 to 14). For "space before limit", 99 tracks of 300 blocks use
  // up the target of 29700 exactly. The other rows break one rule or none.
  const Case cases[] = {
      {"short before space", DM_AUDIO, 0, 100, true, TM_MODE1, 7},
      {"short before limit", DM_AUDIO, 99, 333000, true, TM_CDDA, 7},
      {"space before limit", DM_AUDIO, 99, 29700, false, TM_CDDA, 11},
      {"space before mode", DM_AUDIO, 0, 100, false, TM_MODE1, 11},
      {"limit before mode", DM_AUDIO, 99, 333000, false, TM_MODE1, 8},
      {"audio layout takes audio", DM_AUDIO, 0, 333000, false, TM_CDDA, 0},
      {"audio layout refuses data", DM_AUDIO, 0, 333000, false, TM_MODE1, 12},
      {"cdrom refuses audio", DM_CDROM, 0, 333000, false, TM_CDDA, 14},
      {"cdrom takes form 1", DM_CDROM, 0, 333000, false, TM_M2F1, 0},
      {"cdrom refuses mode 2", DM_CDROM, 0, 333000, false, TM_MODE2, 14},
      {"mixed first form 1", DM_MIXED, 0, 333000, false, TM_M2F1, 0},
      {"mixed first audio", DM_MIXED, 0, 333000, false, TM_CDDA, 14},
      {"mixed second data", DM_MIXED, 1, 333000, false, TM_MODE1, 13},
      {"mixed second audio", DM_MIXED, 1, 333000, false, TM_CDDA, 0},
      {"xa takes anything", DM_XA, 0, 333000, false, TM_M2F2, 0},
      {"extra takes anything", DM_EXTRA, 0, 333000, false, TM_CDDA, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(zezNew(c.mode, 0), 0);
    for (int i = 0; i < c.fillTracks; ++i) {
      // Fill tracks fit the layout's own rule: data first in a mixed layout, audio else.
      const bool data = c.mode == DM_MIXED ? i == 0 : c.mode == DM_CDROM;
      _zezTrackProp_t fill = FileTrack(ok, data ? TM_MODE1 : TM_CDDA);
      ASSERT_EQ(zezAddTrack(&fill), 0) << c.name;
    }
    // The target is lowered after the fill tracks are in; set earlier, a small target would refuse
    // them.
    zezSetTargetSpace(c.target);
    _zezTrackProp_t t = FileTrack(c.shortTrack ? short299 : ok, c.bMode);
    EXPECT_EQ(zezAddTrack(&t), c.expected) << c.name;
    // The track count grows by one on success and stays as it was after a refusal.
    EXPECT_EQ(+Session().bLastTrack, c.fillTracks + (c.expected == 0 ? 1 : 0)) << c.name;
  }
}

TEST_F(LayoutModel, PositionsFollowWithoutGaps) {
  ASSERT_EQ(zezNew(DM_XA, 0), 0);
  // The record is read, changed in one field and written back, so the other session settings keep
  // their values.
  _zezSessionProp_t s = Session();
  s.dwStartAddr = 1000;
  ASSERT_EQ(zezSetSessionProp(0, &s), 0);
  const std::vector<std::uint32_t> lengths = {300, 450, 301};
  for (std::uint32_t n : lengths) {
    _zezTrackProp_t t = FileTrack(Image(n));
    ASSERT_EQ(zezAddTrack(&t), 0);
  }
  // The tracks start at 1000, 1300 and 1750, each where the one before it ends.
  std::uint32_t expectedStart = 1000;
  for (int i = 0; i < 3; ++i) {
    _zezTrackProp_t t{};
    ASSERT_EQ(zezGetTrackProp(i, &t, 0), 0);
    EXPECT_EQ(+t.dwStartAddr, expectedStart);
    EXPECT_EQ(+t.dwLength, lengths[static_cast<std::size_t>(i)]);
    expectedStart += t.dwLength;
  }
  std::uint32_t target = 0, end = 0;
  zezGetSpace(&target, &end);
  EXPECT_EQ(target, 333000u);
  // The end is an address and includes the session start: 1000 + 1051 = 2051. The block total
  // below is the plain sum of the lengths, 1051.
  EXPECT_EQ(end, 1000u + 300 + 450 + 301);
  EXPECT_EQ(zezGetTotalBlk(), 300u + 450 + 301);

  // Deleting the middle track moves the last one up.
  EXPECT_EQ(zezDeleteTrack(3), 1);
  EXPECT_EQ(zezDeleteTrack(-1), 1);
  ASSERT_EQ(zezDeleteTrack(1), 0);
  EXPECT_EQ(+Session().bLastTrack, 2);
  // Positions are recomputed here after the deletion: the 301-block track moves from 1750 to 1300.
  zezRefreshPosition();
  _zezTrackProp_t last{};
  ASSERT_EQ(zezGetTrackProp(1, &last, 0), 0);
  EXPECT_EQ(+last.dwStartAddr, 1300u);
  EXPECT_EQ(+last.dwLength, 301u);
}

TEST_F(LayoutModel, TrackRecordsRoundTrip) {
  ASSERT_EQ(zezNew(DM_XA, 0), 0);
  const std::string path = Image(300);
  _zezTrackProp_t t = FileTrack(path);
  t.dwOption3 = 0x1234;
  t.dwEmphasis = 1;
  ASSERT_EQ(zezAddTrack(&t), 0);

  // One byte larger than the size passed below, so that a write past that size shows up in the
  // last byte.
  char small[6];
  std::memset(small, 'Q', sizeof small);
  _zezTrackProp_t out{};
  out.lpszSource = small;
  // A size of 5 leaves room for four characters and the terminator. The path goes into the
  // caller's buffer, and the pointer in the record stays the caller's.
  ASSERT_EQ(zezGetTrackProp(0, &out, 5), 0);
  EXPECT_EQ(static_cast<char*>(out.lpszSource), small);
  EXPECT_EQ(std::string(small), path.substr(0, 4));  // truncated to size - 1
  EXPECT_EQ(small[5], 'Q');                          // nothing beyond the given size
  EXPECT_EQ(+out.dwOption3, 0x1234u);
  EXPECT_EQ(+out.dwEmphasis, 1u);

  // A new record replaces every field and the path; the length comes from the new file.
  const std::string other = Image(420);
  _zezTrackProp_t changed = FileTrack(other);
  // A wrong length on purpose: the call ignores it and measures the new file, which gives 420.
  changed.dwLength = 5;
  changed.bWriteSpeed = 1;
  ASSERT_EQ(zezSetTrackProp(0, &changed), 0);
  char buffer[512];
  out.lpszSource = buffer;
  ASSERT_EQ(zezGetTrackProp(0, &out, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), other);
  EXPECT_EQ(+out.dwLength, 420u);
  EXPECT_EQ(+out.bWriteSpeed, 1);
  EXPECT_EQ(zezSetTrackProp(7, &changed), 1);

  // Without a path the track keeps none and has no length.
  changed.lpszSource = nullptr;
  ASSERT_EQ(zezSetTrackProp(0, &changed), 0);
  // The buffer is filled first so that the zero checked below must come from this call and not
  // from the earlier path.
  std::memset(buffer, 'Q', sizeof buffer);
  ASSERT_EQ(zezGetTrackProp(0, &out, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(+out.dwLength, 0u);
}

// A WAV track is as long as its data chunk, rounded up: exactly what the block writer records.
TEST_F(LayoutModel, WavTrackLengthFromDataChunk) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t length;
  };
  // At 5000 bytes the extra chunk spans more than two blocks of 2352, so counting it as audio
  // would change the expected 400.
  const std::string list = enginetest::Chunk("LIST", std::string(5000, 'L'));
  // Lengths are in blocks of 2352 bytes, and a started block counts whole: 400 blocks and 100
  // bytes make 401. A file without a data chunk is measured from byte 44 on, which leaves exactly
  // 300 blocks in the last row.
  const Case cases[] = {
      {"canonical whole blocks", WavBytes(2352u * 400), 400},
      {"partial last block", WavBytes(2352u * 400 + 100), 401},
      {"trailing chunk not counted", WavBytes(2352u * 400, {}, "", list), 400},
      {"chunk before data", WavBytes(2352u * 400, {}, list), 400},
      {"no data", WavBytes(0), 0},
      {"no data chunk: after 44 bytes", std::string(44 + 2352u * 300, 'r'), 300},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
    _zezTrackProp_t t = FileTrack(Keep(dir.WriteFile("t.wav", c.bytes)), TM_CDDA, TS_WAV, BS_2352);
    const int added = zezAddTrack(&t);
    // The empty data chunk gives length 0, which fails the 300-block minimum with 7.
    EXPECT_EQ(added, c.length >= 300 ? 0 : 7) << c.name;
    if (added != 0) continue;
    _zezTrackProp_t out{};
    ASSERT_EQ(zezGetTrackProp(0, &out, 0), 0);
    EXPECT_EQ(+out.dwLength, c.length) << c.name;
    // The record was read without a path buffer; the source has to be put back, since setting a
    // record without a path leaves the track with length 0.
    out.lpszSource = t.lpszSource;
    ASSERT_EQ(zezSetTrackProp(0, &out), 0);
    ASSERT_EQ(zezGetTrackProp(0, &out, 0), 0);
    EXPECT_EQ(+out.dwLength, c.length) << c.name << " after set";
  }
}

// Whole 64-bit file sizes: a 4.5 GB image is too big for the disc, not a 0.5 GB track.
TEST_F(LayoutModel, HugeImageFailsTheSpaceRule) {
  const std::string path = dir.Path("huge.iso");
  // Cut to 32 bits the size would be 536870912 bytes, or 262144 blocks, which would fit the
  // default target of 333000 and be admitted by mistake.
  ASSERT_TRUE(enginetest::MakeSparseFile(path, 4831838208ull));  // 4.5 GiB, 2359296 blocks
  ASSERT_EQ(zezNew(DM_CDROM, 0), 0);
  eTrackSource source{};
  unsigned char mode = 0xFF;
  eBlockSize blockSize{};
  EXPECT_EQ(zezGetTrackType(const_cast<char*>(path.c_str()), &source, &mode, &blockSize), 0);
  _zezTrackProp_t t = FileTrack(path);
  EXPECT_EQ(zezAddTrack(&t), 11);
  // With a larger target the same record is accepted, so the refusal above came from space alone.
  zezSetTargetSpace(3000000);
  EXPECT_EQ(zezAddTrack(&t), 0);
  _zezTrackProp_t out{};
  ASSERT_EQ(zezGetTrackProp(0, &out, 0), 0);
  EXPECT_EQ(+out.dwLength, 2359296u);
}

// The index file keeps a path's length in one byte: a longer source path would be saved cut
// short, so it never enters the layout.
TEST_F(LayoutModel, SourcePathsLongerThanTheIndexFileKeepsAreRefused) {
  ASSERT_EQ(zezNew(DM_CDROM, 0), 0);
  // The length is split over a folder and a file name, since a single name of that size would not
  // fit common file systems.
  const std::string longPath = Keep(dir.WriteFile(
      std::string(200, 'a') + "/" + std::string(60, 'b') + ".iso", std::string(300 * 2048, 'x')));
  ASSERT_GT(longPath.size(), 255u);
  _zezTrackProp_t t = FileTrack(longPath);
  EXPECT_EQ(zezAddTrack(&t), 3);
  EXPECT_EQ(zezGetTotalEntry(), 0);

  _zezTrackProp_t fits = FileTrack(Image(300));
  ASSERT_EQ(zezAddTrack(&fits), 0);
  // Replacing a record applies the same path limit, and after the refusal the track still holds
  // its former path.
  EXPECT_EQ(zezSetTrackProp(0, &t), 3);
  char path[512] = {};
  _zezTrackProp_t out{};
  out.lpszSource = path;
  ASSERT_EQ(zezGetTrackProp(0, &out, sizeof path), 0);
  EXPECT_EQ(std::string(path), std::string(fits.lpszSource));
}

TEST(FieldHelpers, ByteOrderAndAddresses) {
  EXPECT_EQ(dwToggleByteOrder(0x11223344u), 0x44332211u);
  EXPECT_EQ(wToggleByteOrder(0x1122), 0x2211);
  unsigned char bytes[] = {0x00, 0x01, 0x02, 0x03};
  // The four bytes are read as one big-endian number: 1 * 65536 + 2 * 256 + 3 = 66051.
  EXPECT_EQ(vcdrConvertAddress(bytes), 66051u);
  EXPECT_EQ(cdxIsCDROMDrive(3), 0);
}

TEST(FieldHelpers, IsoAString) {
  struct Case {
    const char* field;
    int width;
    const char* expected;
  };
  // The field ends at its width or at a zero byte, whichever comes first, and then loses its
  // trailing blanks; the inner blank of "A B" stays. The all-blank field must trim to nothing
  // without running past its start.
  const Case cases[] = {
      {"ABC     ", 8, "ABC"},     {"        ", 8, ""},    {"A B  ", 5, "A B"},
      {"WHOLEFIELD", 5, "WHOLE"}, {"AB  \0CD ", 8, "AB"},
  };
  for (const Case& c : cases) {
    char area[32];
    std::memset(area, '#', sizeof area);
    char* dest = area + 8;  // guard bytes on both sides
    isoAString(c.field, c.width, dest);
    EXPECT_STREQ(dest, c.expected) << c.field;
    EXPECT_EQ(std::string(area, 8), std::string(8, '#')) << "wrote before the destination";
    // At most width characters and one terminator may be written. For width 5 these are area[8] to
    // area[13], so area[14] must still hold the guard.
    EXPECT_EQ(area[8 + c.width + 1], '#') << "wrote past width + 1";
  }
}

TEST(FieldHelpers, AStringIso) {
  char field[10];
  std::memset(field, '#', sizeof field);
  // The field is padded to its width and gets no terminator: six bytes are written and the four
  // guards behind them stay.
  AStringISO(field, "AB", 6, ' ');
  EXPECT_EQ(std::string(field, 10), "AB    ####");
  AStringISO(field, "LONGERTEXT", 6, ' ');
  EXPECT_EQ(std::string(field, 10), "LONGER####");
  // An empty text fills the field with the pad byte alone. Three zero bytes replace "LON", and the
  // G of the previous text is still there behind them.
  AStringISO(field, "", 3, 0);
  // The explicit length is needed because the expected text starts with zero bytes.
  EXPECT_EQ(std::string(field, 4), std::string("\0\0\0G", 4));
}

}  // namespace
