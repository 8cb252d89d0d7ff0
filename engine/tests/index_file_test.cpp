// The index file: header and entry bytes, save -> open round trips of trees (the reopened tree
// writes the same image), the block-end record, damaged and truncated files, the failed save
// that keeps the old file, and missing sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <fstream>

#include "isofs_test_util.h"
#include "test_files.h"

namespace {

using isofstest::Le32;

// One file or folder of a tree as the listing calls report it. Equality compares all five members,
// while ordering looks at the path alone, so two sorted lists line up by path and a change in
// source, size, flags or local still makes them unequal.
struct Entry {
  std::string path, source;
  std::uint32_t size;
  std::uint8_t flags, local;
  bool operator==(const Entry&) const = default;
  bool operator<(const Entry& o) const { return path < o.path; }
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of
// Entry. The casts to int make the two byte members print as numbers instead of characters.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << e.path << " <" << e.source << "> " << e.size << " flags " << int(e.flags) << " local "
      << int(e.local);
}

std::vector<Entry> Sorted(std::vector<Entry> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Appends the entries below dir in pre-order: each folder comes just before its own contents. Any
// non-zero result ends the listing, so a failed call looks the same as the end of the folder.
void Snapshot(const std::string& dir, std::vector<Entry>& out) {
  std::vector<std::pair<std::string, Entry>> found;
  char name[300], source[300];
  _vfsfinddata_t d{};
  d.lpszName = name;
  d.lpszSource = source;
  int rc = vfsGetFirst(0, dir.c_str(), &d, sizeof name, sizeof source);
  while (rc == 0) {
    // The root is itself a backslash, so its prefix is dropped: "A" in the root becomes "\A", not
    // "\\A". The strings copy out of the name and source buffers, which the next call fills again.
    std::string path = (dir == "\\" ? "" : dir) + "\\" + name;
    found.push_back({path, Entry{path, source, d.dwSize, d.bFlags, d.bLocal}});
    rc = vfsGetNext(0, &d, sizeof name, sizeof source);
  }
  // Subfolders are entered only after this folder is listed to its end, so a nested vfsGetFirst
  // never falls between two vfsGetNext calls of the outer listing. Bit 0x02 of the flags selects
  // the entries to descend into.
  for (auto& [path, e] : found) {
    out.push_back(e);
    if (e.flags & 0x02) Snapshot(path, out);
  }
}

std::vector<Entry> Snapshot() {
  std::vector<Entry> out;
  Snapshot("\\", out);
  return out;
}

// Runs each test once per naming standard. Source files go to src and written images and index
// files to work, so the two kinds cannot collide by name.
class IndexFile : public ::testing::TestWithParam<eNamingStd> {
 protected:
  void SetUp() override { isofstest::NewTreeLayout(GetParam()); }
  std::string File(std::uint64_t size, std::uint32_t seed) {
    return src.MakeFile("f" + std::to_string(counter++), size, seed);
  }
  void Add(const std::string& treePath, std::uint64_t size) {
    // The counter is read for the seed before File raises it, so file "f7" is made with seed 7.
    std::string s = File(size, counter);
    ASSERT_EQ(vfsAddFile(0, treePath.c_str(), s.c_str(), 1, 0, 0), 0) << treePath;
  }
  // Odd-numbered files go into the nested folder and even ones into its parent, so both levels
  // hold files. Sizes grow by 37 bytes: with 100 files they run from 0 (an empty file) to 3663,
  // and from the 57th file on (56 * 37 = 2072) a file needs a second 2048-byte block.
  void BuildTree(int folders, int filesPerFolder) {
    const bool joliet = GetParam() == NS_JOLIET;
    for (int f = 0; f < folders; ++f) {
      std::string dir = joliet ? "\\Folder number " + std::to_string(f) : "\\D" + std::to_string(f);
      ASSERT_EQ(vfsMakeDir(0, dir.c_str(), nullptr, 0), 0);
      std::string sub = dir + (joliet ? "\\Nested folder" : "\\SUB");
      ASSERT_EQ(vfsMakeDir(0, sub.c_str(), nullptr, 0), 0);
      for (int i = 0; i < filesPerFolder; ++i) {
        std::string n =
            joliet ? "File number " + std::to_string(i) + ".dat" : "F" + std::to_string(i) + ".DAT";
        Add((i % 2 ? sub : dir) + "\\" + n, static_cast<std::uint64_t>(i * 37 % 5000));
      }
    }
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a failed write
  // is reported and the test goes on with whatever can be read.
  std::string Image(const std::string& name) {
    std::string path = work.Path(name);
    EXPECT_EQ(isofstest::WriteImage(path), 0);
    return dwtesting::ReadFile(path);
  }

  dwtesting::TempDir src, work;
  int counter = 0;
};

TEST_P(IndexFile, TreeLayoutHeaderAndEntry) {
  Add("\\A.TXT", 10);
  std::string cdx = work.Path("one.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  std::string bytes = dwtesting::ReadFile(cdx);
  ASSERT_GE(bytes.size(), 3u * 2048);
  ASSERT_EQ(bytes.size() % 2048, 0u);
  EXPECT_EQ(bytes.substr(0, 6), "DWIDX\x02");
  EXPECT_EQ(bytes[35], DM_CDROM);
  EXPECT_EQ(bytes[36], 1);  // the last track is a tree track
  EXPECT_EQ(bytes[65], GetParam());
  EXPECT_EQ(bytes[1023], 1);
  // The table of entry offsets starts at byte 1024, four little-endian bytes for each entry; the
  // byte before it holds the number of entries.
  const std::uint32_t offset = Le32(bytes, 1024);
  EXPECT_EQ(offset % 2048, 0u);
  // a = every block before the entry block; the extension area's block follows it.
  EXPECT_EQ(offset, bytes.size() - 2 * 2048);
  EXPECT_EQ(Le32(bytes, 66), offset + 2048);
  EXPECT_EQ(bytes.substr(offset + 2048, 4), "DWXA");
  EXPECT_EQ(bytes[offset + 1], TM_MODE1);
  EXPECT_EQ(Le32(bytes, offset + 2), 2048u);
  EXPECT_EQ(bytes[offset + 10], TS_TREE);
  EXPECT_EQ(bytes[offset + 11], 0);  // L = 0
  // The literal is split after \x01 because C, D, 0 and 1 are hex digits too and would be taken
  // into the escape.
  EXPECT_EQ(bytes.substr(2048, 6), std::string("\x01"
                                               "CD001",
                                               6));  // index image at block 1
}

TEST_P(IndexFile, RoundTripKeepsTheTree) {
  BuildTree(30, 100);
  ASSERT_EQ(vfsMakeDir(0, "\\Empty", nullptr, 0), 0);
  const std::string image = Image("before.iso");
  const std::vector<Entry> before = Snapshot();
  std::string cdx = work.Path("tree.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);

  // Replaces the layout with an empty audio one and sets the other naming standard, so the tree
  // and the standard checked below can only come from the file.
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  zezSetNamingStd(GetParam() == NS_JOLIET ? NS_ISO9660 : NS_JOLIET);
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  EXPECT_EQ(zezGetNamingStd(), GetParam());
  // The reader adds entries in record (name) order, so the tree comes back with the same
  // entries; the image lists the same paths and a second round trip changes nothing.
  EXPECT_EQ(Sorted(Snapshot()), Sorted(before));
  const std::string after = Image("after.iso");
  EXPECT_EQ(isofstest::Run({"isoinfo", "-f", "-i", work.Path("after.iso")}),
            isofstest::Run({"isoinfo", "-f", "-i", work.Path("before.iso")}));
  EXPECT_NE(isofstest::Run({"isovfy", work.Path("after.iso")}).find("No errors found"),
            std::string::npos);
  // The first reopening may have changed the order of the entries, so the second one is compared
  // byte for byte with the image made after the first, not with the original image.
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  EXPECT_TRUE(Image("again.iso") == after);
}

TEST_P(IndexFile, RecordEndingAtTheBlockEndIsRead) {
  if (GetParam() != NS_ISO9660) GTEST_SKIP() << "record lengths chosen for ISO 9660 names";
  // 68 + 40 × 40 + 10 × 38 = 2048: the 38-byte record of "K" ends the first block exactly.
  for (int i = 0; i < 40; ++i) Add("\\A" + std::string(i < 10 ? "0" : "") + std::to_string(i), 1);
  // Ten one-letter names, B to K, fill the rest of the block with no zero bytes after the last
  // record. A reader that relies on such filler to find the block's end would go wrong here.
  for (char c = 'B'; c <= 'K'; ++c) Add(std::string("\\") + c, 1);
  // This record opens the second block, so the count below also shows that reading goes on after
  // an exactly full block.
  Add("\\Z2", 1);
  const std::size_t count = Snapshot().size();
  std::string cdx = work.Path("edge.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  EXPECT_EQ(Snapshot().size(), count);
  _vfsfinddata_t d{};
  EXPECT_EQ(vfsGet(0, "\\K", &d, 0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Naming, IndexFile, ::testing::Values(NS_ISO9660, NS_JOLIET),
                         [](const auto& info) {
                           return info.param == NS_JOLIET ? "Joliet" : "Iso9660";
                         });

// Keeps the bytes of a small valid index file, holding one folder with one 10-byte file, from
// which the tests make damaged copies.
class DamagedIndexFile : public ::testing::Test {
 protected:
  void SetUp() override {
    isofstest::NewTreeLayout(NS_JOLIET);
    ASSERT_EQ(vfsMakeDir(0, "\\Sub", nullptr, 0), 0);
    std::string s = dir.MakeFile("a", 10);
    ASSERT_EQ(vfsAddFile(0, "\\Sub\\a.txt", s.c_str(), 1, 0, 0), 0);
    cdx = dir.Path("good.cdx");
    ASSERT_EQ(zezSave(cdx.c_str()), 0);
    good = dwtesting::ReadFile(cdx);
  }
  int OpenBytes(const std::string& bytes) {
    std::string path = dir.WriteFile("bad.cdx", bytes);
    return zezOpen(path.c_str(), nullptr);
  }
  dwtesting::TempDir dir;
  std::string cdx, good;
};

// Each case damages one thing in a valid file. The expected results differ in kind: 199 where
// reading runs past the end of the file, 103 where the bytes are there but contradict the format.
TEST_F(DamagedIndexFile, ChecksWhatItReads) {
  const std::uint32_t entry = Le32(good, 1024);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    int result;
  } cases[] = {
      {"other magic", [](std::string& b) { b.replace(0, 5, "XXXXX"); }, 0},  // not checked
      {"truncated", [](std::string& b) { b.resize(b.size() / 2); }, 199},
      {"header only", [](std::string& b) { b.resize(100); }, 199},
      {"too many entries", [](std::string& b) { b[1023] = 100; }, 103},
      {"mode above 4", [&](std::string& b) { b[entry + 1] = 5; }, 103},
      {"block size of another mode",
       [&](std::string& b) {
         // Makes the block size 0x0920 = 2336 while the mode byte stays as saved, so the two no
         // longer match.
         b[entry + 2] = 0x20;
         b[entry + 3] = 0x09;
       },
       103},
      {"unknown source", [&](std::string& b) { b[entry + 10] = 1; }, 103},
      {"entry past its block",
       [&](std::string& b) {
         // Puts the entry at 0x07FA = 2042 within its block. Only 6 bytes are left there, fewer
         // than the 12 bytes of an entry's fixed part.
         b[1024] = static_cast<char>(0xFA);
         b[1025] = 0x07;
       },
       103},
      {"no descriptor", [](std::string& b) { b[2048] = 0; }, 103},
      {"offset past the end",
       [](std::string& b) {
         // The first named record of the root: its source record offset points far away.
         std::size_t root = static_cast<std::size_t>(Le32(b, 2048 + 156 + 2)) * 2048;
         // Skips the root's records for itself and its parent, 34 bytes each. The next record is
         // that of "Sub", and its first byte is its length.
         std::size_t rec = root + 68;
         std::size_t len = static_cast<unsigned char>(b[rec]);
         // The last four bytes of a record are the little-endian offset of its source record.
         // Setting the highest to 0x7F moves the offset to about 2 GiB.
         b[rec + len - 1] = 0x7F;
       },
       199},
      {"directory that is its own ancestor",
       [](std::string& b) {
         std::size_t root = static_cast<std::size_t>(Le32(b, 2048 + 156 + 2)) * 2048;
         std::size_t rec = root + 68;
         std::size_t len = static_cast<unsigned char>(b[rec]);
         std::uint32_t src = Le32(b, rec + len - 4);
         // Overwrites the block number in the folder's source record with the root's own, taken
         // from the volume descriptor. "Sub" then contains the root, and a reader that followed it
         // would never finish.
         for (int i = 0; i < 4; ++i) b[src + 1 + i] = b[2048 + 156 + 2 + i];
       },
       103},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    EXPECT_EQ(OpenBytes(bytes), c.result) << c.what;
  }
  // The undamaged bytes still open after all the refusals, so the results above come from the
  // damage and a refused file does not block the next one.
  EXPECT_EQ(OpenBytes(good), 0);
}

// A name read back that holds "\\" or NUL would break tree paths: those characters become "_".
TEST_F(DamagedIndexFile, NamesCannotBreakTreePaths) {
  // Joliet stores names as big-endian 16-bit characters, so "a.txt" takes 10 bytes; the length is
  // given because the literal contains zeros. The low byte of "a" is therefore at offset 1.
  const std::string joliet("\0a\0.\0t\0x\0t", 10);
  const std::size_t at = good.find(joliet);
  ASSERT_NE(at, std::string::npos);
  for (const char bad : {'\\', '\0'}) {
    std::string bytes = good;
    bytes[at + 1] = bad;
    ASSERT_EQ(OpenBytes(bytes), 0) << int(bad);
    _vfsfinddata_t d{};
    EXPECT_EQ(vfsGet(0, "\\Sub\\_.txt", &d, 0, 0), 0) << int(bad);
    EXPECT_EQ(+d.dwSize, 10u);
  }
}

TEST_F(DamagedIndexFile, FailedSaveKeepsTheOldFile) {
  // A folder that cannot take the temporary file: the save fails and the target is untouched.
  std::string missing = dir.Path("no such folder/x.cdx");
  EXPECT_EQ(zezSave(missing.c_str()), 9);
  std::filesystem::path target = cdx;
  // Makes the layout differ from the saved one, so the comparison at the end would notice a failed
  // save that had written to the old index file.
  ASSERT_EQ(vfsMakeDir(0, "\\More", nullptr, 0), 0);
  std::filesystem::create_directory(dir.Path("blocker"));
  // Saving over a folder cannot replace it: the old folder stays, no temporary file is left.
  EXPECT_NE(zezSave(dir.Path("blocker").c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("blocker")));
  int leftovers = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    leftovers += e.path().filename().string().rfind(".dwidx-", 0) == 0;
  EXPECT_EQ(leftovers, 0);
  EXPECT_EQ(dwtesting::ReadFile(cdx), good);
}

// Audio entries need no index image, so they follow the header directly, one after another. The
// same WAV is added twice to see how one missing file behind two entries is handled.
TEST(IndexFileAudio, SequentialEntriesAndMissingSources) {
  dwtesting::TempDir dir;
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  std::string wav = dir.WriteFile("a.wav", enginetest::WavBytes(2352 * 400));
  std::string other = dir.WriteFile("b.wav", enginetest::WavBytes(2352 * 300));
  for (const std::string* p : {&wav, &wav, &other}) {
    _zezTrackProp_t t{};
    t.dwOption1 = 1;
    t.bMode = TM_CDDA;
    t.eBlkSize = BS_2352;
    t.bWriteSpeed = 2;
    t.dwEmphasis = 5;
    t.eSource = TS_WAV;
    t.lpszSource = const_cast<char*>(p->c_str());
    ASSERT_EQ(zezAddTrack(&t), 0);
  }
  std::string cdx = dir.Path("audio.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  std::string bytes = dwtesting::ReadFile(cdx);
  EXPECT_EQ(bytes[36], 0);
  EXPECT_EQ(bytes[1023], 3);
  EXPECT_EQ(Le32(bytes, 1024), 2048u);
  // An entry is 12 fixed bytes followed by its source path without a terminator, so the second
  // starts 12 + the path's length after the first.
  EXPECT_EQ(Le32(bytes, 1028), 2048u + 12 + wav.size());
  EXPECT_EQ(bytes[2048 + 7], 1);  // dwEmphasis 5 saved as 1

  std::filesystem::remove(wav);
  dwtesting::ScopedUiHost ui;
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  // Two entries have lost their source, yet the user is told once for the file, and the open still
  // succeeds.
  ASSERT_EQ(ui->boxes().size(), 1u);
  EXPECT_EQ(ui->boxes()[0].text, "File " + wav + " not found");
  EXPECT_EQ(ui->boxes()[0].caption, "Discwright");
  _zezTrackProp_t t{};
  ASSERT_EQ(zezGetTrackProp(0, &t, 0), 0);
  // The track that was third is now at index 0. The unary plus passes a copy, because a reference
  // cannot be bound to a member of a packed record.
  EXPECT_EQ(+t.dwEmphasis, 1u);
  EXPECT_EQ(zezGetTrackProp(1, &t, 0), 1);  // only b.wav is left
}

}  // namespace
