// What outside readers find in the images the builder writes: record times as the same moment
// in every time zone, unique and conforming primary identifiers, records and path tables in
// each hierarchy's own order (judged by dwtesting::IsoOrderProblems, whose own test is here),
// the same image for the same layout, and naming values the name rules know.
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "dwtesting/iso_order.h"
#include "isofs_test_util.h"

namespace {

constexpr std::time_t kNoonUtc = 1714564800;  // 2024-05-01 12:00:00 UTC

// Gives a child process the zone under test and a UTF-8 locale, so the outside readers run in the
// same zone as this process.
dwtesting::CommandOptions Env(const std::string& tz) {
  dwtesting::CommandOptions options;
  options.env = {"LC_ALL=C.UTF-8", "TZ=" + tz};
  return options;
}

// Holds the process's time zone for one scope. The old value is copied into a string before setenv
// can invalidate the pointer getenv returned, and tzset follows each change so that the C library
// takes up the new zone.
class ScopedTz {
 public:
  explicit ScopedTz(const std::string& tz) {
    if (const char* old = std::getenv("TZ")) m_old = old;
    setenv("TZ", tz.c_str(), 1);
    tzset();
  }
  ~ScopedTz() {
    if (m_old.empty())
      unsetenv("TZ");
    else
      setenv("TZ", m_old.c_str(), 1);
    tzset();
  }

 private:
  std::string m_old;
};

std::string MakeFile(dwtesting::TempDir& dir, const std::string& name, const std::string& text,
                     std::time_t mtime = kNoonUtc) {
  dir.WriteFile(name, text);
  const std::string path = dir.Path(name);
  utimbuf times{mtime, mtime};
  // The time is set after the contents, since writing the file would move its modification time to
  // now.
  utime(path.c_str(), &times);
  return path;
}

// The moment a record's date names, as pycdlib reads the record: calendar time less offset.
const char* kPycdlibTime = R"(
import sys, calendar, pycdlib
iso = pycdlib.PyCdlib()
iso.open(sys.argv[1])
for key, path in (('iso_path', sys.argv[2]), ('joliet_path', sys.argv[3])):
    d = iso.get_record(**{key: path}).date
    t = calendar.timegm((1900 + d.years_since_1900, d.month, d.day_of_month, d.hour, d.minute,
                         d.second)) - d.gmtoffset * 15 * 60
    print(t)
iso.close()
)";

