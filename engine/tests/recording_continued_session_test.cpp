// Continuing a session that another program wrote: a disc whose first session genisoimage or
// xorriso made is loaded, files are added in a new folder only, and the second session is
// recorded. The old folders are not written again, so the records of the new session must
// state the lengths that the first session gave their two copies (the other writers' records
// and padding differ from ours). Judged on the exported disc image by isoinfo, xorriso,
// osirrox and isovfy, and by reading the records themselves.
#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>

#include "copy_support.h"

namespace copytest {
namespace {

struct Maker {
  const char* name;
  std::vector<std::string> command;
};

const Maker kMakers[] = {
    {"genisoimage", {"genisoimage", "-quiet", "-J", "-R"}},
    {"xorriso", {"xorriso", "-as", "mkisofs", "-quiet", "-J"}},
};

constexpr std::uint32_t kBlock = 2048;

std::uint32_t Le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

struct DirRecord {
  std::uint32_t extent = 0;
  std::uint32_t size = 0;
  bool directory = false;
};

// The named directory records of the directory at extent (size bytes) in an image of absolute
// blocks, keyed by extent.
std::map<std::uint32_t, DirRecord> ChildDirectories(const std::string& image, std::uint32_t extent,
                                                    std::uint32_t size) {
  std::map<std::uint32_t, DirRecord> out;
  for (std::uint32_t b = 0; b < (size + kBlock - 1) / kBlock; ++b) {
    const std::size_t base = std::size_t{extent + b} * kBlock;
    if (base + kBlock > image.size()) break;
    for (std::size_t pos = 0; pos < kBlock;) {
      const auto length = static_cast<std::uint8_t>(image[base + pos]);
      if (length == 0 || pos + length > kBlock) break;
      const std::size_t rec = base + pos;
      const bool dot = image[rec + 32] == 1 && (image[rec + 33] == 0 || image[rec + 33] == 1);
      const bool dir = (image[rec + 25] & 0x02) != 0;
      if (!dot && dir)
        out[Le32(image, rec + 2)] = {Le32(image, rec + 2), Le32(image, rec + 10), true};
      pos += length;
    }
  }
  return out;
}

// The folders below the root of the hierarchy whose descriptor sits at block descriptor.
std::map<std::uint32_t, DirRecord> RootFolders(const std::string& image, std::uint32_t descriptor) {
  const std::size_t root = std::size_t{descriptor} * kBlock + 156;
  return ChildDirectories(image, Le32(image, root + 2), Le32(image, root + 10));
}

// The maker of the first session, and whether the layout goes through its index file (saved
// and opened again) before the second session is recorded.
using Case = std::tuple<Maker, bool>;

class ContinuedSession : public DiscTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ContinuedSession, OldFoldersKeepTheirRecordedLengths) {
  const Maker& maker = std::get<0>(GetParam());
  for (const char* tool : {maker.command[0].c_str(), "isoinfo", "isovfy", "osirrox"})
    if (!dwtesting::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";

  // A folder of many long names: the other writers' primary records (with their system use
  // entries) and Joliet records break into blocks unlike ours and unlike each other.
  std::map<std::string, std::string> old;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "Many/entry number " + std::to_string(i) + " with a long name.txt";
    old[name] = "content of " + name;
  }
  old["Many/Nested/deep file.txt"] = "deep data";
  old["Small/one.txt"] = "one";
  old["top level.txt"] = "top level data";
  for (const auto& [name, content] : old) dir_.WriteFile("src1/" + name, content);
  const std::string s1 = dir_.Path("s1.iso");
  std::vector<std::string> args = maker.command;
  args.insert(args.end(), {"-o", s1, dir_.Path("src1")});
  Run(args);
  Press({{dwemu::TrackMode::Mode1, IsoBlockCount(s1), IsoBlocks(s1)}});
  const std::string first = dwtesting::ReadFile(s1);
  const auto primaryBefore = RootFolders(first, 16);
  const auto jolietBefore = RootFolders(first, 17);
  ASSERT_EQ(primaryBefore.size(), 2u);
  ASSERT_EQ(jolietBefore.size(), 2u);

  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  ASSERT_EQ(vfsLoadTrack(0, 1, nullptr), 0);
  ASSERT_EQ(zezGetNamingStd(), NS_JOLIET);
  ASSERT_EQ(vfsMakeDir(0, "\\New folder", nullptr, 0), 0);
  const std::string added = dir_.WriteFile("src2/added.txt", "added in session two");
  ASSERT_EQ(vfsAddFile(0, "\\New folder\\added.txt", added.c_str(), 1, 0, 0), 0);
  if (std::get<1>(GetParam())) {
    const std::string layout = dir_.Path("continued.cdx");
    ASSERT_EQ(zezSave(layout.c_str()), 0);
    ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
    ASSERT_EQ(zezOpen(layout.c_str(), nullptr), 0);
  }
  std::uint8_t address[4] = {};
  ASSERT_EQ(cdrGetFirstWritableAddr(0, 0, 1, address), 0u);
  const std::uint32_t second = vcdrConvertAddress(address);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);

