// The directory tree and the name rules: paths, replacing and kinds, marking and moving, the
// name check with its dialog, ISO name derivation with unique names, and the refused sources.
#include <gtest/gtest.h>

#include "isofs_test_util.h"
#include "test_files.h"

namespace {

// Drives the virtual directory tree and its name rules through the vfs calls and checks return
// codes, stored entries and, in one test, a written image. The tests share the engine's single
// global layout, so each one first builds a fresh layout through NewTreeLayout, which also resets
// the auto-convert switch. Name tests pass a name and an output buffer to vfsCheckName; tree tests
// build real source files in a temporary folder and read the entries back with vfsGet. A
// ScopedUiHost must be in place, with its answers queued, before a call that asks the user.
struct NameCase {
  eNamingStd naming;
  const char* name;
  int isDirectory;
  const char* converted;
  int flags;
};

class NameCheck : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameCheck, ConvertsAndReports) {
  const NameCase& c = GetParam();
  isofstest::NewTreeLayout(c.naming);
  char buffer[512] = {};
  // The last argument is 0, so the check reports its findings as flag bits without asking the
  // user.
  EXPECT_EQ(vfsCheckName(0, c.name, buffer, c.isDirectory, 0), c.flags) << c.name;
  EXPECT_STREQ(buffer, c.converted);
}

// The parameters hold raw pointers into these two strings, so the strings need static lifetime.
const std::string k70(70, 'n');
const std::string k64(64, 'n');

// The flags add up per rule. "my-file.text" loses one extension letter (0x04), is put in upper
// case (0x08) and gets its hyphen replaced (0x10). A folder loses its extension altogether (0x01).
// In "Grüße.txt" the two non-ASCII letters become one underscore each, although each takes two
// bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameCheck,
    ::testing::Values(NameCase{NS_ISO9660, "readme.txt", 0, "README.TXT", 0x08},
                      NameCase{NS_ISO9660, "my-file.text", 0, "MY_FILE.TEX", 0x04 | 0x08 | 0x10},
                      NameCase{NS_ISO9660, "data.old", 1, "DATA", 0x01 | 0x08},
                      NameCase{NS_ISO9660, "Grüße.txt", 0, "GR__E.TXT", 0x08 | 0x10},
                      NameCase{NS_ISO9660, "GOOD.TXT", 0, "GOOD.TXT", 0},
                      NameCase{NS_JOLIET, k70.c_str(), 0, k64.c_str(), 0x02},
                      NameCase{NS_JOLIET, "a:b", 0, "a_b", 0x10},
                      NameCase{NS_JOLIET, "日本語.txt", 0, "日本語.txt", 0}));

TEST(NameRules, JolietLimitCountsCharacters) {
  isofstest::NewTreeLayout(NS_JOLIET);
  std::string name;
  // 70 letters of two bytes make 140 bytes; the cut leaves 64 letters, or 128 bytes. A limit
  // counted in bytes would stop after 32 letters.
  for (int i = 0; i < 70; ++i) name += "é";
  char buffer[512] = {};
  EXPECT_EQ(vfsCheckName(0, name.c_str(), buffer, 0, 0), 0x02);
  std::string expected;
  for (int i = 0; i < 64; ++i) expected += "é";
  EXPECT_EQ(std::string(buffer), expected);
}

TEST(NameRules, AutoConvertAndDepth) {
  isofstest::NewTreeLayout(NS_JOLIET);
  char buffer[512] = {};
  vfsEnableAutoConvertName(1);
  // With the switch on, a bad name is converted silently and reported as 0, even though the last
  // argument allows a dialog.
  EXPECT_EQ(vfsCheckName(0, "bad*name", buffer, 0, 1), 0);
  EXPECT_STREQ(buffer, "bad_name");
  ResetAutoConvert();

  isofstest::NewTreeLayout(NS_ISO9660);
  std::string path;
  // The root is level 1, so the seven folders A to G reach level 8, and H inside G would be level
  // 9.
  for (char c = 'A'; c <= 'G'; ++c) {
    path += std::string("\\") + c;
    ASSERT_EQ(vfsMakeDir(0, path.c_str(), nullptr, 0), 0);
  }
  ASSERT_EQ(vfsChangeDir(0, path.c_str()), 0);
  EXPECT_EQ(vfsCheckName(0, "H", buffer, 1, 0), 32);
  dwtesting::ScopedUiHost ui;
  EXPECT_EQ(vfsCheckName(0, "H", buffer, 1, 1), 32);
  ASSERT_EQ(ui->dialogs().size(), 1u);
  EXPECT_EQ(ui->dialogs()[0].dialog.lines,
            std::vector<std::string>{"Directory cannot be more than 8 level."});
  // The depth limit belongs to the ISO 9660 rules: the same tree and current folder accept H once
  // the naming standard is Joliet.
  zezSetNamingStd(NS_JOLIET);
  EXPECT_EQ(vfsCheckName(0, "H", buffer, 1, 0), 0);
}

