// Multisession: a disc's first session is loaded into a new layout, files are added, and the
// second session is recorded; outside readers opened at the second session see old and new
// files, and unchanged directories keep their extents.
#include "dwtesting/iso_order.h"
#include "dwtesting/run_command.h"
#include "recording_support.h"

namespace rectest {
namespace {

class Multisession : public RecordingTest {
 protected:
  std::string Add(const std::string& treePath, std::uint64_t size, std::uint32_t seed) {
    const std::string source = dir_.MakeFile("src/" + std::to_string(seed), size, seed);
    EXPECT_EQ(vfsAddFile(0, treePath.c_str(), source.c_str(), 1, 0, 0), 0) << treePath;
    return source;
  }
  std::uint32_t ExtentOf(const std::string& treePath) {
    _vfsfinddata_t data{};
    char name[256] = {};
    char source[256] = {};
    data.lpszName = name;
    data.lpszSource = source;
    EXPECT_EQ(vfsGet(0, treePath.c_str(), &data, sizeof name, sizeof source), 0) << treePath;
    return data.dwExtent;
  }
};

TEST_F(Multisession, SecondSessionKeepsTheFirstSessionsFilesReachable) {
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  zezSetNamingStd(NS_JOLIET);
  ResetAutoConvert();
  ASSERT_EQ(vfsMakeDir(0, "\\Old folder", nullptr, 0), 0);
  ASSERT_EQ(vfsMakeDir(0, "\\Untouched", nullptr, 0), 0);
  const std::string readme = Add("\\Readme first.txt", 5000, 1);
  const std::string kept = Add("\\Old folder\\Kept file.bin", 70000, 2);
  const std::string still = Add("\\Untouched\\Still here.txt", 3000, 3);
  SetCloseMode(1);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  Reload();

  // A new layout continues the disc: its naming standard comes from the disc.
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  zezSetNamingStd(NS_ISO9660);
  ASSERT_EQ(vfsLoadTrack(0, 1, nullptr), 0);
  EXPECT_EQ(zezGetNamingStd(), NS_JOLIET);
  const std::uint32_t untouchedBefore = ExtentOf("\\Untouched");
  const std::string added = Add("\\Old folder\\Added later.txt", 9000, 4);
  const std::string fresh = Add("\\New file.bin", 120000, 5);
  std::uint8_t address[4] = {};
  ASSERT_EQ(cdrGetFirstWritableAddr(0, 0, 1, address), 0u);
  const std::uint32_t second = vcdrConvertAddress(address);
  ui_->Clear();
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  EXPECT_TRUE(ui_->boxes().empty());  // the last session was loaded: no question
  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.sessions.size(), 2u);
  ASSERT_EQ(info.tracks.size(), 2u);
  EXPECT_EQ(static_cast<std::uint32_t>(info.tracks[1].start), second);

  const std::string image = Export();
  EXPECT_TRUE(SameBytes(Extract(image, second, "/Readme first.txt"), dwtesting::ReadFile(readme)));
  EXPECT_TRUE(
      SameBytes(Extract(image, second, "/Old folder/Kept file.bin"), dwtesting::ReadFile(kept)));
  EXPECT_TRUE(
      SameBytes(Extract(image, second, "/Untouched/Still here.txt"), dwtesting::ReadFile(still)));
  EXPECT_TRUE(
      SameBytes(Extract(image, second, "/Old folder/Added later.txt"), dwtesting::ReadFile(added)));
  EXPECT_TRUE(SameBytes(Extract(image, second, "/New file.bin"), dwtesting::ReadFile(fresh)));
  const dwtesting::CommandResult listing =
      dwtesting::RunCommand({"isoinfo", "-J", "-l", "-T", std::to_string(second), "-i", image});
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  for (const char* name : {"Readme first.txt", "Kept file.bin", "Added later.txt", "New file.bin"})
    EXPECT_NE(listing.out.find(name), std::string::npos) << name;

  // Loading the second session finds the unchanged folder where the first session put it.
  Reload();
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  ASSERT_EQ(vfsLoadTrack(0, 2, nullptr), 0);
  EXPECT_EQ(ExtentOf("\\Untouched"), untouchedBefore);
}

// The primary copy is sorted by ISO name and the Joliet copy by long name, so the records of a
// directory are in different orders; empty files share one extent. Loaded back, every entry
// keeps its own long name and ISO name, and a second session carries the names forward.
TEST_F(Multisession, EntriesOfOurOwnDiscKeepTheirNames) {
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  zezSetNamingStd(NS_JOLIET);
  ResetAutoConvert();
  const std::string empty = dir_.WriteFile("src/empty", "");
  for (const char* name : {"\\zz top.txt", "\\a b.txt", "\\c d.txt", "\\Zeta", "\\é.txt"})
    ASSERT_EQ(vfsAddFile(0, name, empty.c_str(), 1, 0, 0), 0) << name;
  Add("\\big file.bin", 5000, 7);
  SetCloseMode(1);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  Reload();
  for (const std::string& problem : dwtesting::IsoOrderProblems(Export())) ADD_FAILURE() << problem;

  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  ASSERT_EQ(vfsLoadTrack(0, 1, nullptr), 0);
  Add("\\later.txt", 100, 8);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  const std::string both = Export();
  // The second session lists the same pairs of names as the first.
  const auto names = [&](const char* flag, std::uint32_t session) {
    std::vector<std::string> args{"isoinfo", "-l", "-i", both};
    if (flag[0] != 0) args.insert(args.begin() + 1, flag);
    if (session != 0) {
      args.push_back("-T");
      args.push_back(std::to_string(session));
    }
    return dwtesting::RunCommand(args).out;
  };
  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 2u);
  const auto second = static_cast<std::uint32_t>(info.tracks[1].start);
  const std::string joliet = names("-J", second);
  const std::string primary = names("", second);
  for (const char* name : {"zz top.txt", "a b.txt", "c d.txt", "Zeta", "later.txt"})
    EXPECT_NE(joliet.find(std::string(" ") + name), std::string::npos) << name << "\n" << joliet;
  for (const char* id : {"ZZ_TOP.TXT;1", "A_B.TXT;1", "C_D.TXT;1", "ZETA.;1", "_.TXT;1"})
    EXPECT_NE(primary.find(std::string(" ") + id), std::string::npos) << id << "\n" << primary;
  for (const std::string& problem : dwtesting::IsoOrderProblems(both, 0)) ADD_FAILURE() << problem;
}

}  // namespace
}  // namespace rectest
