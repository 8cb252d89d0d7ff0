// Disc commands on emulated media: recording with a quick test, the disc information, copying
// back and comparing, loading the session and recording a second one, closing, audio tracks,
// and the refusals (no medium, not appendable, a pressed disc).
#include <filesystem>
#include <memory>
#include <string>

#include "cli_fixture.h"
#include "dwemu/device.h"
#include "dwemu/media.h"

namespace dwcli_test {
namespace {

// Runs dwcli against an emulated recorder and judges it by exit code, message text and the files
// it writes. State passes from one command to the next on disk, through the layout files, the
// sources and the recorder's folder, so the order of commands within a test matters. Tests on
// DiscTest begin with a blank disc and a Joliet layout of a source tree, while those on CliTest
// make what they need themselves. Steps that later ones build on are mostly ASSERTs, which end the
// test, and the other checks are EXPECTs.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class DiscTest : public CliTest {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on d.cdx holding
  // src. The tree has to exist before add names it.
  void SetUp() override {
    MakeRecorder();
    MakeSources("src");
    ASSERT_EQ(Cli({"new", "d.cdx", "--naming", "joliet"}).exitCode, 0);
    ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
  }
};

TEST_F(DiscTest, RecordReadCopyAndExtendWithASecondSession) {
  // --then-write needs a test to follow: without --test the same option is a usage error, as
  // OptionsTheDialogDisablesAreUsageErrors checks. Progress messages are expected on standard
  // error and the final result on standard output.
  auto burn = Drive({"burn", "d.cdx", "--test", "quick", "--then-write"});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  EXPECT_TRUE(Has(burn.err, "Quick Test completed successfully. Reset Medium, please wait ..."))
      << Describe(burn);
  EXPECT_TRUE(Has(burn.out, "Completed Successfully")) << Describe(burn);

  auto info = Drive({"info"});
  ASSERT_EQ(info.exitCode, 0) << Describe(info);
  EXPECT_TRUE(Has(info.out, "Type: CD-ROM")) << info.out;
  EXPECT_TRUE(Has(info.out, "Total Number of Track(s): 1")) << info.out;
  // The burn gave no --close option, and the disc must still be appendable here or the second
  // session below could not be recorded.
  EXPECT_TRUE(Has(info.out, "Additional Write? Yes")) << info.out;

  // The copy of the data track, read by an outside reader, holds the source files.
  auto copy = Drive({"copy", "1", "-o", P("back.iso")});
  ASSERT_EQ(copy.exitCode, 0) << Describe(copy);
  const std::string back = dwtesting::ReadFile(P("back.iso"));
  EXPECT_EQ(back.size() % 2048, 0u);
  // Without osirrox only this comparison is dropped and the test goes on, because the steps below
  // do not depend on the extracted files.
  if (dwtesting::HaveTool("osirrox")) {
    auto extract =
        dwtesting::RunCommand({"osirrox", "-indev", P("back.iso"), "-extract", "/", P("out")});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    for (const char* file : {"src/readme.txt", "src/Documents and Settings/Zürich Übersicht.txt",
                             "src/Documents and Settings/level2/level3/deep.bin"}) {
      // Comparing inside EXPECT_TRUE makes a mismatch report the file's name instead of printing
      // both contents, one of which is binary.
      EXPECT_TRUE(dwtesting::ReadFile(P(std::string("out/") + file)) ==
                  dwtesting::ReadFile(P(file)))
          << file;
    }
  }
  auto raw = Drive({"copy", "1", "-o", P("back.bin")});
  ASSERT_EQ(raw.exitCode, 0) << Describe(raw);
  // Only the output name differs between the two copies, so the extension selects the form:
  // 2352-byte raw sectors for .bin, 2048 bytes of user data for .iso. Both must hold the same
  // number of blocks; 1000 blocks would be 2352000 and 2048000 bytes, and each division gives
  // 1000.
  EXPECT_EQ(dwtesting::ReadFile(P("back.bin")).size() / 2352, back.size() / 2048);

  auto load = Drive({"load-session", "next.cdx"});
  ASSERT_EQ(load.exitCode, 0) << Describe(load);
  // The new layout must show the recorded tree as coming from the disc, before anything is added
  // to it for the second session.
  EXPECT_TRUE(Has(Cli({"ls", "next.cdx", "/src"}).out, "(last session)"));
  dir_.WriteFile("more/added.txt", "a second session\n");
  ASSERT_EQ(Cli({"add", "next.cdx", P("more")}).exitCode, 0);
  auto second = Drive({"--yes", "burn", "next.cdx"});
  ASSERT_EQ(second.exitCode, 0) << Describe(second);
  auto info2 = Drive({"info"});
  EXPECT_TRUE(Has(info2.out, "Multi Session CD")) << info2.out;
  EXPECT_TRUE(Has(info2.out, "Total Number of Session(s): 2")) << info2.out;

  // Both sessions through an outside reader, on the exported user-data image.
  ASSERT_EQ(Cli({"virtual", "export", DrivePath(), "--user-data", P("all.img")}).exitCode, 0);
  // The skip comes last because it leaves the test function; failures recorded by the checks above
  // still count.
  if (!dwtesting::HaveTool("xorriso")) GTEST_SKIP() << "xorriso not installed";
  auto first =
      dwtesting::RunCommand({"xorriso", "-indev", P("all.img"), "-find", "/", "-type", "f"});
  EXPECT_TRUE(Has(first.out, "readme.txt")) << first.out << first.err;
  // No session is named to xorriso, and the tree expected is the first session's. added.txt was
  // recorded only in the second, so finding it here would mean that the first session's tree had
  // changed.
  EXPECT_FALSE(Has(first.out, "added.txt")) << first.out;
}

// Source verification prints one line per missing source and fails; the image and the
// recording are then refused as well.
TEST_F(DiscTest, VerifyNamesEachMissingSource) {
  // The unchanged sources must pass first, so that the failure below can be put down to the one
  // removed file.
  auto good = Cli({"verify", "d.cdx"});
  EXPECT_EQ(good.exitCode, 0) << Describe(good);
  EXPECT_TRUE(Has(good.out, "Verification completed successfully!")) << Describe(good);
  std::filesystem::remove(P("src/readme.txt"));
  auto bad = Cli({"verify", "d.cdx"});
  EXPECT_EQ(bad.exitCode, 1) << Describe(bad);
  EXPECT_TRUE(Has(bad.out, "[File not found]" + P("src/readme.txt"))) << Describe(bad);
  // The number of bad sources appears twice, as the count and as the code in brackets; the process
  // itself still exits with 1.
  EXPECT_TRUE(Has(bad.err, "1 source(s) missing or unreadable (code 1)")) << Describe(bad);
  EXPECT_EQ(Cli({"mkiso", "d.cdx", "--blank", "-o", P("x.iso")}).exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(P("x.iso")));
  EXPECT_EQ(Drive({"burn", "d.cdx"}).exitCode, 1);
}

// A recording from a temporary image leaves no image behind; the ejected disc's tray is closed
// again by the next command that reads the disc; a data track is not played.
TEST_F(DiscTest, TemporaryImageRecordingAndTheTray) {
  auto burn = Drive({"burn", "d.cdx", "--temp-image"});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  // This message shows that an image really was written; without it, the check below that none is
  // left would also pass if the option did nothing.
  EXPECT_TRUE(Has(burn.err, "Writing .ISO file ...")) << Describe(burn);
  EXPECT_TRUE(Has(burn.out, "Completed Successfully")) << Describe(burn);
  EXPECT_FALSE(std::filesystem::exists(P("_TEMP$$$.ISO")));

  ASSERT_EQ(Drive({"virtual", "eject"}).exitCode, 0);
  EXPECT_TRUE(Has(Drive({"virtual", "status"}).out, "tray: open"));
  auto info = Drive({"info"});
  EXPECT_EQ(info.exitCode, 0) << Describe(info);
  EXPECT_TRUE(Has(info.out, "Total Number of Track(s): 1")) << info.out;
  // The status query above reported an open tray without closing it, so the closing seen here is
  // the work of info.
  EXPECT_TRUE(Has(Drive({"virtual", "status"}).out, "tray: closed"));
  // The tray is opened again because info has just closed it, and load must have something to do.
  ASSERT_EQ(Drive({"virtual", "eject"}).exitCode, 0);
  ASSERT_EQ(Drive({"virtual", "load"}).exitCode, 0);
  EXPECT_TRUE(Has(Drive({"virtual", "status"}).out, "tray: closed"));

  auto play = Drive({"play", "1"});
  EXPECT_EQ(play.exitCode, 1) << Describe(play);
  EXPECT_TRUE(Has(play.err, "track 1 is not an audio track")) << Describe(play);
  // The disc holds a single track, so track 2 does not exist.
  EXPECT_EQ(Drive({"play", "2"}).exitCode, 1);
}

// With too little room for the temporary image in the working directory, the recording says so
// and builds the image on the fly; the disc still holds the sources.
TEST_F(DiscTest, FullWorkingDriveRecordsOnTheFly) {
  // Drive takes no environment, so --virtual is spelled out here. The variable makes the program
  // see too little free space, whatever the real disk has.
  auto burn =
      Cli({"--virtual", DrivePath(), "burn", "d.cdx", "--temp-image"}, {"DWRIGHT_FREE_SPACE=1000"});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  // Both streams are searched together, so the test does not fix which of them carries the notice.
  EXPECT_TRUE(
      Has(burn.out + burn.err, "Drive (" + dir_.path() +
                                   ") of default working directory doesn't have enough disk space. "
                                   "Will do writing without using temporary .ISO file."))
      << Describe(burn);
  EXPECT_TRUE(Has(burn.out, "Completed Successfully")) << Describe(burn);
  EXPECT_FALSE(std::filesystem::exists(P("_TEMP$$$.ISO")));

  auto copy = Drive({"copy", "1", "-o", P("back.iso")});
  ASSERT_EQ(copy.exitCode, 0) << Describe(copy);
  if (!dwtesting::HaveTool("osirrox")) GTEST_SKIP() << "osirrox not installed";
  auto extract =
      dwtesting::RunCommand({"osirrox", "-indev", P("back.iso"), "-extract", "/", P("out")});
  ASSERT_EQ(extract.exitCode, 0) << extract.err;
  for (const char* file : {"src/readme.txt", "src/Documents and Settings/level2/level3/deep.bin"}) {
    EXPECT_TRUE(dwtesting::ReadFile(P(std::string("out/") + file)) == dwtesting::ReadFile(P(file)))
        << file;
  }
}

TEST_F(DiscTest, ClosedDiscIsNotWritable) {
  // Closing the whole disc, not just the session, is what makes both the later burn and the later
  // close fail.
  ASSERT_EQ(Drive({"burn", "d.cdx", "--close", "disc"}).exitCode, 0);
  auto again = Drive({"burn", "d.cdx"});
  EXPECT_EQ(again.exitCode, 1) << Describe(again);
  EXPECT_TRUE(Has(again.err, "Disc inserted is not writable (code 109)")) << Describe(again);
  auto close = Drive({"close"});
  EXPECT_EQ(close.exitCode, 1) << Describe(close);
  EXPECT_TRUE(Has(close.err, "Disc inserted is not writable")) << Describe(close);
}

TEST_F(DiscTest, OptionsTheDialogDisablesAreUsageErrors) {
  // Exit status 2 marks a wrong combination of options, as against 1 for an operation that failed.
  // The value open for --close is not wrong in itself: the audio test below uses it together with
  // --tao.
  EXPECT_EQ(Drive({"burn", "d.cdx", "--dao"}).exitCode, 2);
  EXPECT_EQ(Drive({"burn", "d.cdx", "--close", "open"}).exitCode, 2);
  EXPECT_EQ(Drive({"burn", "d.cdx", "--then-write"}).exitCode, 2);
}

TEST_F(DiscTest, NoMediumInTheDrive) {
  {
    // The medium is taken out in the test's own process through the emulator library. The inner
    // block ends the handle's scope before dwcli opens the same drive folder.
    dwemu::DeviceSpec spec;
    spec.mediumDir = DrivePath();
    auto device = dwemu::OpenDevice(spec);
    ASSERT_TRUE(dwemu::RemoveMedium(*device));
  }
  auto info = Drive({"info"});
  EXPECT_EQ(info.exitCode, 1) << Describe(info);
  EXPECT_TRUE(Has(info.err, "No CD inserted (code 102)")) << Describe(info);
  auto burn = Drive({"burn", "d.cdx"});
  EXPECT_EQ(burn.exitCode, 1) << Describe(burn);
}

// A pressed disc has no track information: the disc is described as far as the drive tells it,
// and it is not recorded on.
TEST_F(DiscTest, PressedDiscIsNotRecorded) {
  ASSERT_EQ(Cli({"mkiso", "d.cdx", "-o", P("p.iso"), "--blank"}).exitCode, 0);
  // Pressing puts a finished disc in place of the blank one from SetUp, using the image just made,
  // so both steps must succeed before the refusal means anything.
  ASSERT_EQ(Cli({"virtual", "press", DrivePath(), "--iso", P("p.iso")}).exitCode, 0);
  auto info = Drive({"info"});
  EXPECT_TRUE(Has(info.out, "Type: CD-ROM")) << Describe(info);
  EXPECT_TRUE(Has(info.out, "Additional Write? No")) << Describe(info);
  auto burn = Drive({"burn", "d.cdx"});
  EXPECT_EQ(burn.exitCode, 1) << Describe(burn);
  EXPECT_TRUE(Has(burn.err, "(code 10")) << Describe(burn);  // 102 or 109
}

// A pressed audio CD has no track information: its tracks come from the table of contents, and
// the last one, which ends at the disc's last block, is copied whole.
TEST_F(CliTest, PressedAudioDiscIsListedPlayedAndCopied) {
  MakeRecorder();
  MakeWav("one.wav", 400);
  MakeWav("two.wav", 300);
  ASSERT_EQ(
      Cli({"virtual", "press", DrivePath(), "--wav", P("one.wav"), "--wav", P("two.wav")}).exitCode,
      0);
  auto info = Drive({"info"});
  ASSERT_EQ(info.exitCode, 0) << Describe(info);
  EXPECT_TRUE(Has(info.out, "Type: CD-Digital Audio")) << info.out;
  EXPECT_TRUE(Has(info.out, "Total Number of Track(s): 2")) << info.out;
  // The two tracks have different lengths, so 300 can only be the second one's: a length that ran
  // past the disc's end or took in the first track's 400 blocks would not match.
  EXPECT_TRUE(Has(info.out, "Length: 300 Blocks")) << info.out;
  EXPECT_EQ(Drive({"play", "2"}).exitCode, 0);
  EXPECT_EQ(Drive({"stop"}).exitCode, 0);
  auto copy = Drive({"copy", "2", "-o", P("two-back.wav")});
  ASSERT_EQ(copy.exitCode, 0) << Describe(copy);
  const std::string original = dwtesting::ReadFile(P("two.wav"));
  const std::string back = dwtesting::ReadFile(P("two-back.wav"));
  ASSERT_EQ(back.size(), original.size());
  // The first 44 bytes, the size of a plain PCM WAV header, are left out so that only samples are
  // compared; for 300 blocks that is 300 * 2352 = 705600 bytes. The size check above must come
  // first, since substr throws when the start lies beyond the end.
  EXPECT_TRUE(back.substr(44) == original.substr(44));
}

TEST_F(CliTest, AudioDiscRecordedTrackAtOnceClosedLaterAndCopiedToWav) {
  MakeRecorder();
  MakeWav("one.wav", 400);
  ASSERT_EQ(Cli({"new", "a.cdx", "--mode", "audio"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "a.cdx", P("one.wav")}).exitCode, 0);
  // The session is left open on purpose: info, copy and play must work on it in that state, and
  // the close at the end needs something to close.
  auto burn = Drive({"burn", "a.cdx", "--tao", "--close", "open"});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  auto info = Drive({"info"});
  EXPECT_TRUE(Has(info.out, "Mode: Audio")) << info.out;
  auto copy = Drive({"copy", "1", "-o", P("one-back.wav")});
  ASSERT_EQ(copy.exitCode, 0) << Describe(copy);
  const std::string original = dwtesting::ReadFile(P("one.wav"));
  const std::string back = dwtesting::ReadFile(P("one-back.wav"));
  ASSERT_EQ(back.size(), original.size());
  EXPECT_TRUE(back.substr(44) == original.substr(44));
  auto play = Drive({"play", "1"});
  EXPECT_EQ(play.exitCode, 0) << Describe(play);
  EXPECT_TRUE(Has(play.out, "playing track 1")) << Describe(play);
  EXPECT_EQ(Drive({"stop"}).exitCode, 0);
  auto close = Drive({"close"});
  EXPECT_EQ(close.exitCode, 0) << Describe(close);
  EXPECT_TRUE(Has(close.out, "Completed Successfully")) << Describe(close);
}

TEST_F(CliTest, DrivesListsTheRecorderInTheSelectLineFormat) {
  MakeRecorder();
  auto drives = Drive({"drives"});
  ASSERT_EQ(drives.exitCode, 0) << Describe(drives);
  // The whole output is compared, newline included, so any extra line on standard output fails the
  // test.
  EXPECT_EQ(drives.out, "Kestrova KXR7100 : Host 0, Target 4, LUN 0\n");
  auto about = Drive({"drives", "--about"});
  EXPECT_TRUE(Has(about.out, "SCSI Configuration: Host 0, Target 4, LUN 0")) << about.out;
  // The address is host, target and LUN; the recorder answers at target 4, so target 5 finds no
  // drive.
  auto missing = Drive({"--drive", "0:5:0", "info"});
  EXPECT_EQ(missing.exitCode, 1) << Describe(missing);
}

}  // namespace
}  // namespace dwcli_test
