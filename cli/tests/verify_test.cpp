// Verify after writing and compare: `burn --verify` reads every track of the new session back
// and `compare` does the same later, on both emulated models, track-at-once and disc-at-once,
// data and audio (WAV and decoded) tracks. A block corrupted on its way to the disc (the
// emulator's corrupt fault), a byte changed on the medium afterwards and a source changed after
// the recording are each named by track and block, with exit status 1.
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "pty_session.h"

namespace dwcli_test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class VerifyTest : public CliTest {
 protected:
  void MakeDrive(bool mmc) {
    std::vector<std::string> args = {"virtual", "create", DrivePath()};
    if (mmc) args.insert(args.end(), {"--model", "mmc"});
    auto made = Cli(args);
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
  }

  // The environment naming the test's drive in a devices file, with emulator faults.
  std::string DevicesWith(const std::string& lines) {
    return "DWRIGHT_DEVICES=" +
           dir_.WriteFile("devices.conf", "real-devices = off\n[adapter]\n[device 4:0]\nmedium = " +
                                              DrivePath() + "\n" + lines);
  }

  // A data layout: one folder with a file of 600 blocks (its bytes never repeat a block).
  void DataLayout(const std::string& file, const std::string& mode = "cdrom") {
    dir_.MakeFile("src/data.bin", 600 * 2048, 5);
    dir_.WriteFile("src/note.txt", "a short note\n");
    ASSERT_EQ(Cli({"new", file, "--mode", mode}).exitCode, 0);
    auto added = Cli({"add", file, P("src")});
    ASSERT_EQ(added.exitCode, 0) << Describe(added);
  }

  // An audio layout: a CD-audio WAV of 400 blocks, a 22.05 kHz WAV that the decoder converts
  // (320 blocks of CD audio), and another CD-audio WAV of 320 blocks.
  void AudioLayout(const std::string& file) {
    ASSERT_EQ(Cli({"new", file, "--mode", "audio"}).exitCode, 0);
    MakeWav("one.wav", 400);
    MakeWav("half.wav", 160, 22050);
    MakeWav("three.wav", 320);
    auto added = Cli({"add", file, P("one.wav"), P("half.wav"), P("three.wav")});
    ASSERT_EQ(added.exitCode, 0) << Describe(added);
  }

  // The CD position of a file of the data track as `ls` shows it.
  std::uint32_t PositionOf(const std::string& layout, const std::string& folder,
                           const std::string& name) {
    auto listed = Cli({"ls", layout, folder});
    for (std::size_t at = listed.out.find(name); at != std::string::npos;) {
      const std::size_t line = listed.out.find('\n', at);
      const std::string row = listed.out.substr(at, line - at);
      const std::size_t blocks = row.rfind(" Blocks");
      const std::size_t number = row.rfind(' ', blocks - 1);
      return static_cast<std::uint32_t>(std::stoul(row.substr(number + 1, blocks - number - 1)));
    }
    ADD_FAILURE() << "no " << name << " in " << listed.out;
    return 0;
  }

  // Inverts one byte of a recorded track's data file on the medium.
  void FlipOnMedium(int track, std::uint64_t offset) {
    const std::string path = DrivePath() + "/disc/track0" + std::to_string(track) + ".dat";
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good()) << path;
    f.seekg(static_cast<std::streamoff>(offset));
    char byte = 0;
    f.get(byte);
    f.seekp(static_cast<std::streamoff>(offset));
    f.put(static_cast<char>(~byte));
  }
};

struct RecordingCase {
  const char* name;
  bool mmc;
  const char* layout;  // "data", "mixed" or "audio"
  std::vector<std::string> options;
  const char* verified;
};

