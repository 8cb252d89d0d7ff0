// vfsLoadTrack on the emulated recorder: discs whose sessions genisoimage and xorriso wrote,
// recorded as ISO tracks session after session, loaded from their last session so that every
// entry keeps its own name, data and extents; XA tracks; damaged and missing tracks; the
// Confirm Folder Replace case; a load stopped through the background pump.
#include "copy_support.h"

namespace copytest {
namespace {

struct Maker {
  const char* name;
  std::vector<std::string> command;  // the image maker and its leading arguments
};

const Maker kMakers[] = {
    // Rock Ridge names let a later session carry the long names of the earlier one forward.
    {"genisoimage", {"genisoimage", "-quiet", "-r"}},
    {"xorriso", {"xorriso", "-as", "mkisofs", "-quiet", "-r"}},
};

class SessionLoad : public DiscTest {
 protected:
  void SetUp() override {
    DiscTest::SetUp();
    // Names whose ISO order and Joliet order differ, a file in a folder, empty files.
    dir_.WriteFile("src1/apple.txt", "apple data");
    dir_.WriteFile("src1/Zebra.txt", "zebra zebra data");
    dir_.WriteFile("src1/Music/track one.txt", "first track notes");
    dir_.WriteFile("src1/docs/readme", "read me");
    dir_.WriteFile("src1/empty1", "");
    dir_.WriteFile("src1/Empty2", "");
    dir_.WriteFile("src2/a new file.txt", "new in session two");
  }

  // Makes the ISO images of two sessions with a maker and presses them as tracks 1 and 2.
  dwemu::MediumInfo PressTwoSessions(const Maker& maker, bool joliet = true) {
    std::vector<std::string> args = maker.command;
    if (joliet) args.push_back("-J");
    std::vector<std::string> first = args;
    first.insert(first.end(), {"-o", s1_, dir_.Path("src1")});
    Run(first);
    const std::uint32_t l1 = IsoBlockCount(s1_);
    // The second session starts where a track-at-once recorder puts it.
    const std::uint32_t next = TrackStart(
        PlanMedium({{dwemu::TrackMode::Mode1, l1}, {dwemu::TrackMode::Mode1, 300, nullptr, true}}),
        2);
    std::vector<std::string> second = args;
    second.insert(second.end(),
                  {"-C", "0," + std::to_string(next), "-M", s1_, "-o", s2_, dir_.Path("src2")});
    Run(second);
    return Press({{dwemu::TrackMode::Mode1, l1, IsoBlocks(s1_)},
                  {dwemu::TrackMode::Mode1, IsoBlockCount(s2_), IsoBlocks(s2_), true}});
  }

  // The data of an entry as the disc holds it at its extent.
  std::string DataAt(const dwemu::MediumInfo& info, std::uint32_t extent, std::uint32_t size) {
    const std::uint32_t second = TrackStart(info, 2);
    const std::string image = dwtesting::ReadFile(extent >= second ? s2_ : s1_);
    const std::size_t at = std::size_t{extent >= second ? extent - second : extent} * 2048;
    return at + size <= image.size() ? image.substr(at, size) : std::string("<outside the image>");
  }

  struct Entry {
    bool found = false;
    std::string name;
    _vfsfinddata_t data{};
  };
  Entry Get(const std::string& path) {
    Entry e;
    char name[256] = {};
    char source[256] = {};
    e.data.lpszName = name;
    e.data.lpszSource = source;
    e.found = vfsGet(0, path.c_str(), &e.data, sizeof name, sizeof source) == 0;
    e.name = name;
    return e;
  }
  void ExpectFile(const dwemu::MediumInfo& info, const std::string& path, const std::string& name,
                  const std::string& content) {
    const Entry e = Get(path);
    ASSERT_TRUE(e.found) << path;
    EXPECT_EQ(e.name, name);
    EXPECT_EQ(+e.data.dwSize, content.size()) << path;
    EXPECT_EQ(e.data.bLocal, 0) << path;
    if (!content.empty()) {
      EXPECT_EQ(DataAt(info, e.data.dwExtent, e.data.dwSize), content) << path;
    }
  }

