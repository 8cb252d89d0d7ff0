// The one disc report and the one way of adding sources, seen through dwcli: the states the
// report used to get wrong, the copy flag judged by cdrdao, and the folder walk's order, loops
// and special files.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "cli_fixture.h"

namespace dwcli_test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ReportTest : public CliTest {
 protected:
  void SetUp() override { MakeRecorder(); }
  void DataLayout() {
    dir_.WriteFile("src/file.txt", "data\n");
    ASSERT_EQ(Cli({"new", "d.cdx"}).exitCode, 0);
    ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
  }
  std::string Info() {
    auto info = Drive({"info"});
    EXPECT_EQ(info.exitCode, 0) << Describe(info);
    return info.out;
  }
};

TEST_F(ReportTest, AClosedSessionIsClosedAndTheRoomAfterItIsNoSession) {
  DataLayout();
  auto burn = Drive({"burn", "d.cdx", "--close", "session"});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  const std::string info = Info();
  EXPECT_TRUE(Has(info, "Additional Write? Yes\nLast Session Closed? Yes")) << info;
  EXPECT_TRUE(Has(info, "Single Session CD\nTotal Number of Session(s): 1")) << info;
  EXPECT_FALSE(Has(info, "Session 2")) << info;
}

TEST_F(ReportTest, AFinalisedDiscIsNotCalledA63MinuteDisc) {
  DataLayout();
  auto burn = Drive({"burn", "d.cdx", "--close", "disc"});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  const std::string info = Info();
  EXPECT_TRUE(Has(info, "Size: 74 min. (120 mm)")) << info;
  EXPECT_TRUE(Has(info, "Additional Write? No\nLast Session Closed? Yes")) << info;
}

TEST_F(ReportTest, APressedDiscsSessionHoldsItsTracksWhole) {
  const std::string a = MakeWav("a.wav", 700), b = MakeWav("b.wav", 800);
  ASSERT_EQ(Cli({"virtual", "press", DrivePath(), "--wav", a, "--wav", b}).exitCode, 0);
  const std::string info = Info();
  // Track 1 takes its pre-gap: 150 + 700, then 800.
  EXPECT_TRUE(Has(info, "  Length: 1650 Blocks\n  Number of Tracks: 2")) << info;
  EXPECT_TRUE(Has(info, "Used space: 1650 Blocks")) << info;
}

// The copy lines follow the track's control nibble, as cdrdao reads it from the disc.
class CopyFlagTest : public ReportTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CopyFlagTest, TheCopyLineAgreesWithCdrdao) {
  const bool permitted = GetParam();
  const std::string wav = MakeWav("t.wav", 700);
  ASSERT_EQ(Cli({"new", "a.cdx", "--mode", "audio"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "a.cdx", wav}).exitCode, 0);
  std::vector<std::string> burn = {"burn", "a.cdx", "--tao", "--close", "disc"};
  if (permitted) burn.push_back("--copy-permitted");
  auto burned = Drive(burn);
  ASSERT_EQ(burned.exitCode, 0) << Describe(burned);
  const std::string info = Info();
  EXPECT_TRUE(Has(info, permitted ? "Digital copy permitted" : "Digital copy prohibited")) << info;
  if (!dwtesting::HaveTool("cdrdao")) GTEST_SKIP() << "cdrdao not installed";
  ASSERT_EQ(Cli({"virtual", "export", DrivePath(), "--toc", P("d.toc")}).exitCode, 0);
  auto toc = dwtesting::RunCommand({"cdrdao", "show-toc", P("d.toc")});
  ASSERT_EQ(toc.exitCode, 0) << toc.err;
  EXPECT_EQ(Has(toc.out, "COPY NOT PERMITTED"), !permitted) << toc.out;
}

INSTANTIATE_TEST_SUITE_P(Flags, CopyFlagTest, ::testing::Bool());

class DropTest : public CliTest {};

TEST_F(DropTest, AFullMediumKeepsTheFirstFileInTheOneOrder) {
  dir_.WriteFile("src/B.dat", std::string(300 * 2048, 'b'));
  dir_.WriteFile("src/a.dat", std::string(300 * 2048, 'a'));
  ASSERT_EQ(Cli({"new", "d.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"target-size", "d.cdx", "--blocks", "800"}).exitCode, 0);
  auto add = Cli({"--yes", "add", "d.cdx", P("src")});
  EXPECT_NE(add.exitCode, 0) << Describe(add);
  const std::string list = Cli({"ls", "d.cdx", "\\src"}).out;
  EXPECT_TRUE(Has(list, "a.dat")) << list;
  EXPECT_FALSE(Has(list, "B.dat")) << list;
}

TEST_F(DropTest, LoopsAndSpecialFilesAreSkippedAndNamed) {
  dir_.WriteFile("src/sub/file.txt", "x");
  std::filesystem::create_directory_symlink("..", P("src/sub/up"));
  ASSERT_EQ(::mkfifo(P("src/pipe").c_str(), 0600), 0);
  // Links are followed only without Rock Ridge (with it, "up" is kept as a link).
  ASSERT_EQ(Cli({"new", "d.cdx", "--rock-ridge=off"}).exitCode, 0);
  auto add = Cli({"add", "d.cdx", P("src"), P("src/pipe")});
  // Done, with entries left out.
  EXPECT_EQ(add.exitCode, 4) << Describe(add);
  EXPECT_TRUE(Has(add.err, "src/sub/up: skipped - a link to a folder that contains it")) << add.err;
  EXPECT_TRUE(Has(add.err, "src/pipe: skipped - not a regular file or folder")) << add.err;
  EXPECT_TRUE(Has(add.err, "skipped 3:")) << add.err;
  EXPECT_TRUE(Has(add.err, "1 files and 2 folders added")) << add.err;
  EXPECT_FALSE(Has(Cli({"ls", "d.cdx", "\\src\\sub"}).out, "up"));
  // --strict makes the first skip a failure, and the layout is not saved.
  const std::string before = dwtesting::ReadFile(P("d.cdx"));
  auto strict = Cli({"--strict", "add", "d.cdx", P("src/pipe")});
  EXPECT_EQ(strict.exitCode, 1) << Describe(strict);
  EXPECT_TRUE(Has(strict.err, "--strict")) << strict.err;
  EXPECT_EQ(dwtesting::ReadFile(P("d.cdx")), before);
}

}  // namespace
}  // namespace dwcli_test