TEST(NameRules, DialogRenameChecksTheSuggestion) {
  isofstest::NewTreeLayout(NS_JOLIET);
  dwtesting::ScopedUiHost ui;
  char buffer[512] = {};
  // Rename All with an over-long edited name: checked and shown again, then taken.
  ui->AnswerWithName(dwhost::kDialogRenameAll, std::string(100, 'q'));
  // Answers are used up in the order they are queued, so this one meets the second dialog, the one
  // that complains about the 100 letters.
  ui->AnswerWithName(dwhost::kDialogRenameAll, "fine name");
  EXPECT_EQ(vfsCheckName(0, "a?b", buffer, 0, 1), 206);
  EXPECT_STREQ(buffer, "fine name");
  ASSERT_EQ(ui->dialogs().size(), 2u);
  EXPECT_EQ(ui->dialogs()[0].dialog.caption, "lnvalid Name");
  EXPECT_EQ(ui->dialogs()[0].dialog.name, "a_b");
  EXPECT_EQ(ui->dialogs()[1].dialog.lines, std::vector<std::string>{"Name too long"});
  // The call returns the previous setting. The 1 shows that Rename All switched auto-convert on;
  // it is turned off here so that the next bad name raises a dialog again.
  EXPECT_EQ(vfsEnableAutoConvertName(0), 1);

  ui->Answer(dwhost::kDialogSkip);
  EXPECT_EQ(vfsCheckName(0, "x*y", buffer, 0, 1), 200);
}

class Tree : public ::testing::Test {
 protected:
  void SetUp() override { isofstest::NewTreeLayout(NS_JOLIET); }
  std::string File(std::uint64_t size) { return dir.MakeFile("f" + std::to_string(n++), size); }
  dwtesting::TempDir dir;
  int n = 0;
};

