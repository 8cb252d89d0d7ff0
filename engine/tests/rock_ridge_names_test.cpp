// Names longer than the primary and Joliet hierarchies hold: with Rock Ridge on a name keeps
// up to 255 bytes in its entries (and in the index file), and the primary and Joliet names are
// shortened and unique; osirrox and bsdtar restore the full names.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "isofs_test_util.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class LongNames : public ::testing::TestWithParam<eNamingStd> {};

TEST_P(LongNames, KeptWholeByRockRidgeAndShortenedUniquelyElsewhere) {
  dwtesting::TempDir dir;
  isofstest::NewTreeLayout(GetParam());
  ASSERT_EQ(zezSetRockRidge(1), 0);
  // 255 bytes; two names alike in their first 100 characters; 85 three-byte characters.
  std::string wide;
  for (int i = 0; i < 83; ++i) wide += "\xE3\x81\x82";
  const std::string names[] = {std::string(251, 'a') + ".txt", std::string(100, 'x') + " first.txt",
                               std::string(100, 'x') + " second.txt", wide + ".txt"};
  ASSERT_EQ(vfsMakeDir(0, "\\Folder", nullptr, 0), 0);
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const std::string source = dir.WriteFile("src/" + std::to_string(i), names[i].substr(0, 12));
    ASSERT_EQ(vfsAddFile(0, ("\\Folder\\" + names[i]).c_str(), source.c_str(), 1, 0, 0), 0)
        << names[i];
  }
  // The index file keeps the full names beside the ones its image holds.
  const std::string cdx = dir.Path("long.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  const std::string image = dir.Path("long.iso");
  ASSERT_EQ(isofstest::WriteImage(image), 0);

  const std::string byOsirrox = dir.Path("osirrox");
  dwtesting::CommandResult x =
      dwtesting::RunCommand({"osirrox", "-indev", image, "-extract", "/", byOsirrox});
  ASSERT_EQ(x.exitCode, 0) << x.err;
  const std::string byBsdtar = dir.Path("bsdtar");
  ASSERT_EQ(mkdir(byBsdtar.c_str(), 0755), 0);
  dwtesting::CommandResult t = dwtesting::RunCommand({"bsdtar", "-xpf", image, "-C", byBsdtar});
  ASSERT_EQ(t.exitCode, 0) << t.err;
  for (const std::string& out : {byOsirrox, byBsdtar})
    for (const std::string& name : names)
      EXPECT_EQ(ReadAll(out + "/Folder/" + name), name.substr(0, 12)) << out << " " << name;

  // Every record of the other hierarchies is there under a name of its own.
  std::vector<std::string> argv = {"isoinfo", "-f", "-i", image};
  if (GetParam() == NS_JOLIET) argv.push_back("-J");
  std::vector<std::string> listed;
  for (const std::string& line : isofstest::Lines(isofstest::Run(argv)))
    if (line.rfind("/Folder/", 0) == 0 || line.rfind("/FOLDER/", 0) == 0) listed.push_back(line);
  ASSERT_EQ(listed.size(), std::size(names)) << isofstest::Run({"isoinfo", "-f", "-i", image});
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
}

INSTANTIATE_TEST_SUITE_P(Naming, LongNames, ::testing::Values(NS_ISO9660, NS_JOLIET),
                         [](const auto& info) {
                           return std::string(info.param == NS_JOLIET ? "Joliet" : "Iso");
                         });

// A name over 255 bytes is shortened before its extension; "/" cannot be part of a name.
TEST(LongNames, TheCheckShortensAndReplaces) {
  isofstest::NewTreeLayout(NS_ISO9660);
  ASSERT_EQ(zezSetRockRidge(1), 0);
  char converted[260] = {};
  const std::string tooLong = std::string(260, 'b') + ".txt";
  EXPECT_EQ(vfsCheckName(0, tooLong.c_str(), converted, 0, 0), 0x02);
  EXPECT_EQ(std::string(converted), std::string(251, 'b') + ".txt");
  EXPECT_EQ(vfsCheckName(0, "lower case.txt", converted, 0, 0), 0);
  EXPECT_EQ(vfsCheckName(0, "a/b", converted, 0, 0), 0x10);
  EXPECT_STREQ(converted, "a_b");
}

}  // namespace
