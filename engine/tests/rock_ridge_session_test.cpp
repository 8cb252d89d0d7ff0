// A session appended to a disc with Rock Ridge: loading the last session reads the POSIX
// attributes, times, full names and links of the old entries back, and the next session writes
// them again with Rock Ridge on; outside readers see both sessions.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <fstream>

#include "copy_support.h"

namespace copytest {
namespace {

constexpr std::time_t kMtime = 1714564800;  // 2024-05-01 12:00:00 UTC

class RockRidgeSession : public DiscTest {
 protected:
  std::string Source(const std::string& name, const std::string& text, mode_t mode) {
    const std::string path = dir_.WriteFile("src1/" + name, text);
    chmod(path.c_str(), mode);
    utimbuf times{kMtime, kMtime};
    utime(path.c_str(), &times);
    return path;
  }
};

// Straight from the load, or through the index file (which keeps the old entries' attributes
// beside its image).
class RockRidgeSessionKept : public RockRidgeSession, public ::testing::WithParamInterface<bool> {};

TEST_P(RockRidgeSessionKept, OldEntriesKeepTheirAttributesInTheNextSession) {
  const std::string longName = std::string(120, 'n') + ".txt";
  Source("run.sh", "#!/bin/sh\n", 0750);
  Source("Notes.txt", "notes\n", 0640);
  Source(longName, "long\n", 0604);
  ASSERT_EQ(symlink("run.sh", dir_.Path("src1/link").c_str()), 0);
  const std::string s1 = dir_.Path("s1.iso");
  Run({"genisoimage", "-quiet", "-R", "-J", "-joliet-long", "-o", s1, dir_.Path("src1")});
  Press({{dwemu::TrackMode::Mode1, IsoBlockCount(s1), IsoBlocks(s1)}});

  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  ASSERT_EQ(zezSetRockRidge(0), 0);
  ASSERT_EQ(vfsLoadTrack(0, 1, nullptr), 0);
  EXPECT_EQ(zezGetRockRidge(), 1);  // the disc has it: the next session keeps it
  const std::string added = dir_.WriteFile("src2/added.txt", "added\n");
  ASSERT_EQ(vfsAddFile(0, "\\added.txt", added.c_str(), 1, 0, 0), 0);
  if (GetParam()) {
    const std::string cdx = dir_.Path("next.cdx");
    ASSERT_EQ(zezSave(cdx.c_str()), 0);
    ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
    // Opened again, the image asks where it goes: No reads the disc's next address.
    ui_->Answer(IDNO);
  }
  std::uint8_t address[4] = {};
  ASSERT_EQ(cdrGetFirstWritableAddr(0, 0, 1, address), 0u);
  const std::uint32_t second = vcdrConvertAddress(address);
  const std::string s2 = dir_.Path("s2.iso");
  ASSERT_EQ(vfsWriteIso(0, s2.c_str(), nullptr, nullptr), 0);

  // Both sessions in one file, each at its address on the disc.
  const std::string disc = dir_.Path("disc.iso");
  {
    std::string bytes = dwtesting::ReadFile(s1);
    bytes.resize(std::size_t{second} * 2048, '\0');
    bytes += dwtesting::ReadFile(s2);
    std::ofstream(disc, std::ios::binary) << bytes;
  }
  const std::string out = dir_.Path("out");
  dwtesting::CommandResult x =
      dwtesting::RunCommand({"osirrox", "-load", "sbsector", std::to_string(second), "-indev", disc,
                             "-extract", "/", out});
  ASSERT_EQ(x.exitCode, 0) << x.err;
  const struct {
    std::string name;
    mode_t mode;
    std::string text;
  } expects[] = {
      {"run.sh", 0750, "#!/bin/sh\n"}, {"Notes.txt", 0640, "notes\n"}, {longName, 0604, "long\n"}};
  for (const auto& e : expects) {
    struct stat st {};
    ASSERT_EQ(stat((out + "/" + e.name).c_str(), &st), 0) << e.name;
    EXPECT_EQ(st.st_mode & 07777, e.mode) << e.name;
    EXPECT_EQ(st.st_mtime, kMtime) << e.name;
    EXPECT_EQ(dwtesting::ReadFile(out + "/" + e.name), e.text);
  }
  char target[64] = {};
  ASSERT_GT(readlink((out + "/link").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "run.sh");
  EXPECT_EQ(dwtesting::ReadFile(out + "/added.txt"), "added\n");
  const std::string owners =
      dwtesting::RunCommand({"xorriso", "-load", "sbsector", std::to_string(second), "-indev", disc,
                             "-find", "/Notes.txt", "-exec", "lsdl"})
          .out;
  EXPECT_NE(owners.find(" " + std::to_string(getuid()) + " "), std::string::npos) << owners;

  // The first session is still read as it was.
  const std::string first =
      dwtesting::RunCommand({"xorriso", "-indev", disc, "-find", "/", "-exec", "lsdl"}).out;
  EXPECT_NE(first.find("run.sh"), std::string::npos) << first;
  EXPECT_EQ(first.find("added.txt"), std::string::npos) << first;
}

INSTANTIATE_TEST_SUITE_P(Load, RockRidgeSessionKept, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "ThroughTheIndexFile" : "Directly");
});

// A deep tree of a disc with relocated folders is loaded in its places, and the next session
// (which relocates them in its own way) gives it back whole.
TEST_F(RockRidgeSession, RelocatedFoldersAreLoadedWhereTheyBelong) {
  std::string deep = "src1";
  for (int level = 1; level <= 10; ++level) deep += "/d" + std::to_string(level);
  dir_.WriteFile(deep + "/f.txt", "deep\n");
  const std::string s1 = dir_.Path("s1.iso");
  Run({"genisoimage", "-quiet", "-R", "-o", s1, dir_.Path("src1")});
  Press({{dwemu::TrackMode::Mode1, IsoBlockCount(s1), IsoBlocks(s1)}});

  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  ASSERT_EQ(vfsLoadTrack(0, 1, nullptr), 0);
  // The disc's relocation folder is gone: its folders are where their placeholders were.
  _vfsfinddata_t data{};
  char name[256] = {}, source[256] = {};
  data.lpszName = name;
  data.lpszSource = source;
  EXPECT_NE(vfsGet(0, "\\rr_moved", &data, sizeof name, sizeof source), 0);
  const std::string treePath = "\\d1\\d2\\d3\\d4\\d5\\d6\\d7\\d8\\d9\\d10\\f.txt";
  ASSERT_EQ(vfsGet(0, treePath.c_str(), &data, sizeof name, sizeof source), 0);
  const std::string added = dir_.WriteFile("src2/added.txt", "added\n");
  ASSERT_EQ(vfsAddFile(0, "\\d1\\added.txt", added.c_str(), 1, 0, 0), 0);
  std::uint8_t address[4] = {};
  ASSERT_EQ(cdrGetFirstWritableAddr(0, 0, 1, address), 0u);
  const std::uint32_t second = vcdrConvertAddress(address);
  const std::string s2 = dir_.Path("s2.iso");
  ASSERT_EQ(vfsWriteIso(0, s2.c_str(), nullptr, nullptr), 0);
  const std::string disc = dir_.Path("disc.iso");
  {
    std::string bytes = dwtesting::ReadFile(s1);
    bytes.resize(std::size_t{second} * 2048, '\0');
    bytes += dwtesting::ReadFile(s2);
    std::ofstream(disc, std::ios::binary) << bytes;
  }
  const std::string out = dir_.Path("out");
  dwtesting::CommandResult x =
      dwtesting::RunCommand({"osirrox", "-load", "sbsector", std::to_string(second), "-indev", disc,
                             "-extract", "/", out});
  ASSERT_EQ(x.exitCode, 0) << x.err;
  EXPECT_EQ(dwtesting::ReadFile(out + "/" + deep.substr(5) + "/f.txt"), "deep\n");
  EXPECT_EQ(dwtesting::ReadFile(out + "/d1/added.txt"), "added\n");
}

}  // namespace
}  // namespace copytest