TEST_F(Tree, PathsAndLevels) {
  ASSERT_EQ(vfsMakeDir(0, "\\Sub", nullptr, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\SUBX", File(1).c_str(), 1, 0, 0), 0);
  // \SUB opens neither the folder \Sub nor, as a mere prefix, the file \SUBX. vfsGet below does
  // ignore case and finds the folder by \sub.
  EXPECT_EQ(vfsChangeDir(0, "\\SUB"), 2);
  _vfsfinddata_t d{};
  EXPECT_EQ(vfsGet(0, "\\sub", &d, 0, 0), 0);
  EXPECT_EQ(d.bFlags & 0x02, 0x02);
  ASSERT_EQ(vfsMakeDir(0, "\\Sub\\B", nullptr, 0), 0);
  int level = 0;
  EXPECT_EQ(vfsGetDirectoryLevel(0, "\\", &level), 0);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(vfsGetDirectoryLevel(0, "\\Sub\\B", &level), 0);
  EXPECT_EQ(level, 3);
  // The root cannot be deleted (5), and vfsRemoveDir refuses a folder that still has entries (6).
  EXPECT_EQ(vfsDeleteTree(0, "\\"), 5);
  EXPECT_EQ(vfsRemoveDir(0, "\\Sub"), 6);
  // On a folder, vfsDelete empties it and leaves the folder itself: \Sub is still found
  // afterwards, \Sub\B is not.
  EXPECT_EQ(vfsDelete(0, "\\Sub"), 0);
  EXPECT_EQ(vfsGet(0, "\\Sub", &d, 0, 0), 0);
  EXPECT_EQ(vfsGet(0, "\\Sub\\B", &d, 0, 0), 2);
  EXPECT_EQ(vfsMakeDir(0, "\\Nowhere\\X", nullptr, 0), 2);
}

TEST_F(Tree, ReplacingAndKinds) {
  std::string big = File(5000), other = File(7000), empty = File(0);
  ASSERT_EQ(vfsAddFile(0, "\\a.txt", big.c_str(), 1, 0, 0), 0);
  // Names match without regard to case, so this is a clash; with the last argument 0 it is refused
  // with 4 and nobody is asked.
  EXPECT_EQ(vfsAddFile(0, "\\A.TXT", other.c_str(), 1, 0, 0), 4);
  EXPECT_EQ(vfsAddFile(0, "\\A.TXT", empty.c_str(), 1, 0, 1), 0);  // empty new file: kept
  dwtesting::ScopedUiHost ui;
  ui->Answer(dwhost::kDialogYes);
  EXPECT_EQ(vfsAddFile(0, "\\A.TXT", other.c_str(), 1, 0, 1), 0);
  ASSERT_EQ(ui->dialogs().size(), 1u);
  EXPECT_EQ(ui->dialogs()[0].dialog.caption, "Confirm File Replace");
  EXPECT_EQ(ui->dialogs()[0].dialog.lines[0], "This folder already contains a file called a.txt.");
  _vfsfinddata_t d{};
  char name[64];
  d.lpszName = name;
  ASSERT_EQ(vfsGet(0, "\\a.txt", &d, sizeof name, 0), 0);
  // Both the size and the spelling of the name come from the new file, while the question above
  // still quoted the old spelling.
  EXPECT_EQ(+d.dwSize, 7000u);
  EXPECT_STREQ(name, "A.TXT");

  // A file never replaces a folder, nor a folder a file.
  ASSERT_EQ(vfsMakeDir(0, "\\photos", nullptr, 0), 0);
  EXPECT_EQ(vfsAddFile(0, "\\PHOTOS", big.c_str(), 1, 1, 1), 4);
  EXPECT_EQ(vfsMakeDir(0, "\\a.TXT", nullptr, 1), 4);
  ui->Answer(dwhost::kDialogYesToAll);
  EXPECT_EQ(vfsMakeDir(0, "\\Photos", nullptr, 1), 203);
  EXPECT_EQ(ui->dialogs().back().dialog.caption, "Confirm Folder Replace");
}

TEST_F(Tree, RefusedSources) {
  // Two folder names of 120 letters push the whole path past 255 characters while each part stays
  // short enough for the file system.
  std::string deep =
      dir.WriteFile(std::string(120, 'd') + "/" + std::string(120, 'e') + "/x.bin", "x");
  ASSERT_GT(deep.size(), 255u);
  EXPECT_EQ(vfsAddFile(0, "\\x.bin", deep.c_str(), 1, 0, 0), 3);
  EXPECT_EQ(vfsAddFile(0, "\\none", dir.Path("missing").c_str(), 1, 0, 0), 2);
  // A size of 4 GiB does not fit the 32-bit record: refused, not kept cut short.
  std::string huge = dir.Path("huge.bin");
  // The size is 2 to the power of 32, which would become 0 if cut to 32 bits.
  ASSERT_TRUE(enginetest::MakeSparseFile(huge, 0x100000000ull));
  EXPECT_EQ(vfsAddFile(0, "\\huge.bin", huge.c_str(), 1, 0, 0), 11);
  _vfsfinddata_t d{};
  EXPECT_EQ(vfsGet(0, "\\huge.bin", &d, 0, 0), 2);
}

TEST_F(Tree, UniqueDerivedIsoNames) {
  // Shortened names get a number: "Report 1995.doc" becomes REPORT~1.DOC. "abc.text" takes ABC.TEX
  // first, so "abc.tex" has to become ABC~2.TEX.
  for (const char* name :
       {"Report 1995.doc", "Report 1996.doc", "Report 1997.doc", "abc.text", "abc.tex"})
    ASSERT_EQ(vfsAddFile(0, (std::string("\\") + name).c_str(), File(1).c_str(), 1, 0, 0), 0);
  // Twelve folders take the number to two digits, where the stem gives up one more letter to stay
  // within eight: LONG_F~9, then LONG_~10.
  for (int i = 0; i < 12; ++i) {
    std::string name = "\\Long folder name " + std::to_string(i);
    ASSERT_EQ(vfsMakeDir(0, name.c_str(), nullptr, 0), 0);
  }
  std::string image = dir.Path("u.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);
  std::string listing = isofstest::Run({"isoinfo", "-l", "-i", image});
  // The search adds a blank after each name, so that LONG_F~1 cannot match the start of a longer
  // name.
  for (const char* iso : {"REPORT~1.DOC;1", "REPORT~2.DOC;1", "REPORT~3.DOC;1", "ABC.TEX;1",
                          "ABC~2.TEX;1", "LONG_F~1", "LONG_F~9", "LONG_~10", "LONG_~12"})
    EXPECT_NE(listing.find(std::string(iso) + " "), std::string::npos) << iso << "\n" << listing;
}

TEST_F(Tree, MarkingAndMoving) {
  std::string f = File(10);
  for (const char* p : {"\\O1", "\\O2", "\\L1", "\\L2"})
    ASSERT_EQ(vfsAddFile(0, p, f.c_str(), 1, 0, 0), 0);
  _vfsfinddata_t d{};
  char name[32];
  d.lpszName = name;
  for (const char* p : {"\\O1", "\\O2"}) {
    // The record is read first because vfsSetFileProp takes a whole record; just bLocal is
    // changed, which marks the entry as one of an earlier session.
    ASSERT_EQ(vfsGet(0, p, &d, sizeof name, 0), 0);
    d.bLocal = 0;
    ASSERT_EQ(vfsSetFileProp(0, p, &d), 0);
  }
  int position = -1;
  ASSERT_EQ(vfsMoveFileOrder(0, "\\L2", 0, &position), 0);
  // Position 0 was asked for, but O1 and O2 keep the front, so L2 lands at 2, the first place open
  // to new entries.
  EXPECT_EQ(position, 2);
  std::vector<std::string> order;
  int rc = vfsGetFirst(0, "\\", &d, sizeof name, 0);
  while (rc == 0) {
    order.push_back(name);
    rc = vfsGetNext(0, &d, sizeof name, 0);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"O1", "O2", "L2", "L1"}));
  position = -1;
  ASSERT_EQ(vfsMoveFileOrder(0, "\\O1", 3, &position), 0);
  // The call still returns 0; the untouched position is the sign that nothing moved.
  EXPECT_EQ(position, -1);  // entries of an earlier session do not move
}

}  // namespace