  const std::string imagePath = Export();
  const std::string image = dwtesting::ReadFile(imagePath);
  // The old folders' records in the second session state the first session's lengths.
  for (const auto& [descriptor, before] :
       {std::pair{second + 16, primaryBefore}, std::pair{second + 17, jolietBefore}}) {
    const auto after = RootFolders(image, descriptor);
    ASSERT_EQ(after.size(), 3u) << "descriptor " << descriptor;
    for (const auto& [extent, record] : before) {
      ASSERT_EQ(after.count(extent), 1u) << "folder at " << extent << " lost";
      EXPECT_EQ(after.at(extent).size, record.size) << "folder at " << extent;
    }
  }

  // Outside readers at the second session list and read the old files.
  const auto listing = [&](bool joliet) {
    std::vector<std::string> argv{"isoinfo", "-l", "-T", std::to_string(second), "-i", imagePath};
    if (joliet) argv.insert(argv.begin() + 1, "-J");
    const dwtesting::CommandResult r = dwtesting::RunCommand(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  };
  const std::string jolietListing = listing(true);
  const std::string primaryListing = listing(false);
  EXPECT_NE(primaryListing.find("Directory listing of /MANY/NESTED/"), std::string::npos)
      << primaryListing;
  for (const auto& [name, content] : old) {
    const std::string leaf = name.substr(name.rfind('/') + 1);
    EXPECT_NE(jolietListing.find(leaf), std::string::npos) << leaf;
  }
  const dwtesting::CommandResult found = dwtesting::RunCommand(
      {"xorriso", "-load", "sbsector", std::to_string(second), "-indev", imagePath, "-find"});
  EXPECT_EQ(found.exitCode, 0) << found.err;
  for (const auto& [name, content] : old) {
    EXPECT_NE(found.out.find("/" + name + "'"), std::string::npos) << name << "\n" << found.out;
    EXPECT_EQ(Extract(imagePath, second, "/" + name), content) << name;
  }
  EXPECT_EQ(Extract(imagePath, second, "/New folder/added.txt"), "added in session two");

  // isovfy reads the descriptors at block 16: give it the second session's there, as a
  // multisession reader sees the disc. The one complaint it may make is designed: a folder
  // kept from the first session is not written again, so its ".." still names the first
  // session's root.
  std::string seen = image;
  seen.replace(16 * kBlock, 3 * kBlock,
               image.substr(std::size_t{second + 16} * kBlock, 3 * kBlock));
  const std::string seenPath = dir_.WriteFile("seen.iso", seen);
  const dwtesting::CommandResult vfy = dwtesting::RunCommand({"isovfy", seenPath});
  const std::string firstRoot = [&] {
    char hex[16];
    std::snprintf(hex, sizeof hex, " %x ", Le32(first, 16 * kBlock + 156 + 2));
    return std::string(hex);
  }();
  std::istringstream lines(vfy.out);
  int complaints = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("*****") == std::string::npos) continue;
    ++complaints;
    const bool staleParent = line.find("*..") != std::string::npos &&
                             line.find("Directory has null extent") != std::string::npos &&
                             line.find(firstRoot) != std::string::npos;
    EXPECT_TRUE(staleParent) << line;
  }
  EXPECT_LE(complaints, 2 * static_cast<int>(primaryBefore.size())) << vfy.out;
  EXPECT_EQ(vfy.out.find("Path table"), std::string::npos) << vfy.out;
}

INSTANTIATE_TEST_SUITE_P(Makers, ContinuedSession,
                         ::testing::Combine(::testing::ValuesIn(kMakers), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_ThroughIndexFile" : "_Directly");
                         });

}  // namespace
}  // namespace copytest
