// ISO 9660 and Joliet images written by vfsWriteIso, judged by outside readers: isovfy,
// isoinfo, xorriso/osirrox, bsdtar, iso-info and pycdlib, plus byte checks of the block map.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "isofs_test_util.h"

namespace {

using isofstest::Be32;
using isofstest::Le32;

struct Tree {
  std::map<std::string, std::string> files;  // path as a reader lists it -> source on disk
  std::set<std::string> dirs;
};

const char* kPycdlibList = R"(
import sys, pycdlib
iso = pycdlib.PyCdlib()
iso.open(sys.argv[1])
key = sys.argv[2] + '_path'
for path, dirs, files in iso.walk(**{key: '/'}):
    base = path.rstrip('/')
    for d in dirs: print(base + '/' + d + '/')
    for f in files:
        # Primary file identifiers carry their version: NAME.EXT;1, NAME.;1.
        if key == 'iso_path':
            assert f.endswith(';1'), f
            f = f[:-2].rstrip('.')
        print(base + '/' + f)
iso.close()
)";

std::vector<std::string> Env() { return {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"}; }

std::string RunUtf8(const std::vector<std::string>& argv) {
  dwtesting::CommandOptions options;
  options.env = Env();
  dwtesting::CommandResult r = dwtesting::RunCommand(argv, options);
  return r.out + r.err;
}

class IsoImage : public ::testing::TestWithParam<eNamingStd> {
 protected:
  bool Joliet() const { return GetParam() == NS_JOLIET; }

  void AddFile(Tree& tree, const std::string& treePath, const std::string& listedPath,
               std::uint64_t size, std::uint32_t seed) {
    std::string source = src.MakeFile("s" + std::to_string(counter++), size, seed);
    ASSERT_EQ(vfsAddFile(0, treePath.c_str(), source.c_str(), 1, 0, 0), 0) << treePath;
    tree.files[listedPath] = source;
  }
  void MakeDir(Tree& tree, const std::string& treePath, const std::string& listedPath) {
    ASSERT_EQ(vfsMakeDir(0, treePath.c_str(), nullptr, 0), 0) << treePath;
    tree.dirs.insert(listedPath);
  }

  // The tree the readers see in the hierarchy they prefer (Joliet when there is one).
  Tree BuildTree() {
    Tree t;
    if (!Joliet()) {
      AddFile(t, "\\ZERO.DAT", "/ZERO.DAT", 0, 1);
      AddFile(t, "\\ONE.DAT", "/ONE.DAT", 2048, 2);
      AddFile(t, "\\TWO.DAT", "/TWO.DAT", 2049, 3);
      AddFile(t, "\\README.TXT", "/README.TXT", 70000, 4);
      std::string path, listed;
      for (char c = 'A'; c <= 'G'; ++c) {
        path += "\\" + std::string(1, c);
        listed += "/" + std::string(1, c);
        MakeDir(t, path, listed);
      }
      AddFile(t, path + "\\DEEP.TXT", listed + "/DEEP.TXT", 10, 5);
      MakeDir(t, "\\MANY", "/MANY");
      for (int i = 0; i < 60; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "F%02d", i);
        AddFile(t, std::string("\\MANY\\") + name, std::string("/MANY/") + name, 100, 10 + i);
      }
      return t;
    }
    AddFile(t, "\\zero bytes.dat", "/zero bytes.dat", 0, 1);
    AddFile(t, "\\one block.dat", "/one block.dat", 2048, 2);
    AddFile(t, "\\two blocks.dat", "/two blocks.dat", 2049, 3);
    AddFile(t, "\\Report 1995.doc", "/Report 1995.doc", 3000, 4);
    AddFile(t, "\\Report 1996.doc", "/Report 1996.doc", 3001, 5);
    AddFile(t, "\\abc.text", "/abc.text", 11, 6);
    AddFile(t, "\\abc.tex", "/abc.tex", 12, 7);
    AddFile(t, "\\Grüße.txt", "/Grüße.txt", 13, 8);
    AddFile(t, "\\日本語のファイル.txt", "/日本語のファイル.txt", 14, 9);
    const std::string longName = std::string(60, 'x') + ".txt";
    AddFile(t, "\\" + longName, "/" + longName, 15, 10);
    MakeDir(t, "\\Very long directory name", "/Very long directory name");
    AddFile(t, "\\Very long directory name\\inside.txt", "/Very long directory name/inside.txt", 16,
            11);
    std::string path, listed;
    for (int level = 1; level <= 9; ++level) {
      path += "\\Level " + std::to_string(level);
      listed += "/Level " + std::to_string(level);
      MakeDir(t, path, listed);
    }
    AddFile(t, path + "\\deep file.txt", listed + "/deep file.txt", 17, 12);
    MakeDir(t, "\\many", "/many");
    for (int i = 0; i < 60; ++i) {
      std::string name = "entry number " + std::to_string(i) + ".txt";
      AddFile(t, "\\many\\" + name, "/many/" + name, 100, 100 + i);
    }
    return t;
  }

  std::string Image() {
    std::string image = work.Path("out.iso");
    EXPECT_EQ(isofstest::WriteImage(image), 0);
    return image;
  }

  void SetUp() override { isofstest::NewTreeLayout(GetParam()); }

  dwtesting::TempDir src;
  dwtesting::TempDir work;
  int counter = 0;
};

TEST_P(IsoImage, EmptyTreeBlockMap) {
  std::string image = Image();
  std::string bytes = dwtesting::ReadFile(image);
  ASSERT_EQ(bytes.size(), 300u * 2048);
  const std::size_t pvd = 16 * 2048;
  EXPECT_EQ(bytes.substr(pvd, 6), std::string("\x01"
                                              "CD001",
                                              6));
  EXPECT_EQ(Le32(bytes, pvd + 80), 300u);
  EXPECT_EQ(Be32(bytes, pvd + 84), 300u);
  if (!Joliet()) {
    EXPECT_EQ(Be32(bytes, pvd + 148), 18u);      // type M table
    EXPECT_EQ(Le32(bytes, pvd + 140), 19u);      // type L table
    EXPECT_EQ(Le32(bytes, pvd + 156 + 2), 20u);  // root
    EXPECT_EQ(static_cast<unsigned char>(bytes[17 * 2048]), 0xFF);
  } else {
    const std::size_t svd = 17 * 2048;
    EXPECT_EQ(bytes[svd], 2);
    EXPECT_EQ(bytes.substr(svd + 88, 3), "\x25\x2F\x40");
    EXPECT_EQ(static_cast<unsigned char>(bytes[18 * 2048]), 0xFF);
    EXPECT_EQ(Be32(bytes, pvd + 148), 19u);
    EXPECT_EQ(Be32(bytes, svd + 148), 20u);
    EXPECT_EQ(Le32(bytes, pvd + 140), 21u);
    EXPECT_EQ(Le32(bytes, svd + 140), 22u);
    EXPECT_EQ(Le32(bytes, pvd + 156 + 2), 23u);
    EXPECT_EQ(Le32(bytes, svd + 156 + 2), 24u);
  }
  std::string vfy = isofstest::Run({"isovfy", image});
  EXPECT_NE(vfy.find("No errors found"), std::string::npos) << vfy;
  std::string info = isofstest::Run({"isoinfo", "-d", "-i", image});
  EXPECT_NE(info.find("Volume size is: 300"), std::string::npos) << info;
  EXPECT_EQ(info.find("Joliet with UCS level 1") != std::string::npos, Joliet()) << info;
}

TEST_P(IsoImage, OutsideReadersAgree) {
  Tree tree = BuildTree();
  std::string image = Image();

  std::string vfy = isofstest::Run({"isovfy", image});
  EXPECT_NE(vfy.find("No errors found"), std::string::npos) << vfy;

  // xorriso lists every path of the hierarchy it reads.
  std::string found = RunUtf8({"xorriso", "-abort_on", "FATAL", "-indev", image, "-find", "/"});
  for (const auto& [path, source] : tree.files)
    EXPECT_NE(found.find("'" + path + "'"), std::string::npos) << path << "\n" << found;
  for (const auto& dir : tree.dirs)
    EXPECT_NE(found.find("'" + dir + "'"), std::string::npos) << dir;

  // pycdlib opens the image and lists the same names.
  std::string listed =
      RunUtf8({"/usr/bin/python3", "-c", kPycdlibList, image, Joliet() ? "joliet" : "iso"});
  for (const auto& [path, source] : tree.files)
    EXPECT_NE(listed.find(path + "\n"), std::string::npos) << path << "\n" << listed;

  // iso-info reads the primary hierarchy.
  std::string isoInfo = RunUtf8({"iso-info", "--no-header", "-f", "-i", image});
  EXPECT_EQ(isoInfo.find("rror"), std::string::npos) << isoInfo;

  // Extracted files are byte for byte their sources.
  for (const char* tool : {"bsdtar", "osirrox"}) {
    dwtesting::TempDir out;
    if (std::string(tool) == "bsdtar")
      RunUtf8({"bsdtar", "-xf", image, "-C", out.path()});
    else
      RunUtf8({"osirrox", "-indev", image, "-extract", "/", out.path() + "/x"});
    std::string root = std::string(tool) == "bsdtar" ? out.path() : out.path() + "/x";
    for (const auto& [path, source] : tree.files) {
      std::string got = dwtesting::ReadFile(root + path);
      EXPECT_EQ(got.size(), dwtesting::ReadFile(source).size()) << tool << " " << path;
      EXPECT_TRUE(got == dwtesting::ReadFile(source)) << tool << " " << path;
    }
  }
}

TEST_P(IsoImage, PrimaryNamesAndSizes) {
  BuildTree();
  std::string image = Image();
  std::string primary = isofstest::Run({"isoinfo", "-l", "-i", image});
  if (!Joliet()) {
    EXPECT_NE(primary.find("Directory listing of /MANY/"), std::string::npos);
    // 60 records of 40 bytes: the 50th starts the second block.
    std::string many = primary.substr(primary.find("Directory listing of /"));
    EXPECT_NE(primary.find("   4096 "), std::string::npos) << primary;
    EXPECT_NE(primary.find(" TWO.DAT"), std::string::npos);
    EXPECT_NE(primary.find("Directory listing of /A/B/C/D/E/F/G/"), std::string::npos);
    return;
  }
  for (const char* name : {"REPORT~1.DOC;1", "REPORT~2.DOC;1", "ABC.TEX;1", "ABC~2.TEX;1",
                           "GR__E.TXT;1", "________.TXT;1", "VERY_L~1", "LEVEL_1"})
    EXPECT_NE(primary.find(name), std::string::npos) << name << "\n" << primary;
  std::string joliet = RunUtf8({"isoinfo", "-J", "-l", "-i", image});
  EXPECT_NE(joliet.find("Report 1996.doc"), std::string::npos) << joliet;
  EXPECT_NE(joliet.find("Very long directory name"), std::string::npos);
  EXPECT_NE(joliet.find(std::string(60, 'x') + ".txt"), std::string::npos);
}

// Volume fields edited through vfsSetVolDesc reach both descriptors of the image and survive
// saving and reopening the layout.
TEST_P(IsoImage, EditedVolumeFieldsAreWritten) {
  tagIsoVolumeDescriptor desc{};
  ASSERT_EQ(vfsGetVolDesc(0, &desc), 0);
  EXPECT_EQ(std::string(desc.szCreationDate, 17), std::string("0000000000000000\0", 17));
  AStringISO(desc.szVolumeId, "MY_DISC", sizeof desc.szVolumeId, ' ');
  AStringISO(desc.szPublisherId, "SOME PUBLISHER", sizeof desc.szPublisherId, ' ');
  AStringISO(desc.szCreationDate, "1997061512000000", 16, '0');
  ASSERT_EQ(vfsSetVolDesc(0, &desc), 0);
  const std::string cdx = work.Path("vol.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  tagIsoVolumeDescriptor reopened{};
  ASSERT_EQ(vfsGetVolDesc(0, &reopened), 0);
  EXPECT_EQ(std::string(reopened.szVolumeId, 32), std::string(desc.szVolumeId, 32));
  EXPECT_EQ(std::string(reopened.szPublisherId, 128), std::string(desc.szPublisherId, 128));
  EXPECT_EQ(std::string(reopened.szCreationDate, 17), std::string(desc.szCreationDate, 17));

  const std::string image = Image();
  std::string info = isofstest::Run({"isoinfo", "-d", "-i", image});
  EXPECT_NE(info.find("Volume id: MY_DISC"), std::string::npos) << info;
  EXPECT_NE(info.find("Publisher id: SOME PUBLISHER"), std::string::npos) << info;
  const std::string bytes = dwtesting::ReadFile(image);
  EXPECT_EQ(bytes.substr(16 * 2048 + 813, 16), "1997061512000000");
  if (Joliet()) {
    const std::string wide("\0M\0Y\0_\0D\0I\0S\0C\0 ", 16);
    EXPECT_EQ(bytes.substr(17 * 2048 + 40, 16), wide);
    EXPECT_EQ(bytes.substr(17 * 2048 + 813, 16), "1997061512000000");
  }
}

// Sources that changed after they were added: the image holds exactly the size the layout
// counted (a grown file cut, a shrunk one padded with zeros), so the files after them keep
// their extents and data.
// A source whose size changed since it was laid out would be recorded cut or padded: writing
// stops with an error that names it.
TEST(IsoImageSources, ChangedSourcesStopTheWriting) {
  for (const std::size_t now : {std::size_t{9000}, std::size_t{100}, std::size_t{0}}) {
    dwtesting::TempDir dir;
    isofstest::NewTreeLayout(NS_ISO9660);
    const std::string changed = dir.WriteFile("changed", std::string(3000, 'c'));
    const std::string last = dir.WriteFile("last", std::string(700, 'l'));
    ASSERT_EQ(vfsAddFile(0, "\\A.DAT", changed.c_str(), 1, 0, 0), 0);
    ASSERT_EQ(vfsAddFile(0, "\\C.DAT", last.c_str(), 1, 0, 0), 0);
    dir.WriteFile("changed", std::string(now, 'C'));
    dwtesting::ScopedUiHost ui;
    ui->Answer(IDYES);
    EXPECT_EQ(vfsWriteIso(0, dir.Path("changed.iso").c_str(), nullptr, nullptr), 28) << now;
    ASSERT_FALSE(ui->boxes().empty());
    EXPECT_EQ(ui->boxes().back().text, "Fail to read file \"" + changed +
                                           "\": its size changed since it was added to the layout");
  }
}

// Nodes made under ISO 9660 naming, then the volume switched to Joliet: the Joliet hierarchy
// still carries UCS-2 names; a character outside UCS-2 becomes "_" there.
TEST(IsoImageNaming, JolietHierarchyIsAlwaysUcs2) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_ISO9660);
  const std::string a = dir.WriteFile("a", "early file");
  const std::string b = dir.WriteFile("b", "late file");
  ASSERT_EQ(vfsMakeDir(0, "\\EARLY", nullptr, 0), 0);
  ASSERT_EQ(vfsAddFile(0, "\\EARLY\\OLD.TXT", a.c_str(), 1, 0, 0), 0);
  zezSetNamingStd(NS_JOLIET);
  ASSERT_EQ(vfsAddFile(0, "\\smile \xF0\x9F\x98\x80.txt", b.c_str(), 1, 0, 0), 0);
  const std::string image = dir.Path("switched.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);
  std::string vfy = isofstest::Run({"isovfy", image});
  EXPECT_NE(vfy.find("No errors found"), std::string::npos) << vfy;
  std::string joliet = RunUtf8({"isoinfo", "-J", "-l", "-i", image});
  EXPECT_NE(joliet.find("Directory listing of /EARLY/"), std::string::npos) << joliet;
  EXPECT_NE(joliet.find(" OLD.TXT"), std::string::npos) << joliet;
  EXPECT_NE(joliet.find(" smile _.txt"), std::string::npos) << joliet;
  dwtesting::TempDir out;
  RunUtf8({"osirrox", "-indev", image, "-extract", "/", out.path() + "/x"});
  EXPECT_EQ(dwtesting::ReadFile(out.path() + "/x/EARLY/OLD.TXT"), "early file");
  EXPECT_EQ(dwtesting::ReadFile(out.path() + "/x/smile _.txt"), "late file");
}

// In Joliet mode the primary path tables take as much room as the Joliet ones: the primary
// table holds the ISO name and zero bytes follow it up to the Joliet table's size.
TEST(IsoImageLayout, PrimaryPathTablePaddedToTheJolietSize) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  ASSERT_EQ(vfsMakeDir(0, "\\Very long directory name", nullptr, 0), 0);
  const std::string image = dir.Path("tables.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);
  const std::string bytes = dwtesting::ReadFile(image);
  const std::size_t pvd = 16 * 2048, svd = 17 * 2048;
  const std::uint32_t primarySize = Le32(bytes, pvd + 132);
  const std::uint32_t jolietSize = Le32(bytes, svd + 132);
  ASSERT_LT(primarySize, jolietSize);
  for (std::size_t location :
       {std::size_t{Le32(bytes, pvd + 140)}, std::size_t{Be32(bytes, pvd + 148)}}) {
    const std::string table = bytes.substr(location * 2048, jolietSize);
    EXPECT_NE(table.substr(0, primarySize).find("VERY_L~1"), std::string::npos);
    EXPECT_EQ(table.substr(primarySize), std::string(jolietSize - primarySize, '\0'));
  }
}

// A directory is sized by packing its records in the order they are written (name order).
// Joliet records are 38 + 2 x characters bytes. Added in this order the records fill two blocks
// exactly (11 x 166 + 154 after the 68 bytes of "." and "..", then 12 x 166 + 56); in name order
// the two short ones come first and leave 110 bytes unused at the end of the first block, so
// the directory needs a third block.
TEST(IsoImageLayout, DirectorySizeFollowsTheWrittenOrder) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_JOLIET);
  const std::string source = dir.WriteFile("one", "1");
  std::vector<std::string> names;
  auto big = [](int i) {
    char head[4];
    std::snprintf(head, sizeof head, "c%02d", i);
    return head + std::string(61, 'x');
  };
  for (int i = 0; i < 11; ++i) names.push_back(big(i));
  names.push_back("b" + std::string(57, 'y'));
  for (int i = 11; i < 23; ++i) names.push_back(big(i));
  names.push_back("a" + std::string(8, 'z'));
  for (const std::string& name : names)
    ASSERT_EQ(vfsAddFile(0, ("\\" + name).c_str(), source.c_str(), 1, 0, 0), 0) << name;
  const std::string image = dir.Path("sized.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);
  const std::string bytes = dwtesting::ReadFile(image);
  const std::size_t svd = 17 * 2048;
  EXPECT_EQ(Le32(bytes, svd + 156 + 10), 3u * 2048);  // size of the Joliet root
  std::string vfy = isofstest::Run({"isovfy", image});
  EXPECT_NE(vfy.find("No errors found"), std::string::npos) << vfy;
  std::string joliet = RunUtf8({"isoinfo", "-J", "-l", "-i", image});
  for (const std::string& name : names)
    EXPECT_NE(joliet.find(" " + name), std::string::npos) << name << "\n" << joliet;
}

