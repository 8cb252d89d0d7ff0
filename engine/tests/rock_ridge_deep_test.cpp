// Trees deeper than the primary hierarchy's eight levels: with Rock Ridge on, the deep folders
// are relocated, the bare primary tree stays within eight levels and the readers of the
// extension restore the whole tree; with it off, deep ISO 9660 folders are refused as before.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "isofs_test_util.h"

namespace {

constexpr int kDepth = 12;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct DeepCase {
  const char* label;
  eNamingStd naming;
};

class DeepTree : public ::testing::TestWithParam<DeepCase> {};

// The folder names of a level in each naming standard.
std::string FolderName(eNamingStd naming, int level) {
  const std::string n = std::to_string(level);
  return naming == NS_JOLIET ? "Level " + n : "L" + n;
}

// Folders 1..kDepth below the root, each with a file (folder 8 is at level 9, the root being
// level 1); a second folder 8 below another folder 7, so that the two relocated folders need
// different identifiers.
std::string MakeTree(dwtesting::TempDir& dir, eNamingStd naming) {
  std::string path, diskPath;
  const std::string source = dir.WriteFile("src/f.txt", "deep\n");
  for (int level = 1; level <= kDepth; ++level) {
    path += "\\" + FolderName(naming, level);
    diskPath += "/" + FolderName(naming, level);
    EXPECT_EQ(vfsMakeDir(0, path.c_str(), nullptr, 0), 0) << path;
    EXPECT_EQ(vfsAddFile(0, (path + "\\F.TXT").c_str(), source.c_str(), 1, 0, 0), 0) << path;
  }
  std::string twin;
  for (int level = 1; level <= 6; ++level) twin += "\\" + FolderName(naming, level);
  twin += "\\TWIN";
  EXPECT_EQ(vfsMakeDir(0, twin.c_str(), nullptr, 0), 0);
  EXPECT_EQ(vfsMakeDir(0, (twin + "\\" + FolderName(naming, 8)).c_str(), nullptr, 0), 0);
  EXPECT_EQ(vfsMakeDir(0, (twin + "\\" + FolderName(naming, 8) + "\\X").c_str(), nullptr, 0), 0);
  return diskPath.substr(1) + "/F.TXT";
}

constexpr const char* kDepths = R"(
import sys, pycdlib
iso = pycdlib.PyCdlib()
iso.open(sys.argv[1])
deepest = 0
for path, dirs, files in iso.walk(iso_path='/'):
    for name in dirs + files:
        deepest = max(deepest, len([p for p in (path + '/' + name).split('/') if p]))
print('primary', deepest)
print('rock ridge', iso.has_rock_ridge() is not None)
import io
out = io.BytesIO()
iso.get_file_from_iso_fp(out, rr_path='/' + sys.argv[2])
print('deepest', out.getvalue().decode().strip())
iso.close()
)";

TEST_P(DeepTree, RelocatedSoThatEveryReaderGetsTheWholeTree) {
  const DeepCase c = GetParam();
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(c.naming);
  ASSERT_EQ(zezSetRockRidge(2), 0);
  const std::string deepest = MakeTree(dir, c.naming);
  const std::string image = dir.Path("deep.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);

  // The bare primary tree holds no record below level 8; pycdlib follows the relocation.
  const std::string py = isofstest::Run({"/usr/bin/python3", "-c", kDepths, image, deepest});
  EXPECT_NE(py.find("primary 8\n"), std::string::npos) << py;
  EXPECT_NE(py.find("rock ridge True\n"), std::string::npos) << py;
  EXPECT_NE(py.find("deepest deep\n"), std::string::npos) << py;
  const std::string bare = isofstest::Run({"isoinfo", "-f", "-i", image});
  EXPECT_NE(bare.find("/RR_MOVED/"), std::string::npos) << bare;
  // isoinfo lists the moved folders where they are written, with their full names.
  const std::string rr = isofstest::Run({"isoinfo", "-R", "-f", "-i", image});
  const std::string moved = deepest.substr(deepest.find(FolderName(c.naming, 8)));
  EXPECT_NE(rr.find("/rr_moved/" + moved + "\n"), std::string::npos) << rr;

  // osirrox and bsdtar restore the whole tree, files and folders where the user put them.
  const std::string byOsirrox = dir.Path("osirrox");
  dwtesting::CommandResult x =
      dwtesting::RunCommand({"osirrox", "-indev", image, "-extract", "/", byOsirrox});
  ASSERT_EQ(x.exitCode, 0) << x.err;
  const std::string byBsdtar = dir.Path("bsdtar");
  ASSERT_EQ(mkdir(byBsdtar.c_str(), 0755), 0);
  dwtesting::CommandResult t = dwtesting::RunCommand({"bsdtar", "-xpf", image, "-C", byBsdtar});
  ASSERT_EQ(t.exitCode, 0) << t.err;
  std::string twin;
  for (int level = 1; level <= 6; ++level) twin += "/" + FolderName(c.naming, level);
  twin += "/TWIN/" + FolderName(c.naming, 8) + "/X";
  for (const std::string& out : {byOsirrox, byBsdtar}) {
    EXPECT_EQ(ReadAll(out + "/" + deepest), "deep\n") << out;
    struct stat st {};
    EXPECT_EQ(stat((out + twin).c_str(), &st), 0) << out << twin;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << out << twin;
    // No placeholder became a file.
    EXPECT_EQ(stat((out + "/" + deepest.substr(0, deepest.rfind('/'))).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Naming, DeepTree,
                         ::testing::Values(DeepCase{"Iso", NS_ISO9660},
                                           DeepCase{"Joliet", NS_JOLIET}),
                         [](const auto& info) { return std::string(info.param.label); });

// The name check of ISO 9660 naming refuses folder 8 (level 9) without Rock Ridge and takes
// it with Rock Ridge on.
TEST(DeepTreeNames, TheNinthLevelNeedsRockRidge) {
  for (const int setting : {0, 1}) {
    isofstest::NewTreeLayout(NS_ISO9660);
    ASSERT_EQ(zezSetRockRidge(setting), 0);
    std::string path;
    for (int level = 1; level <= 7; ++level) {
      path += "\\" + FolderName(NS_ISO9660, level);
      ASSERT_EQ(vfsMakeDir(0, path.c_str(), nullptr, 0), 0) << path;
    }
    ASSERT_EQ(vfsChangeDir(0, path.c_str()), 0);
    char converted[260] = {};
    EXPECT_EQ(vfsCheckName(0, "L8", converted, 1, 0), setting == 0 ? ZEZ_TOO_DEEP : 0);
  }
}

}  // namespace