class RecordTimes : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordTimes, TheSameMomentInEveryTimeZone) {
  // Declared first, so that adding the file, writing the image and reopening the layout all run in
  // the zone under test.
  ScopedTz tz(GetParam());
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  const std::string source = MakeFile(dir, "noon.txt", "twelve o'clock\n");
  ASSERT_EQ(vfsAddFile(0, "\\noon.txt", source.c_str(), 1, 0, 0), 0);
  const std::string image = dir.Path("t.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);

  // The script prints one line for each hierarchy, primary first, so the same number is expected
  // twice. Noon UTC may be recorded as 12:00 with offset 0 or as 21:00 with offset 36: 36 x 15
  // minutes is 9 hours, and both come out as 1714564800.
  dwtesting::CommandResult read = dwtesting::RunCommand(
      {"/usr/bin/python3", "-c", kPycdlibTime, image, "/NOON.TXT;1", "/noon.txt"}, Env(GetParam()));
  EXPECT_EQ(read.out, std::to_string(kNoonUtc) + "\n" + std::to_string(kNoonUtc) + "\n")
      << read.err;

  // A second reader's view: extraction puts the record's time on the file, where stat can read it.
  dwtesting::RunCommand({"osirrox", "-indev", image, "-extract", "/", dir.Path("x")},
                        Env(GetParam()));
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("x/noon.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, kNoonUtc);

  // The reader takes the offset it finds: the same moment written as 21:00 at UTC+9 reads
  // back as the source's time.
  const std::string cdx = dir.Path("t.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  std::string bytes = dwtesting::ReadFile(cdx);
  int patched = 0;
  // The Joliet form is two bytes a character, high byte first. It begins with a zero byte, so the
  // length 8 must be given or the string would come out empty.
  for (const std::string& id : {std::string("NOON.TXT"), std::string("\0n\0o\0o\0n", 8)}) {
    for (std::size_t at = bytes.find(id); at != std::string::npos; at = bytes.find(id, at + 1)) {
      // In a directory record the identifier starts at byte 33 and byte 32 holds its length.
      // Stepping back 33 from a match gives the start of the record.
      const std::size_t rec = at - 33;
      // A length byte shorter than the match means this is not a record. A longer one is fine,
      // because the search text is only the front of the identifier: NOON.TXT;1 has 10 bytes
      // against 8 searched.
      if (static_cast<unsigned char>(bytes[rec + 32]) < id.size()) continue;
      // The date is seven bytes from byte 18: year, month, day, hour, minute, second, offset. This
      // relies on the record holding 12:00 at offset 0; 12 + 9 = 21 stays within the day, so the
      // date needs no change.
      bytes[rec + 18 + 3] = static_cast<char>(bytes[rec + 18 + 3] + 9);
      bytes[rec + 18 + 6] = 36;
      ++patched;
    }
  }
  // One record in each hierarchy. Another count would mean a record was missed or something else
  // was patched.
  ASSERT_EQ(patched, 2);
  dir.WriteFile("t9.cdx", bytes);
  ASSERT_EQ(zezOpen(dir.Path("t9.cdx").c_str(), nullptr), 0);
  _vfsfinddata_t d{};
  ASSERT_EQ(vfsGet(0, "\\noon.txt", &d, 0, 0), 0);
  EXPECT_EQ(d.tmTime, kNoonUtc);
}

// Test names may not contain a slash, so the first four letters serve: "Asia" and "Amer". Another
// zone from the same continent would clash. One zone lies east of UTC and one west, so an offset
// with the wrong sign shows.
INSTANTIATE_TEST_SUITE_P(Zones, RecordTimes, ::testing::Values("Asia/Tokyo", "America/New_York"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

TEST(PrimaryNames, UniqueAmongSiblingsAndConforming) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  vfsEnableAutoConvertName(1);
  const std::string a = MakeFile(dir, "a", "one\n");
  const std::string b = MakeFile(dir, "b", "two\n");
  // The é turns into "_", which gives this file the primary name the next one already has. The
  // first added keeps CAF_.TXT and the second gets ~2, as the extracted contents confirm below.
  ASSERT_EQ(vfsAddFile(0, "\\café.txt", a.c_str(), 1, 0, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\CAF_.TXT", b.c_str(), 1, 0, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\tab\there.txt", a.c_str(), 1, 0, 0), 0);
  ASSERT_EQ(vfsMakeDir(0, "\\a b-c+d", nullptr, 0), 0);
  const std::string image = dir.Path("n.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);
  const std::string primary = isofstest::Run({"isoinfo", "-l", "-i", image});
  // The spaces around each identifier make the match cover the whole of it.
  for (const char* id : {" CAF_.TXT;1 ", " CAF_~2.TXT;1 ", " A_B_C_D "})
    EXPECT_NE(primary.find(id), std::string::npos) << id << "\n" << primary;
  EXPECT_NE(isofstest::Run({"isoinfo", "-J", "-l", "-i", image}).find("tab_here.txt"),
            std::string::npos);
  // Both files stay reachable through the primary hierarchy.
  EXPECT_EQ(isofstest::Run({"isoinfo", "-i", image, "-x", "/CAF_.TXT;1"}) +
                isofstest::Run({"isoinfo", "-i", image, "-x", "/CAF_~2.TXT;1"}),
            "one\ntwo\n");

  // Invalid UTF-8 is a problem of the name, not Latin-1.
  char converted[260] = {};
  // The byte 0xFF never occurs in UTF-8, yet in Latin-1 it is a letter. Only the one bit is tested
  // here; with conversion off, the whole result must equal it.
  EXPECT_EQ(vfsCheckName(0, "bad\xff.txt", converted, 0, 0) & 0x10, 0);  // auto-convert is on
  EXPECT_STREQ(converted, "bad_.txt");
  vfsEnableAutoConvertName(0);
  EXPECT_EQ(vfsCheckName(0, "bad\xff.txt", converted, 0, 0), 0x10);
}

TEST(PrimaryNames, NamesAlikeAfterConversionDoNotReplaceEachOther) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_ISO9660);
  vfsEnableAutoConvertName(1);
  // Sizes one byte apart let the listing show that both files are there. Cut to eight characters,
  // both names would be EXACT204.
  const std::string a = MakeFile(dir, "a", std::string(2048, 'a'));
  const std::string b = MakeFile(dir, "b", std::string(2049, 'b'));
  ASSERT_EQ(vfsAddFile(0, "\\exact2048.bin", a.c_str(), 1, 0, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\exact2049.bin", b.c_str(), 1, 0, 0), 0);
  const std::string image = dir.Path("c.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);
  const std::string primary = isofstest::Run({"isoinfo", "-l", "-i", image});
  EXPECT_NE(primary.find(" 2048 "), std::string::npos) << primary;
  EXPECT_NE(primary.find(" 2049 "), std::string::npos) << primary;
  EXPECT_NE(primary.find(" EXACT2_2.BIN;1 "), std::string::npos) << primary;
}

// Records sorted by signed bytes of the long name put ZETA.TXT before A_B.TXT and non-ASCII
// names first in Joliet; the judge sees both, and finds nothing in genisoimage's images.
TEST(RecordOrder, EachHierarchyInItsOwnOrder) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  const std::string a = MakeFile(dir, "src/zeta.txt", "z\n");
  MakeFile(dir, "src/a_b.txt", "ab\n");
  MakeFile(dir, "src/été.txt", "e\n");
  MakeFile(dir, "src/a.b/x", "x\n");
  MakeFile(dir, "src/a_b/y", "y\n");
  for (const char* name : {"zeta.txt", "a_b.txt", "été.txt"})
    ASSERT_EQ(vfsAddFile(0, (std::string("\\") + name).c_str(),
                         dir.Path(std::string("src/") + name).c_str(), 1, 0, 0),
              0);
  for (const char* name : {"a_b", "a.b", "Zed", "ábc"})
    ASSERT_EQ(vfsMakeDir(0, (std::string("\\") + name).c_str(), nullptr, 0), 0);
  const std::string image = dir.Path("o.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);  // judged inside

  const std::string theirs = dir.Path("g.iso");
  isofstest::Run({"genisoimage", "-quiet", "-J", "-o", theirs, dir.Path("src")});
  EXPECT_TRUE(dwtesting::IsoOrderProblems(theirs).empty());
  // Two records of one directory swapped: the judge reports it.
  std::string bytes = dwtesting::ReadFile(theirs);
  // The root's record sits at byte 156 of the primary descriptor in block 16, with its extent two
  // bytes in.
  const std::size_t root = isofstest::Le32(bytes, 16 * 2048 + 156 + 2) * 2048;
  // Skips the "." and ".." records, 34 bytes each.
  std::size_t first = root + 68;
  const auto len1 = static_cast<unsigned char>(bytes[first]);
  const auto len2 = static_cast<unsigned char>(bytes[first + len1]);
  // With equal lengths the swap leaves every record boundary in place, so the order is all that
  // changes.
  ASSERT_EQ(len1, len2);
  const std::string one = bytes.substr(first, len1);
  bytes.replace(first, len1, bytes.substr(first + len1, len2));
  bytes.replace(first + len1, len2, one);
  dir.WriteFile("swapped.iso", bytes);
  EXPECT_FALSE(dwtesting::IsoOrderProblems(dir.Path("swapped.iso")).empty());
}

TEST(SameLayout, SaveOpenWriteGivesTheSameImage) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  // Added against name order, each file filled with its own letter, so data placed in a different
  // order after reopening would change the bytes.
  for (const char* name : {"zz.bin", "mm.bin", "aa.bin"}) {
    const std::string source = MakeFile(dir, name, std::string(3000, name[0]));
    ASSERT_EQ(vfsAddFile(0, (std::string("\\") + name).c_str(), source.c_str(), 1, 0, 0), 0);
  }
  ASSERT_EQ(vfsMakeDir(0, "\\beta", nullptr, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\beta\\b.bin", dir.Path("aa.bin").c_str(), 1, 0, 0), 0);
  ASSERT_EQ(isofstest::WriteImage(dir.Path("1.iso")), 0);
  ASSERT_EQ(zezSave(dir.Path("l.cdx").c_str()), 0);
  ASSERT_EQ(zezOpen(dir.Path("l.cdx").c_str(), nullptr), 0);
  ASSERT_EQ(isofstest::WriteImage(dir.Path("2.iso")), 0);
  // Compared as a plain condition, so a failure does not print two whole images.
  EXPECT_TRUE(dwtesting::ReadFile(dir.Path("1.iso")) == dwtesting::ReadFile(dir.Path("2.iso")));
}

TEST(Naming, ValuesOutsideTheStandardsAreNotTaken) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  zezSetNamingStd(static_cast<eNamingStd>(7));
  EXPECT_EQ(zezGetNamingStd(), NS_JOLIET);
  _zezSessionProp_t prop{};
  ASSERT_EQ(zezGetSessionProp(0, &prop), 0);
  // The other properties stay as they were read, so a refusal can only come from the naming value.
  prop.eNaming = static_cast<eNamingStd>(1);
  EXPECT_NE(zezSetSessionProp(0, &prop), 0);
  EXPECT_EQ(zezGetNamingStd(), NS_JOLIET);
  const std::string source = MakeFile(dir, "f", "f\n");
  vfsEnableAutoConvertName(1);
  // A record's length is a single byte, so no record could hold 300 characters; with auto-convert
  // on, adding still succeeds.
  ASSERT_EQ(vfsAddFile(0, ("\\" + std::string(300, 'n')).c_str(), source.c_str(), 1, 0, 0), 0);

  const std::string cdx = dir.Path("n.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  std::string bytes = dwtesting::ReadFile(cdx);
  // The value the setter ignored above now arrives through a saved layout. The position is fixed,
  // so a change to the front of the file format must move it.
  bytes[65] = 7;
  dir.WriteFile("bad.cdx", bytes);
  EXPECT_EQ(zezOpen(dir.Path("bad.cdx").c_str(), nullptr), 199);
}

}  // namespace