  std::string s1_ = dir_.Path("s1.iso");
  std::string s2_ = dir_.Path("s2.iso");
  dwhost::MemoryEdit edit_;
};

class SessionLoadByMaker : public SessionLoad, public ::testing::WithParamInterface<Maker> {};

TEST_P(SessionLoadByMaker, EveryEntryKeepsItsNameAndData) {
  if (!dwtesting::HaveTool(GetParam().command[0]))
    GTEST_SKIP() << GetParam().command[0] << " is not installed";
  const dwemu::MediumInfo info = PressTwoSessions(GetParam());
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  zezSetNamingStd(NS_ISO9660);
  ASSERT_EQ(vfsLoadTrack(0, 2, &edit_), 0);
  EXPECT_EQ(zezGetNamingStd(), NS_JOLIET);
  ExpectFile(info, "\\apple.txt", "apple.txt", "apple data");
  ExpectFile(info, "\\Zebra.txt", "Zebra.txt", "zebra zebra data");
  ExpectFile(info, "\\Music\\track one.txt", "track one.txt", "first track notes");
  ExpectFile(info, "\\docs\\readme", "readme", "read me");
  ExpectFile(info, "\\a new file.txt", "a new file.txt", "new in session two");
  ExpectFile(info, "\\empty1", "empty1", "");
  ExpectFile(info, "\\Empty2", "Empty2", "");
  // Each directory has its own two copies: the Joliet one is not the primary one.
  const Entry music = Get("\\Music");
  ASSERT_TRUE(music.found);
  EXPECT_NE(music.data.bFlags & 0x02, 0);
  EXPECT_EQ(vfsChangeDir(0, "\\docs"), 0);
  EXPECT_EQ(edit_.GetWindowText().rfind("Loading directory ", 0), 0u);

  _zezSessionProp_t session{};
  ASSERT_EQ(zezGetSessionProp(0, &session), 0);
  std::uint8_t address[4] = {};
  ASSERT_EQ(cdrGetFirstWritableAddr(0, 0, 1, address), 0u);
  EXPECT_EQ(+session.dwStartAddr, vcdrConvertAddress(address));
  EXPECT_EQ(zezInBkground(), 0);
}

TEST_P(SessionLoadByMaker, PlainIsoSessionSetsIso9660Naming) {
  if (!dwtesting::HaveTool(GetParam().command[0]))
    GTEST_SKIP() << GetParam().command[0] << " is not installed";
  const dwemu::MediumInfo info = PressTwoSessions(GetParam(), false);
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  zezSetNamingStd(NS_JOLIET);
  ASSERT_EQ(vfsLoadTrack(0, 2, nullptr), 0);
  EXPECT_EQ(zezGetNamingStd(), NS_ISO9660);
  const Entry music = Get("\\MUSIC");
  EXPECT_TRUE(music.found);
}

INSTANTIATE_TEST_SUITE_P(Makers, SessionLoadByMaker, ::testing::ValuesIn(kMakers),
                         [](const auto& info) { return std::string(info.param.name); });

// A CD-ROM XA track read in 2056-byte blocks: the directory is read from the user data behind
// each block's subheader.
TEST_F(SessionLoad, Mode2Form1TrackIsReadBehindTheSubheaders) {
  Run({"genisoimage", "-quiet", "-r", "-J", "-o", s1_, dir_.Path("src1")});
  Press({{dwemu::TrackMode::Mode2Form1, IsoBlockCount(s1_), IsoBlocks(s1_, 8)}});
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  ASSERT_EQ(vfsLoadTrack(0, 1, nullptr), 0);
  EXPECT_TRUE(Get("\\Zebra.txt").found);
  EXPECT_TRUE(Get("\\Music\\track one.txt").found);
}

TEST_F(SessionLoad, FailuresGiveTheirCodes) {
  Press({{dwemu::TrackMode::Mode1, 300, nullptr}});
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  EXPECT_EQ(vfsLoadTrack(0, 1, nullptr), 103);  // no volume descriptor at block 16
  EXPECT_EQ(vfsLoadTrack(0, 9, nullptr), 199);  // no such track
  EXPECT_EQ(vfsLoadTrack(3, 1, nullptr), 1);    // no such layout track
  _zezSessionProp_t session{};
  ASSERT_EQ(zezGetSessionProp(0, &session), 0);
  EXPECT_EQ(+session.dwStartAddr, 0u);
}

// The user's own folder of the same name in the root: Yes in Confirm Folder Replace keeps it,
// and the medium's folder is neither added nor read.
TEST_F(SessionLoad, FolderOfTheSameNameIsAskedAbout) {
  const dwemu::MediumInfo info = PressTwoSessions(kMakers[0]);
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  ASSERT_EQ(vfsMakeDir(0, "\\Music", nullptr, 0), 0);
  ui_->Answer(202);
  ASSERT_EQ(vfsLoadTrack(0, 2, nullptr), 0);
  const auto dialogs = ui_->dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].dialog.kind, dwhost::EngineDialog::Kind::ConfirmFolderReplace);
  EXPECT_EQ(Get("\\Music").data.bLocal, 1);
  EXPECT_FALSE(Get("\\Music\\track one.txt").found);
  ExpectFile(info, "\\Zebra.txt", "Zebra.txt", "zebra zebra data");
}

TEST_F(SessionLoad, SwitchingBackgroundModeOffStopsTheLoad) {
  PressTwoSessions(kMakers[0]);
  ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
  ActionPump pump(1, [] { zezEnableBkground(0); });
  dwhost::InstallMessagePump(&pump);
  EXPECT_EQ(vfsLoadTrack(0, 2, nullptr), 201);
  _zezSessionProp_t session{};
  ASSERT_EQ(zezGetSessionProp(0, &session), 0);
  EXPECT_EQ(+session.dwStartAddr, 0u);
}

}  // namespace
}  // namespace copytest
