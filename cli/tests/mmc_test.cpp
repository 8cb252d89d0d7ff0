// dwcli on the emulated MMC writer (`virtual create --model mmc`): data sessions track-at-once
// with a second session, disc-at-once audio and a mixed disc, a test recording, closing, and
// blanking a CD-RW; each result read back through dwcli and, where installed, xorriso.
#include <cstdlib>
#include <string>

#include "cli_fixture.h"

namespace dwcli_test {
namespace {

// The tests create an emulated writer, burn layouts to it and judge the result by what the drive
// reports and by data read back from the disc. The MmcWriter fixture supplies the steps they
// share: Create puts in a fresh disc, DataLayout prepares an index file to burn, and SessionStart
// finds a session's address in the output of info. The disc keeps its state between commands, so
// each burn, close or blank sets the conditions for the next. The last test runs the demo script
// against the same model.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class MmcWriter : public CliTest {
 protected:
  // --force replaces a drive that is already in the folder, so a test can call this again to go on
  // with a new blank disc.
  void Create(const std::string& medium = "cd-r") {
    auto made =
        Cli({"virtual", "create", DrivePath(), "--model", "mmc", "--medium", medium, "--force"});
    // A failed ASSERT returns only from this helper, so the test that called it carries on. The
    // same holds for DataLayout.
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
  }
  void DataLayout(const std::string& name, const std::string& sources) {
    ASSERT_EQ(Cli({"new", name, "--naming", "joliet"}).exitCode, 0);
    ASSERT_EQ(Cli({"add", name, P(sources)}).exitCode, 0);
  }
  // The start of a session as dwcli info gives it.
  long SessionStart(int session) {
    const std::string info = Drive({"info"}).out;
    // The line break after the number keeps a search for session 1 from stopping at session 10.
    const auto block = info.find("Session " + std::to_string(session) + "\n");
    const auto at = info.find("Start Address: ", block);
    // 15 is the length of "Start Address: ", and std::stol reads the digits after it up to the
    // first other character. The result is -1 when the session or its address isn't found, so
    // callers must check it before use.
    return block == std::string::npos || at == std::string::npos ? -1
                                                                 : std::stol(info.substr(at + 15));
  }
};

TEST_F(MmcWriter, ListedByItsOwnName) {
  Create();
  auto drives = Drive({"drives"});
  ASSERT_EQ(drives.exitCode, 0) << Describe(drives);
  // The whole output is compared, line break included, so a second drive in the list would fail
  // the test.
  EXPECT_EQ(drives.out, "DWRIGHT DW-R4852 CD-RW (0:4:0) : Host 0, Target 4, LUN 0\n");
  // The three numbers are host, target and LUN, as in the listing above.
  auto chosen = Drive({"--drive", "0:4:0", "drives", "--about"});
  EXPECT_TRUE(Has(chosen.out, "Product ID: DW-R4852 CD-RW")) << Describe(chosen);
}

TEST_F(MmcWriter, TwoDataSessionsTrackAtOnce) {
  Create();
  MakeSources("src");
  DataLayout("d.cdx", "src");
  auto burn = Drive({"burn", "d.cdx"});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  auto copy = Drive({"copy", "1", "-o", P("back.iso")});
  ASSERT_EQ(copy.exitCode, 0) << Describe(copy);

  // The new layout starts with the contents of the session on the disc, so the second session's
  // directory lists the old files as well as the new one.
  ASSERT_EQ(Drive({"load-session", "next.cdx"}).exitCode, 0);
  dir_.WriteFile("more/added.txt", "a second session\n");
  ASSERT_EQ(Cli({"add", "next.cdx", P("more")}).exitCode, 0);
  auto second = Drive({"--yes", "burn", "next.cdx"});
  ASSERT_EQ(second.exitCode, 0) << Describe(second);
  auto info = Drive({"info"});
  EXPECT_TRUE(Has(info.out, "Total Number of Session(s): 2")) << info.out;
  EXPECT_TRUE(Has(info.out, "Additional Write? Yes")) << info.out;
  const long start = SessionStart(2);
  ASSERT_GT(start, 0) << info.out;

  ASSERT_EQ(Cli({"virtual", "export", DrivePath(), "--user-data", P("all.img")}).exitCode, 0);
  // The skip comes after the checks that need only dwcli, so those run on a machine without
  // xorriso too.
  if (!dwtesting::HaveTool("xorriso")) GTEST_SKIP() << "xorriso not installed";
  // The exported image holds both sessions, and sbsector tells xorriso to read the directory tree
  // that begins at the second one. Extraction to disk has to be enabled with -osirrox.
  auto extract =
      dwtesting::RunCommand({"xorriso", "-indev", P("all.img"), "-load", "sbsector",
                             std::to_string(start), "-osirrox", "on", "-extract", "/", P("out")});
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  // The first two files were written in session 1 and are reached here through the tree of session
  // 2, which shows that the old data is still linked.
  for (const char* file :
       {"src/readme.txt", "src/Documents and Settings/Zürich Übersicht.txt", "more/added.txt"}) {
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole contents of both files.
    EXPECT_TRUE(dwtesting::ReadFile(P(std::string("out/") + file)) == dwtesting::ReadFile(P(file)))
        << file;
  }
}

TEST_F(MmcWriter, AudioDiscAtOnceAndAMixedDisc) {
  Create();
  MakeWav("one.wav", 400);
  MakeWav("two.wav", 300);
  ASSERT_EQ(Cli({"new", "a.cdx", "--mode", "audio"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "a.cdx", P("one.wav"), P("two.wav")}).exitCode, 0);
  auto burn = Drive({"burn", "a.cdx"});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  auto info = Drive({"info"});
  EXPECT_TRUE(Has(info.out, "Type: CD-Digital Audio")) << info.out;
  EXPECT_TRUE(Has(info.out, "Last Session Closed? Yes")) << info.out;
  ASSERT_EQ(Drive({"copy", "2", "-o", P("two-back.wav")}).exitCode, 0);
  // The first 44 bytes are the WAV header, so only the samples are compared.
  EXPECT_TRUE(dwtesting::ReadFile(P("two-back.wav")).substr(44) ==
              dwtesting::ReadFile(P("two.wav")).substr(44));

  // A data image and an audio track on one disc.
  Create();
  MakeSources("src");
  DataLayout("d.cdx", "src");
  ASSERT_EQ(Cli({"mkiso", "d.cdx", "--blank", "-o", P("d.iso")}).exitCode, 0);
  ASSERT_EQ(Cli({"new", "m.cdx", "--mode", "mixed"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "m.cdx", P("d.iso"), P("one.wav")}).exitCode, 0);
  auto mixed = Drive({"burn", "m.cdx"});
  ASSERT_EQ(mixed.exitCode, 0) << Describe(mixed);
  EXPECT_TRUE(Has(Drive({"info"}).out, "Type: Mixed-Mode"));
  // The copy comes back longer than d.iso: 2 seconds * 75 blocks = 150 blocks of 2048 zero bytes,
  // or 307200 bytes more.
  ASSERT_EQ(Drive({"copy", "1", "-o", P("d-back.iso")}).exitCode, 0);
  // The data track ends in the two-second post-gap that a following audio track asks for.
  EXPECT_TRUE(dwtesting::ReadFile(P("d-back.iso")) ==
              dwtesting::ReadFile(P("d.iso")) + std::string(150 * 2048, '\0'));
  ASSERT_EQ(Drive({"copy", "2", "-o", P("one-back.wav")}).exitCode, 0);
  EXPECT_TRUE(dwtesting::ReadFile(P("one-back.wav")).substr(44) ==
              dwtesting::ReadFile(P("one.wav")).substr(44));
}

TEST_F(MmcWriter, TestRecordingLeavesTheDiscBlankAndCloseEndsIt) {
  Create();
  MakeSources("src");
  DataLayout("d.cdx", "src");
  auto test = Drive({"burn", "d.cdx", "--test", "full"});
  ASSERT_EQ(test.exitCode, 0) << Describe(test);
  EXPECT_TRUE(Has(Drive({"info"}).out, "Type: Blank Disc"));
  // With --then-write the disc is recorded after the test, so a track appears this time. That it
  // can be written also shows that the full test left the disc usable.
  auto quick = Drive({"burn", "d.cdx", "--test", "quick", "--then-write"});
  ASSERT_EQ(quick.exitCode, 0) << Describe(quick);
  EXPECT_TRUE(Has(Drive({"info"}).out, "Total Number of Track(s): 1"));
  auto close = Drive({"close", "--disc"});
  ASSERT_EQ(close.exitCode, 0) << Describe(close);
  EXPECT_TRUE(Has(Drive({"info"}).out, "Additional Write? No"));
  // Once the disc is closed, the same layout that was burned before is refused.
  EXPECT_EQ(Drive({"burn", "d.cdx"}).exitCode, 1);
}

TEST_F(MmcWriter, BlanksACdRwFastAndWhollyButNoCdR) {
  Create("cd-rw");
  MakeSources("src");
  DataLayout("d.cdx", "src");
  // Closing the disc rules out further sessions, so the burns after blanking succeed only if
  // blanking really makes it writable again.
  ASSERT_EQ(Drive({"burn", "d.cdx", "--close", "disc"}).exitCode, 0);
  EXPECT_TRUE(Has(Drive({"info"}).out, "Additional Write? No"));
  EXPECT_EQ(Drive({"blank"}).exitCode, 2);  // --fast or --all
  // Declining the question counts as a failure here, exit 1, and the recording must survive it.
  EXPECT_EQ(Drive({"--no", "blank", "--fast"}).exitCode, 1);
  EXPECT_FALSE(Has(Drive({"info"}).out, "Type: Blank Disc"));
  for (const char* how : {"--fast", "--all"}) {
    auto blank = Drive({"--yes", "blank", how});
    ASSERT_EQ(blank.exitCode, 0) << Describe(blank);
    EXPECT_TRUE(Has(Drive({"info"}).out, "Type: Blank Disc")) << how;
    // Besides proving that the disc can be recorded again, this burn gives the --all pass
    // something to erase.
    auto again = Drive({"burn", "d.cdx"});
    ASSERT_EQ(again.exitCode, 0) << Describe(again);
  }
  Create("cd-r");
  // The drive is able to blank, so it is the CD-R in it that is refused, with code 34. The model 1
  // drive below is refused for lacking the function, with code 247.
  auto refused = Drive({"--yes", "blank", "--fast"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Has(refused.err, "not a CD-RW. (code 34)")) << Describe(refused);
  // Model 1 blanks nothing.
  ASSERT_EQ(Cli({"virtual", "create", P("model1")}).exitCode, 0);
  auto model1 = Cli({"--virtual", P("model1"), "--yes", "blank", "--all"});
  EXPECT_TRUE(Has(model1.err, "cannot blank discs. (code 247)")) << Describe(model1);
}

// The whole demo once more, on the MMC writer.
TEST_F(CliTest, DemoRunsOnTheMmcWriter) {
  if (!dwtesting::HaveTool("xorriso")) GTEST_SKIP() << "xorriso not installed";
  const char* source = std::getenv("DWRIGHT_SOURCE_DIR");
  const char* binary = std::getenv("DWRIGHT_BINARY_DIR");
  // Both variables must be set by whoever runs the tests. Going on without them would build a
  // std::string from a null pointer, which is undefined.
  ASSERT_TRUE(source && binary);
  dwtesting::CommandOptions options;
  // DEMO_MODEL selects the writer for the script, and TMPDIR points temporary files at the test's
  // own folder.
  options.env = {"DEMO_MODEL=mmc", "DWRIGHT_CLOCK_SCALE=1000", "TMPDIR=" + dir_.path()};
  auto demo = dwtesting::RunCommand({std::string(source) + "/scripts/demo", binary}, options);
  EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
  EXPECT_TRUE(Has(demo.out, "Demo verdict: PASS")) << demo.out;
}

}  // namespace
}  // namespace dwcli_test