TEST_F(VerifyTest, AGoodRecordingVerifiesAndComparesEqual) {
  const RecordingCase cases[] = {
      {"model 1, data, track-at-once", false, "data", {}, "Verified: 1 track, "},
      {"MMC, data, track-at-once", true, "data", {}, "Verified: 1 track, "},
      {"model 1, image and audio, disc-at-once", false, "mixed", {}, "Verified: 2 tracks, "},
      {"MMC, image and audio, track-at-once", true, "mixed", {"--tao"}, "Verified: 2 tracks, "},
      {"model 1, audio, disc-at-once", false, "audio", {}, "Verified: 3 tracks, 1040 blocks"},
      {"MMC, audio, disc-at-once", true, "audio", {}, "Verified: 3 tracks, 1040 blocks"},
      {"MMC, audio, track-at-once", true, "audio", {"--tao"}, "Verified: 3 tracks, 1040 blocks"},
      {"model 1, data, temporary image", false, "data", {"--temp-image"}, "Verified: 1 track, "},
  };
  for (const RecordingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DrivePath());
    const std::string layout = P("v.cdx");
    std::filesystem::remove(layout);
    MakeDrive(c.mmc);
    if (std::string(c.layout) == "audio") {
      AudioLayout(layout);
    } else if (std::string(c.layout) == "mixed") {
      // An image file track and an audio track.
      std::filesystem::remove(P("d.cdx"));
      std::filesystem::remove(P("d.iso"));
      DataLayout(P("d.cdx"));
      ASSERT_EQ(Cli({"mkiso", P("d.cdx"), "-o", P("d.iso"), "--blank"}).exitCode, 0);
      MakeWav("song.wav", 300);
      ASSERT_EQ(Cli({"new", layout, "--mode", "mixed"}).exitCode, 0);
      auto added = Cli({"add", layout, P("d.iso"), P("song.wav")});
      ASSERT_EQ(added.exitCode, 0) << Describe(added);
    } else {
      DataLayout(layout);
    }
    std::vector<std::string> burn = {"burn", layout, "--verify"};
    burn.insert(burn.end(), c.options.begin(), c.options.end());
    auto burned = Drive(burn);
    ASSERT_EQ(burned.exitCode, 0) << Describe(burned);
    EXPECT_TRUE(Has(burned.out, "Completed Successfully")) << burned.out;
    EXPECT_TRUE(Has(burned.out, c.verified)) << burned.out;
    EXPECT_TRUE(Has(burned.out, "the disc holds what the layout records")) << burned.out;

    auto compared = Drive({"compare", layout});
    EXPECT_EQ(compared.exitCode, 0) << Describe(compared);
    EXPECT_TRUE(Has(compared.out, c.verified)) << compared.out;
  }
}

// The corrupt fault changes one byte of a recorded block on its way to the disc. The block
// count of the recording includes the 150-block pre-gap of a disc-at-once recording.
struct CorruptionCase {
  const char* name;
  bool mmc;
  bool audio;
  int recordingBlock;
  const char* found;
};

TEST_F(VerifyTest, ABlockCorruptedOnTheDiscIsNamedByTrackAndBlock) {
  const CorruptionCase cases[] = {
      {"model 1, data", false, false, 321,
       "track 1 differs from its source at block 321 (disc address 321), byte 77"},
      {"MMC, data", true, false, 321,
       "track 1 differs from its source at block 321 (disc address 321), byte 77"},
      {"model 1, audio", false, true, 150 + 400 + 37,
       "track 2 differs from its source at block 37 (disc address 437), byte 77"},
      {"MMC, audio", true, true, 150 + 400 + 37,
       "track 2 differs from its source at block 37 (disc address 437), byte 77"},
  };
  for (const CorruptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DrivePath());
    const std::string layout = P("v.cdx");
    std::filesystem::remove(layout);
    MakeDrive(c.mmc);
    if (c.audio)
      AudioLayout(layout);
    else
      DataLayout(layout);
    const std::string devices =
        DevicesWith("fault = corrupt:" + std::to_string(c.recordingBlock) + ":77\n");
    auto burned = Cli({"burn", layout, "--verify"}, {devices});
    EXPECT_EQ(burned.exitCode, 1) << Describe(burned);
    EXPECT_TRUE(Has(burned.out, "Completed Successfully")) << burned.out;
    EXPECT_TRUE(Has(burned.err, "dwcli: verify: " + std::string(c.found))) << burned.err;
    EXPECT_FALSE(Has(burned.out, "Verified")) << burned.out;

    // The disc keeps the bad block: compare finds it again later.
    auto compared = Drive({"compare", layout});
    EXPECT_EQ(compared.exitCode, 1) << Describe(compared);
    EXPECT_TRUE(Has(compared.err, c.found)) << compared.err;
  }
}

