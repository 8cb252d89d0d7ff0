// Messages that say what happened: where the system's own text alone misleads (it stays as it
// is), dwcli adds a line of its own. Each case runs the program on the situation itself.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace dwcli_test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class MessagesTest : public CliTest {
 protected:
  // A data layout of about 1500 blocks.
  void MakeDataLayout(const std::string& name) {
    dir_.MakeFile("src/big.bin", 3000000, 5);
    ASSERT_EQ(Cli({"new", name}).exitCode, 0);
    ASSERT_EQ(Cli({"add", name, P("src")}).exitCode, 0);
  }
  std::string Devices() {
    return "DWRIGHT_DEVICES=" + dir_.WriteFile("devices.conf",
                                               "real-devices = off\n[adapter]\n[device 4:0]\n"
                                               "medium = " +
                                                   DrivePath() + "\n");
  }
};

// burn into a pressed CD-ROM, into an empty drive, into a drive whose folder is damaged.
TEST_F(MessagesTest, BurnSaysWhyThereIsNoDiscToRecord) {
  MakeDataLayout("d.cdx");
  dir_.MakeFile("image.iso", 300 * 2048, 2);
  ASSERT_EQ(Cli({"virtual", "press", DrivePath(), "--iso", P("image.iso")}).exitCode, 0);
  auto pressed = Drive({"burn", "d.cdx"});
  EXPECT_EQ(pressed.exitCode, 1) << Describe(pressed);
  EXPECT_TRUE(Has(pressed.err,
                  "dwcli: No CD inserted (code 102)\n"
                  "dwcli: the disc in the drive is not a recordable CD-R"))
      << Describe(pressed);

  // An empty drive: "No CD inserted", and not "CD-R General Error" after it.
  dir_.WriteFile("drive/drive.txt", "medium=\ntray=closed\nprevent=0\n");
  auto empty = Drive({"burn", "d.cdx"});
  EXPECT_EQ(empty.exitCode, 1) << Describe(empty);
  EXPECT_TRUE(Has(empty.err, "dwcli: No CD inserted (code 102)\ndwcli: the drive holds no disc"))
      << Describe(empty);
  EXPECT_FALSE(Has(empty.err, "General Error")) << Describe(empty);

  // A damaged state file, reached through the devices file (--virtual refuses the folder
  // before anything opens it).
  dir_.WriteFile("drive/drive.txt", "garbage\n");
  for (const char* command : {"info", "burn"}) {
    std::vector<std::string> args = {command};
    if (std::string(command) == "burn") args.push_back("d.cdx");
    auto damaged = Cli(args, {Devices()});
    EXPECT_EQ(damaged.exitCode, 1) << Describe(damaged);
    EXPECT_TRUE(Has(damaged.err, "dwcli: No CD inserted (code 102)\ndwcli: " + DrivePath() +
                                     "/drive.txt: the drive's state file is damaged"))
        << Describe(damaged);
  }
}

// Another process holds the drive: said at once, not "Drive not ready" after 16 seconds.
TEST_F(MessagesTest, ADriveInUseIsSaidToBeInUse) {
  MakeRecorder();
  auto busy = Shell(
      "\"$DWCLI\" virtual run drive -- sh -c 'touch held; while [ -e held ]; do sleep 0.05; "
      "done' & "
      "while [ ! -e held ]; do sleep 0.02; done; "
      "\"$DWCLI\" --virtual drive info; status=$?; rm held; wait; exit $status");
  EXPECT_EQ(busy.exitCode, 1) << Describe(busy);
  EXPECT_TRUE(Has(busy.err,
                  "dwcli: Drive not ready (code 100)\n"
                  "dwcli: the drive is in use by another process"))
      << Describe(busy);
}

