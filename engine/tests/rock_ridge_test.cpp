// POSIX attributes in the primary hierarchy, judged by the readers Linux users have: isoinfo,
// osirrox, bsdtar and pycdlib see the extension, the modes and owners of the chosen setting,
// the full names (also those whose entries continue in a continuation area) and the times; the
// setting is kept in the index file, and earlier files read as off.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "isofs_test_util.h"

namespace {

constexpr std::time_t kMtime = 1714564800;  // 2024-05-01 12:00:00 UTC

std::string Source(dwtesting::TempDir& dir, const std::string& name, const std::string& text,
                   mode_t mode) {
  const std::string path = dir.WriteFile(name, text);
  chmod(path.c_str(), mode);
  utimbuf times{kMtime, kMtime};
  utime(path.c_str(), &times);
  return path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// 58 three-byte characters: the name entry no longer fits the record and continues.
std::string LongName() {
  std::string name;
  for (int i = 0; i < 58; ++i) name += "\xE3\x81\x82";
  return name + ".txt";
}

struct Case {
  const char* label;
  eNamingStd naming;
  int setting;
};

class RockRidgeImage : public ::testing::TestWithParam<Case> {};

TEST_P(RockRidgeImage, ReadersRestoreModesNamesAndTimes) {
  const Case c = GetParam();
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(c.naming);
  ASSERT_EQ(zezSetRockRidge(c.setting), 0);
  const std::string plain = Source(dir, "src/plain.txt", "plain\n", 0640);
  const std::string script = Source(dir, "src/run.sh", "#!/bin/sh\necho hi\n", 0750);
  const std::string longer = Source(dir, "src/long", "long\n", 0644);
  ASSERT_EQ(vfsMakeDir(0, "\\Folder", nullptr, 0), 0);
  // Names as each naming standard takes them.
  const std::string inFolder = c.naming == NS_JOLIET ? "Mixed Case.txt" : "PLAIN.TXT";
  ASSERT_EQ(vfsAddFile(0, ("\\Folder\\" + inFolder).c_str(), plain.c_str(), 1, 0, 0), 0);
  const std::string scriptName = c.naming == NS_JOLIET ? "run.sh" : "RUN.SH";
  ASSERT_EQ(vfsAddFile(0, ("\\" + scriptName).c_str(), script.c_str(), 1, 0, 0), 0);
  const std::string longName = LongName();
  if (c.naming == NS_JOLIET) {
    ASSERT_EQ(vfsAddFile(0, ("\\" + longName).c_str(), longer.c_str(), 1, 0, 0), 0);
  }
  const std::string image = dir.Path("rr.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);

  EXPECT_NE(
      isofstest::Run({"isoinfo", "-d", "-i", image}).find("Rock Ridge signatures version 1 found"),
      std::string::npos);

  // osirrox restores names, modes and times from the entries.
  const std::string out = dir.Path("out");
  dwtesting::CommandResult x =
      dwtesting::RunCommand({"osirrox", "-indev", image, "-extract", "/", out});
  ASSERT_EQ(x.exitCode, 0) << x.err;
  const bool real = c.setting == 2;
  struct Expect {
    std::string path;
    mode_t mode;
    std::string text;
  } expects[] = {
      {"/Folder/" + inFolder, mode_t(real ? 0640 : 0444), "plain\n"},
      {"/" + scriptName, mode_t(real ? 0750 : 0555), "#!/bin/sh\necho hi\n"},
  };
  for (const Expect& e : expects) {
    struct stat st {};
    ASSERT_EQ(stat((out + e.path).c_str(), &st), 0) << e.path;
    EXPECT_EQ(st.st_mode & 07777, e.mode) << e.path;
    EXPECT_EQ(st.st_mtime, kMtime) << e.path;
    EXPECT_EQ(ReadAll(out + e.path), e.text);
  }
  struct stat folder {};
  ASSERT_EQ(stat((out + "/Folder").c_str(), &folder), 0);
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  if (c.naming == NS_JOLIET) {
    EXPECT_EQ(ReadAll(out + "/" + longName), "long\n");
  }

  // bsdtar reads the same names (the long one through its continuation area).
  const std::string list = isofstest::Run({"bsdtar", "-tf", image});
  EXPECT_NE(list.find("Folder/" + inFolder), std::string::npos) << list;
  if (c.naming == NS_JOLIET) {
    EXPECT_NE(list.find(longName), std::string::npos) << list;
  }

  // Owners: the sources' in real mode, root otherwise (xorriso's long listing).
  const std::string owner = std::to_string(real ? getuid() : 0);
  const std::string lsdl =
      isofstest::Run({"xorriso", "-indev", image, "-find", "/" + scriptName, "-exec", "lsdl"});
  EXPECT_NE(lsdl.find(" " + owner + " "), std::string::npos) << lsdl;

  // pycdlib sees the extension and the full names.
  const char* script_py = R"(
import sys, pycdlib
iso = pycdlib.PyCdlib()
iso.open(sys.argv[1])
print(iso.has_rock_ridge())
for child in iso.list_children(rr_path='/'):
    if child.rock_ridge is not None and not child.is_dot() and not child.is_dotdot():
        print(child.rock_ridge.name().decode(), oct(child.rock_ridge.get_file_mode()))
iso.close()
)";
  const std::string py = isofstest::Run({"/usr/bin/python3", "-c", script_py, image});
  EXPECT_EQ(py.rfind("True\n", 0), 0u) << py;
  EXPECT_NE(py.find(scriptName + (real ? " 0o100750" : " 0o100555")), std::string::npos) << py;
  if (c.naming == NS_JOLIET) {
    EXPECT_NE(py.find(longName), std::string::npos) << py;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, RockRidgeImage,
                         ::testing::Values(Case{"JolietRationalised", NS_JOLIET, 1},
                                           Case{"JolietReal", NS_JOLIET, 2},
                                           Case{"IsoRationalised", NS_ISO9660, 1},
                                           Case{"IsoReal", NS_ISO9660, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(RockRidgeSetting, OffWritesNoEntriesAndAnyOtherValueIsRefused) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  EXPECT_EQ(zezGetRockRidge(), 0);
  EXPECT_EQ(zezSetRockRidge(3), 3);
  EXPECT_EQ(zezSetRockRidge(-1), 3);
  EXPECT_EQ(zezGetRockRidge(), 0);
  const std::string source = Source(dir, "a.txt", "a\n", 0644);
  ASSERT_EQ(vfsAddFile(0, "\\a.txt", source.c_str(), 1, 0, 0), 0);
  const std::string image = dir.Path("off.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);
  EXPECT_NE(isofstest::Run({"isoinfo", "-d", "-i", image}).find("NO Rock Ridge present"),
            std::string::npos);
}

TEST(RockRidgeSetting, KeptInTheIndexFileAndEarlierFilesReadOff) {
  dwtesting::TempDir dir;
  const std::string on = dir.Path("on.cdx");
  const std::string off = dir.Path("off.cdx");
  isofstest::NewTreeLayout(NS_JOLIET);
  ASSERT_EQ(zezSave(off.c_str()), 0);
  ASSERT_EQ(zezSetRockRidge(2), 0);
  ASSERT_EQ(zezSave(on.c_str()), 0);
  ASSERT_EQ(zezOpen(off.c_str(), nullptr), 0);
  EXPECT_EQ(zezGetRockRidge(), 0);
  ASSERT_EQ(zezOpen(on.c_str(), nullptr), 0);
  EXPECT_EQ(zezGetRockRidge(), 2);
}

TEST(RockRidgeImages, TheSameLayoutGivesTheSameImage) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  ASSERT_EQ(zezSetRockRidge(1), 0);
  for (const char* name : {"b.txt", "a.txt", "c.txt"}) {
    const std::string source = Source(dir, std::string("src/") + name, name, 0644);
    ASSERT_EQ(vfsAddFile(0, (std::string("\\") + name).c_str(), source.c_str(), 1, 0, 0), 0);
  }
  ASSERT_EQ(isofstest::WriteImage(dir.Path("1.iso")), 0);
  ASSERT_EQ(isofstest::WriteImage(dir.Path("2.iso")), 0);
  EXPECT_EQ(ReadAll(dir.Path("1.iso")), ReadAll(dir.Path("2.iso")));
}

}  // namespace

namespace {

// Links added while the attributes are on stay links: readers restore them as links, the
// Joliet hierarchy has no entry for them, and an index file keeps them.
TEST(RockRidgeLinks, KeptAsLinksThroughSaveAndOpen) {
  dwtesting::TempDir dir;
  const std::string target = Source(dir, "src/target.txt", "target\n", 0644);
  const std::string relative = dir.Path("src/relative");
  const std::string absolute = dir.Path("src/absolute");
  const std::string deep = dir.Path("src/deep");
  ASSERT_EQ(symlink("target.txt", relative.c_str()), 0);
  ASSERT_EQ(symlink(target.c_str(), absolute.c_str()), 0);
  std::string longTarget = "../";
  for (int i = 0; i < 30; ++i) longTarget += "folder" + std::to_string(i) + "/./";
  longTarget += std::string(300, 'n');  // a component longer than one record holds
  ASSERT_EQ(symlink(longTarget.c_str(), deep.c_str()), 0);

  isofstest::NewTreeLayout(NS_JOLIET);
  ASSERT_EQ(zezSetRockRidge(1), 0);
  ASSERT_EQ(vfsAddFile(0, "\\target.txt", target.c_str(), 1, 0, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\relative", relative.c_str(), 1, 0, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\absolute", absolute.c_str(), 1, 0, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\deep", deep.c_str(), 1, 0, 0), 0);
  const std::string cdx = dir.Path("links.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  // A dangling link is no missing source.
  EXPECT_EQ(zezVerifySource(nullptr, nullptr), 0);
  const std::string image = dir.Path("links.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);

  const std::string out = dir.Path("out");
  dwtesting::CommandResult x =
      dwtesting::RunCommand({"osirrox", "-indev", image, "-extract", "/", out});
  ASSERT_EQ(x.exitCode, 0) << x.err;
  char buffer[1024] = {};
  const struct {
    const char* name;
    std::string target;
  } links[] = {{"relative", "target.txt"}, {"absolute", target}, {"deep", longTarget}};
  for (const auto& link : links) {
    const ssize_t n = readlink((out + "/" + link.name).c_str(), buffer, sizeof buffer - 1);
    ASSERT_GT(n, 0) << link.name;
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), link.target) << link.name;
  }
  EXPECT_EQ(ReadAll(out + "/relative"), "target\n");
  const std::string listed = isofstest::Run({"bsdtar", "-tvf", image});
  EXPECT_NE(listed.find("relative -> target.txt"), std::string::npos) << listed;

  const std::string joliet = isofstest::Run({"isoinfo", "-J", "-f", "-i", image});
  EXPECT_NE(joliet.find("/target.txt"), std::string::npos) << joliet;
  EXPECT_EQ(joliet.find("/relative"), std::string::npos) << joliet;
  EXPECT_EQ(joliet.find("/deep"), std::string::npos) << joliet;
}

// Opening a layout tells links from empty files by one listing of a folder that holds many of
// them: every link is still a link (also a dangling one, and one whose name sorts between the
// files), every empty file still a file.
TEST(RockRidgeLinks, AmongManyEmptyFilesOfOneFolderStayLinksThroughOpen) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  ASSERT_EQ(zezSetRockRidge(1), 0);
  std::vector<std::string> links;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "entry" + std::to_string(100 + i);
    const std::string path = dir.Path("src/" + name);
    if (i % 13 == 5) {
      ASSERT_EQ(symlink(i == 18 ? "nowhere" : "entry100", path.c_str()), 0);
      links.push_back(name);
    } else {
      dir.WriteFile("src/" + name, "");
    }
    ASSERT_EQ(vfsAddFile(0, ("\\" + name).c_str(), path.c_str(), 1, 0, 0), 0) << name;
  }
  const std::string cdx = dir.Path("many.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  const std::string image = dir.Path("many.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);
  const std::string listed = isofstest::Run({"bsdtar", "-tvf", image});
  const std::string joliet = isofstest::Run({"isoinfo", "-J", "-f", "-i", image});
  for (int i = 0; i < 40; ++i) {
    const std::string name = "entry" + std::to_string(100 + i);
    const bool link = std::find(links.begin(), links.end(), name) != links.end();
    EXPECT_EQ(listed.find(name + " -> ") != std::string::npos, link) << name << "\n" << listed;
    EXPECT_EQ(joliet.find("/" + name + "\n") != std::string::npos, !link) << name << "\n" << joliet;
  }
}

}  // namespace

namespace {

// The boot settings go with the layout; a payload cut short makes the file damaged (103).
TEST(BootSettings, KeptInTheIndexFileAndADamagedRecordIsRefused) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  EXPECT_EQ(zezSetBoot("\\boot\\b.img", 1, 0, nullptr), 3);
  ASSERT_EQ(zezSetBoot("\\boot\\b.img", 1, 8, "\\efi.img"), 0);
  const std::string cdx = dir.Path("boot.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  isofstest::NewTreeLayout(NS_JOLIET);
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  char bios[64] = "", efi[64] = "";
  int table = 0, load = 0;
  ASSERT_EQ(zezGetBoot(bios, sizeof bios, &table, &load, efi, sizeof efi), 0);
  EXPECT_STREQ(bios, "\\boot\\b.img");
  EXPECT_STREQ(efi, "\\efi.img");
  EXPECT_EQ(table, 1);
  EXPECT_EQ(load, 8);

  // The BIOS path's length field claims more bytes than the payload holds.
  std::string bytes = ReadAll(cdx);
  const std::size_t at = bytes.find("\\boot\\b.img");
  ASSERT_NE(at, std::string::npos);
  bytes[at - 2] = '\x7F';
  std::ofstream(cdx, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_EQ(zezOpen(cdx.c_str(), nullptr), 103);
}

}  // namespace