TEST_F(VerifyTest, CompareFindsAChangeOnTheMediumOrInASource) {
  MakeDrive(false);
  const std::string layout = P("v.cdx");
  DataLayout(layout);
  MakeWav("song.wav", 300);
  ASSERT_EQ(Cli({"new", P("a.cdx"), "--mode", "audio"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", P("a.cdx"), P("song.wav")}).exitCode, 0);
  ASSERT_EQ(Drive({"burn", layout}).exitCode, 0);
  ASSERT_EQ(Drive({"compare", layout}).exitCode, 0);
  const std::uint32_t data = PositionOf(layout, "/src", "data.bin");
  ASSERT_GT(data, 20u);

  // A byte of the medium: block 100 of the file.
  FlipOnMedium(1, (data + 100) * 2048ull + 1000);
  auto flipped = Drive({"compare", layout});
  EXPECT_EQ(flipped.exitCode, 1) << Describe(flipped);
  const std::string at = std::to_string(data + 100);
  EXPECT_TRUE(Has(flipped.err, "track 1 differs from its source at block " + at +
                                   " (disc address " + at + "), byte 1000"))
      << flipped.err;
  FlipOnMedium(1, (data + 100) * 2048ull + 1000);
  ASSERT_EQ(Drive({"compare", layout}).exitCode, 0);

  // A source changed after the recording, its size kept: block 250 of the file.
  {
    std::fstream f(P("src/data.bin"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(250 * 2048 + 9);
    f.put('!');
  }
  auto changed = Drive({"compare", layout});
  EXPECT_EQ(changed.exitCode, 1) << Describe(changed);
  const std::string changedAt = std::to_string(data + 250);
  EXPECT_TRUE(Has(changed.err, "track 1 differs from its source at block " + changedAt))
      << changed.err;

  // A source of another size is named before the disc is read.
  dir_.WriteFile("src/note.txt", "a longer note than before\n");
  auto grown = Drive({"compare", layout});
  EXPECT_EQ(grown.exitCode, 1) << Describe(grown);
  EXPECT_TRUE(Has(grown.out + grown.err, "note.txt")) << Describe(grown);

  // Another layout than the one recorded: an audio layout against a data disc.
  auto other = Drive({"compare", P("a.cdx")});
  EXPECT_EQ(other.exitCode, 1) << Describe(other);
  EXPECT_TRUE(Has(other.err, "track 1 is an audio track where the layout has data")) << other.err;
}

// A second session continues the first one's tree: only its new files and folders are
// recorded, at the old disc's next address, and that is what is compared.
TEST_F(VerifyTest, ASecondSessionIsComparedWithItsOwnLayout) {
  MakeDrive(false);
  const std::string first = P("one.cdx"), second = P("two.cdx");
  DataLayout(first);
  ASSERT_EQ(Drive({"burn", first, "--close", "session", "--verify"}).exitCode, 0);
  ASSERT_EQ(Drive({"load-session", second}).exitCode, 0);
  dir_.MakeFile("more/next.bin", 200 * 2048 + 5, 9);
  ASSERT_EQ(Cli({"add", second, P("more")}).exitCode, 0);
  auto burned = Cli({"--virtual", DrivePath(), "--yes", "burn", second, "--verify"});
  ASSERT_EQ(burned.exitCode, 0) << Describe(burned);
  EXPECT_TRUE(Has(burned.out, "Verified: 1 track, ")) << burned.out;
  EXPECT_EQ(Drive({"compare", second}).exitCode, 0);
  // The first layout is not what the last session holds: its volume descriptor already differs.
  auto old = Drive({"compare", first});
  EXPECT_EQ(old.exitCode, 1) << Describe(old);
  EXPECT_TRUE(Has(old.err, "track 2 differs from its source at block 16 ")) << old.err;
}

// A block the drive cannot read ends the comparison with the drive's error and the block.
TEST_F(VerifyTest, AnUnreadableBlockIsReported) {
  MakeDrive(false);
  DataLayout(P("v.cdx"));
  ASSERT_EQ(Drive({"burn", P("v.cdx")}).exitCode, 0);
  // The fifth read of 16 blocks: READ(6), medium error 3/11.
  auto compared = Cli({"compare", P("v.cdx")}, {DevicesWith("fault = fail:08:5:3/11\n")});
  EXPECT_EQ(compared.exitCode, 1) << Describe(compared);
  EXPECT_TRUE(Has(compared.err, "Fail to read CD content: track 1 at block 64 (disc address 64)"))
      << compared.err;
}

TEST_F(VerifyTest, AnAudioSampleChangedInTheSourceIsFound) {
  MakeDrive(true);
  const std::string layout = P("a.cdx");
  AudioLayout(layout);
  ASSERT_EQ(Drive({"burn", layout, "--verify"}).exitCode, 0);
  // One sample of the third track's WAV, in its block 123.
  {
    std::fstream f(P("three.wav"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(44 + 123 * 2352 + 602);
    const char old = static_cast<char>(f.get());
    f.seekp(44 + 123 * 2352 + 602);
    f.put(static_cast<char>(old ^ 0x01));
  }
  auto compared = Drive({"compare", layout});
  EXPECT_EQ(compared.exitCode, 1) << Describe(compared);
  EXPECT_TRUE(Has(compared.err, "track 3 differs from its source at block 123 (disc address " +
                                    std::to_string(400 + 320 + 123) + "), byte 602"))
      << compared.err;
}

// With a boot information table the boot image on the disc differs from its file in bytes
// 8-63 by design; those bytes are compared with the table the recording patched in, and a
// difference anywhere else in the image is still found.
TEST_F(VerifyTest, TheBootInformationTableIsAllowedAndNothingElse) {
  MakeDrive(false);
  std::string image(4096, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
  dir_.WriteFile("tree/boot/boot.img", image);
  const std::string layout = P("b.cdx");
  ASSERT_EQ(Cli({"new", layout}).exitCode, 0);
  ASSERT_EQ(Cli({"add", layout, P("tree/boot")}).exitCode, 0);
  ASSERT_EQ(Cli({"boot", layout, "--bios", "/boot/boot.img", "--boot-info-table"}).exitCode, 0);
  auto burned = Drive({"burn", layout, "--verify"});
  ASSERT_EQ(burned.exitCode, 0) << Describe(burned);
  EXPECT_TRUE(Has(burned.out, "Verified: 1 track")) << burned.out;

  // The table holds the image's own block (bytes 12-15, little-endian); on the disc bytes 8-63
  // are not the file's, every other byte is.
  const std::uint32_t block = PositionOf(layout, "/boot", "boot.img");
  const std::string track = dwtesting::ReadFile(DrivePath() + "/disc/track01.dat");
  ASSERT_GE(track.size(), (block + 2) * 2048ull);
  const std::string onDisc = track.substr(block * 2048ull, image.size());
  EXPECT_NE(onDisc.substr(8, 56), image.substr(8, 56));
  EXPECT_EQ(onDisc.substr(0, 8), image.substr(0, 8));
  EXPECT_EQ(onDisc.substr(64), image.substr(64));
  EXPECT_EQ(static_cast<std::uint8_t>(onDisc[12]) | static_cast<std::uint8_t>(onDisc[13]) << 8,
            static_cast<int>(block));
  ASSERT_EQ(Drive({"compare", layout}).exitCode, 0);

  for (const std::uint64_t offset : {64ull, 2048ull + 100, 7ull}) {
    SCOPED_TRACE(offset);
    FlipOnMedium(1, block * 2048ull + offset);
    auto compared = Drive({"compare", layout});
    EXPECT_EQ(compared.exitCode, 1) << Describe(compared);
    const std::string at = std::to_string(block + offset / 2048);
    EXPECT_TRUE(Has(compared.err, "track 1 differs from its source at block " + at +
                                      " (disc address " + at + "), byte " +
                                      std::to_string(offset % 2048)))
        << compared.err;
    FlipOnMedium(1, block * 2048ull + offset);
  }
}

TEST_F(VerifyTest, ATestRecordingHasNothingToVerify) {
  MakeDrive(false);
  DataLayout(P("v.cdx"));
  auto tested = Drive({"burn", P("v.cdx"), "--test", "quick", "--verify"});
  EXPECT_EQ(tested.exitCode, 0) << Describe(tested);
  EXPECT_TRUE(Has(tested.out, "Nothing to verify: a test recording leaves the disc as it was"))
      << tested.out;
  // Test, then write: the writing is verified.
  auto written = Drive({"burn", P("v.cdx"), "--test", "quick", "--then-write", "--verify"});
  EXPECT_EQ(written.exitCode, 0) << Describe(written);
  EXPECT_TRUE(Has(written.out, "Verified: 1 track")) << written.out;
}

// SIGTERM during a comparison stops it between batches, as it stops a copy.
TEST_F(VerifyTest, SigtermStopsACompareCleanly) {
  MakeDrive(false);
  DataLayout(P("v.cdx"));
  ASSERT_EQ(Drive({"burn", P("v.cdx")}).exitCode, 0);
  PtySession pty;
  const std::vector<std::string> env = {"DWRIGHT_CONFIG_DIR=" + P("config"),
                                        "XDG_CONFIG_HOME=" + P("config"),
                                        "XDG_DATA_HOME=" + P("data"),
                                        "DWRIGHT_SG=off",
                                        "DWRIGHT_CLOCK_SCALE=1",
                                        DevicesWith("fault = slow:20\n")};
  ASSERT_TRUE(pty.Start({DWCLI_PATH, "compare", P("v.cdx")}, env, dir_.path()));
  ASSERT_TRUE(pty.WaitFor("verifying [")) << pty.output();
  pty.Signal(SIGTERM);
  EXPECT_EQ(pty.Finish(), 128 + SIGTERM) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "dwcli: cancelling ...")) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "Job cancelled by user")) << pty.output();
  EXPECT_FALSE(Has(pty.output(), "Verified")) << pty.output();
}

}  // namespace
}  // namespace dwcli_test