// A drive folder that cannot be written to seemed to be held by another process ("Drive not
// ready"). Root writes anywhere, so as root the program runs as nobody.
TEST_F(MessagesTest, AReadOnlyDriveFolderIsSaidToBeReadOnly) {
  MakeRecorder();
  const bool root = ::geteuid() == 0;
  if (root && !dwtesting::HaveTool("runuser")) GTEST_SKIP() << "runuser is needed as root";
  std::filesystem::create_directories(P("home"));
  std::filesystem::permissions(P("home"), std::filesystem::perms::all);
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all |
                                                std::filesystem::perms::group_exec |
                                                std::filesystem::perms::others_exec);
  const std::string as = root ? "runuser -u nobody -- " : "";
  const std::string env = "env HOME=" + P("home") + " XDG_CONFIG_HOME=" + P("home") +
                          " XDG_DATA_HOME=" + P("home") + " DWRIGHT_CONFIG_DIR=" + P("home") +
                          " DWRIGHT_SG=off DWRIGHT_CLOCK_SCALE=1000 ";
  auto run = Shell("chmod -R a-w drive; " + as + env + "\"$DWCLI\" --virtual " + DrivePath() +
                   " info; a=$?; " + as + env + Devices() + " \"$DWCLI\" info; b=$?; " +
                   "chmod -R u+w drive; exit $((a * 10 + b))");
  EXPECT_EQ(run.exitCode, 11) << Describe(run);
  const std::string readOnly = "dwcli: " + DrivePath() + ": the drive folder is read-only";
  // --virtual refuses the folder at once; through the devices file the system's text comes first.
  EXPECT_TRUE(Has(run.err, readOnly + "\n")) << Describe(run);
  EXPECT_TRUE(Has(run.err, "dwcli: Drive not ready (code 100)\n" + readOnly)) << Describe(run);
  EXPECT_FALSE(Has(run.err, "in use by another process")) << Describe(run);
}

// Layout commands: the system's text, then what it means for this layout.
TEST_F(MessagesTest, LayoutRefusalsSayWhatIsWrong) {
  dir_.WriteFile("folder/a.txt", "a");
  dir_.MakeFile("noise.wav", 900000, 3);
  ASSERT_EQ(Cli({"new", "m.cdx", "--mode", "mixed"}).exitCode, 0);
  ASSERT_EQ(Cli({"new", "a.cdx", "--mode", "audio"}).exitCode, 0);
  ASSERT_EQ(Cli({"new", "e.cdx"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    const char* systemText;
    const char* ownLine;
  } cases[] = {
      {{"add", "m.cdx", "folder"},
       "dwcli: folder: file or directory not found (code 2)",
       "dwcli: folder is a folder: this layout takes image and WAV files as tracks"},
      {{"add", "a.cdx", "noise.wav"},
       ".WAV file is not in 44.1Khz format.",
       "dwcli: noise.wav is not a WAV file (it has no RIFF WAVE header)"},
      {{"mkiso", "a.cdx", "-o", "a.iso"},
       "dwcli: Invalid parameter (code 1)",
       "dwcli: the layout has no data track of folders and files to write as an image"},
      {{"mkiso", "e.cdx", "-o", "e.iso"},
       "dwcli: Invalid parameter (code 1)",
       "dwcli: the data track is empty: add files and folders first"},
  };
  for (const Case& c : cases) {
    auto run = Cli(c.args);
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_TRUE(Has(run.err, c.systemText)) << Describe(run);
    EXPECT_TRUE(Has(run.err, c.ownLine)) << Describe(run);
  }
}

// "Space of CD-R medium is not enough" with the numbers: a target below the layout is set as
// asked but is no success, and a file that does not fit is named.
TEST_F(MessagesTest, NotEnoughSpaceGivesTheFileAndTheNumbers) {
  MakeDataLayout("d.cdx");
  auto target = Cli({"target-size", "d.cdx", "--blocks", "1000"});
  EXPECT_EQ(target.exitCode, 1) << Describe(target);
  EXPECT_TRUE(Has(target.err, "Space of CD-R medium is not enough")) << Describe(target);
  EXPECT_TRUE(Has(target.err,
                  "the layout needs 1493 blocks, the target CD-R holds 1000: 493 "
                  "too many"))
      << Describe(target);
  EXPECT_TRUE(Has(Cli({"ls", "d.cdx"}).err, "493 too many"));

  ASSERT_EQ(Cli({"new", "s.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"target-size", "s.cdx", "--blocks", "1000"}).exitCode, 0);
  auto add = Cli({"add", "s.cdx", P("src")});
  EXPECT_EQ(add.exitCode, 1) << Describe(add);
  EXPECT_TRUE(Has(add.err, "Space of CD-R medium is not enough")) << Describe(add);
  EXPECT_TRUE(Has(add.err, P("src/big.bin") + ": does not fit: it needs ")) << Describe(add);
}

}  // namespace
}  // namespace dwcli_test