// A tree laid out further on the disc (a layout whose session starts at 20000): answered as a
// blank medium, the image is laid out from block 0 and readers find every file in it.
TEST(IsoImageLayout, BlankMediumImageStartsAtBlockZero) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(NS_ISO9660);
  _zezSessionProp_t session{};
  ASSERT_EQ(zezGetSessionProp(0, &session), 0);
  session.dwStartAddr = 20000;
  ASSERT_EQ(zezSetSessionProp(0, &session), 0);
  const std::string source = dir.WriteFile("a", std::string(5000, 'a'));
  ASSERT_EQ(vfsAddFile(0, "\\A.TXT", source.c_str(), 1, 0, 0), 0);
  zezRefreshPosition();
  _vfsfinddata_t laidOut{};
  ASSERT_EQ(vfsGet(0, "\\A.TXT", &laidOut, 0, 0), 0);
  ASSERT_GT(+laidOut.dwExtent, 20000u);
  const std::string image = dir.Path("blank.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);
  const std::string bytes = dwtesting::ReadFile(image);
  const std::size_t pvd = 16 * 2048;
  EXPECT_EQ(Le32(bytes, pvd + 80), bytes.size() / 2048);  // volume space: the image alone
  EXPECT_EQ(Be32(bytes, pvd + 148), 18u);                 // type M path table
  EXPECT_EQ(Le32(bytes, pvd + 156 + 2), 20u);             // root
  dwtesting::TempDir out;
  RunUtf8({"osirrox", "-indev", image, "-extract", "/", out.path() + "/x"});
  EXPECT_EQ(dwtesting::ReadFile(out.path() + "/x/A.TXT"), std::string(5000, 'a'));
}

INSTANTIATE_TEST_SUITE_P(Naming, IsoImage, ::testing::Values(NS_ISO9660, NS_JOLIET),
                         [](const auto& info) {
                           return info.param == NS_JOLIET ? "Joliet" : "Iso9660";
                         });

}  // namespace
