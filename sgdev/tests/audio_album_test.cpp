// A tagged FLAC album recorded disc-at-once by dwcli on the emulated MMC writer, judged by the
// readers people use through dwcli virtual run: cd-info and cdrdao read back CD-TEXT, the
// catalogue number, ISRCs, pre-gaps and index points, cdrskin the track starts, and cdparanoia
// rips a gapless pair whose join is the source's samples, click-free.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dwtesting/run_command.h"
#include "dwtesting/temp_dir.h"

namespace {

using dwtesting::CommandResult;
using dwtesting::HaveTool;
using dwtesting::ReadFile;
using dwtesting::RunCommand;

constexpr std::size_t kWavHeader = 44;
// The split point of the album's source: 5 seconds, a whole number of blocks.
constexpr int kSplitFrames = 220500;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class AudioAlbum : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DW_SANITIZED) GTEST_SKIP() << "programs with the preload library run without sanitizers";
    for (const char* tool : {"sox", "cd-info", "cdrdao", "cdrskin", "cdparanoia"})
      if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    // A sweep, so that a sample lost or repeated at the join changes what follows it.
    Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", P("album.wav"), "synth", "10", "sine",
         "300:3000"});
    Flac("one.flac", "Première Étude", {"0", std::to_string(kSplitFrames) + "s"});
    Flac("two.flac", "Second Movement", {std::to_string(kSplitFrames) + "s"});
  }

  std::string P(const std::string& rel) const { return temp_.Path(rel); }

  std::string Run(const std::vector<std::string>& argv) {
    dwtesting::CommandOptions run;
    run.workdir = temp_.path();
    run.env = {"DWRIGHT_CONFIG_DIR=" + P("config"), "XDG_CONFIG_HOME=" + P("config"),
               "XDG_DATA_HOME=" + P("data"), "DWRIGHT_CLOCK_SCALE=1000"};
    const CommandResult r = RunCommand(argv, run);
    EXPECT_EQ(r.exitCode, 0) << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << ": " << r.out
                             << r.err;
    return r.out + r.err;
  }
  std::string Dwcli(std::vector<std::string> args) {
    args.insert(args.begin(), DWCLI_PATH);
    return Run(args);
  }
  std::string Door(const std::vector<std::string>& program) {
    std::vector<std::string> argv = {DWCLI_PATH, "virtual", "run", P("drive"), "--"};
    argv.insert(argv.end(), program.begin(), program.end());
    return Run(argv);
  }

  // A track of the album with the tags a ripper writes.
  void Flac(const std::string& name, const std::string& title,
            const std::vector<std::string>& trim) {
    std::vector<std::string> argv = {"sox",           P("album.wav"),
                                     "--comment",     "TITLE=" + title,
                                     "--add-comment", "ARTIST=The Players",
                                     "--add-comment", "ALBUM=Night Album",
                                     P(name),         "trim"};
    argv.insert(argv.end(), trim.begin(), trim.end());
    Run(argv);
  }

  // Records the layout: a new MMC writer, dwcli burn, the tray closed again for the readers.
  void Record(const std::vector<std::vector<std::string>>& edits) {
    Run({"rm", "-rf", P("drive"), P("album.cdx")});
    Dwcli({"virtual", "create", P("drive"), "--model", "mmc"});
    Dwcli({"new", P("album.cdx"), "--mode", "audio"});
    const std::string added = Dwcli({"add", P("album.cdx"), P("one.flac"), P("two.flac")});
    EXPECT_FALSE(Has(added, "ISO-8859-1")) << added;
    for (std::vector<std::string> edit : edits) {
      edit.insert(edit.begin() + 1, P("album.cdx"));
      Dwcli(edit);
    }
    Dwcli({"--virtual", P("drive"), "burn", P("album.cdx")});
    Dwcli({"--virtual", P("drive"), "virtual", "load"});
  }

  static std::string Samples(const std::string& wav) {
    return wav.size() > kWavHeader ? wav.substr(kWavHeader) : std::string();
  }

  dwtesting::TempDir temp_;
};

TEST_F(AudioAlbum, GaplessWithCdTextAndMarksReadsBackEverywhere) {
  Record({{"marks", "--gapless", "--catalog", "4006381333931"},
          {"marks", "--track", "1", "--isrc", "GB-AYE-67-00012"},
          {"marks", "--track", "2", "--isrc", "GBAYE6700013", "--index", "00:01:00"},
          {"cdtext", "--track", "2", "--songwriter", "Ana Writer"}});

  const std::string info = Door({"cd-info", "--no-cddb", "--no-header", "/dev/sr0"});
  for (const char* line :
       {"TITLE: Night Album", "PERFORMER: The Players", "TITLE: Première Étude",
        "TITLE: Second Movement", "SONGWRITER: Ana Writer", "  2: 00:07:00  000375 audio",
        "Media Catalog Number (MCN): 4006381333931", "TRACK  1 ISRC: GBAYE6700012",
        "TRACK  2 ISRC: GBAYE6700013"})
    EXPECT_TRUE(Has(info, line)) << line << "\n" << info;

  Door({"cdrdao", "read-toc", "--device", "/dev/sr0", P("read.toc")});
  const std::string toc = ReadFile(P("read.toc"));
  for (const char* line :
       {"CATALOG \"4006381333931\"", "TITLE \"Night Album\"", "TITLE \"Premi\\350re \\311tude\"",
        "SONGWRITER \"Ana Writer\"", "FILE \"data.wav\" 00:05:00 00:05:00"})
    EXPECT_TRUE(Has(toc, line)) << line << "\n" << toc;
  // No pre-gap before track 2; its index 2 a second into it (cdrdao finds index marks by
  // searching in steps, and may name the frame after the mark).
  EXPECT_FALSE(Has(toc, "START")) << toc;
  EXPECT_TRUE(Has(toc, "INDEX 00:01:00") || Has(toc, "INDEX 00:01:01")) << toc;

  // cdrdao's scan of the Q sub-channel does not report ISRCs here (nor on a disc cdrdao wrote
  // itself); asked to read them with READ SUB-CHANNEL, it does.
  Door(
      {"cdrdao", "read-toc", "--driver", "generic-mmc:0x4", "--device", "/dev/sr0", P("isrc.toc")});
  const std::string isrc = ReadFile(P("isrc.toc"));
  EXPECT_TRUE(Has(isrc, "ISRC \"GBAYE6700012\"") && Has(isrc, "ISRC \"GBAYE6700013\"")) << isrc;

  const std::string cdrskin = Door({"cdrskin", "dev=/dev/sr0", "-toc"});
  EXPECT_TRUE(Has(cdrskin, "track:   2 lba:       375")) << cdrskin;

  Door({"cdparanoia", "-q", "-d", "/dev/sr0", "-B"});
  const std::string one = Samples(ReadFile(P("track01.cdda.wav")));
  const std::string two = Samples(ReadFile(P("track02.cdda.wav")));
  const std::string source = Samples(ReadFile(P("album.wav")));
  ASSERT_EQ(one.size(), std::size_t{kSplitFrames} * 4);
  // Across the join: the last second of track 1 and the first of track 2 are the source's.
  const std::size_t second = 44100 * 4, join = one.size();
  EXPECT_TRUE(one.substr(join - second) + two.substr(0, second) ==
              source.substr(join - second, 2 * second));
  EXPECT_TRUE(one + two == source);
}

TEST_F(AudioAlbum, DefaultPreGapsAndPreGapsFromTheSource) {
  // Two seconds of silence before track 2 by default; with a pre-gap taken from the source,
  // track 2's first second is its index 0.
  Record({});
  std::string info = Door({"cd-info", "--no-cddb", "--no-header", "/dev/sr0"});
  EXPECT_TRUE(Has(info, "  2: 00:09:00  000525 audio")) << info;
  Door({"cdrdao", "read-toc", "--device", "/dev/sr0", P("default.toc")});
  EXPECT_TRUE(Has(ReadFile(P("default.toc")), "START 00:02:00")) << ReadFile(P("default.toc"));
  Door({"cdparanoia", "-q", "-d", "/dev/sr0", "2", P("two.wav")});
  // cdparanoia rips from index 1: the silence belongs to the pre-gap.
  const std::string source = Samples(ReadFile(P("album.wav")));
  EXPECT_TRUE(Samples(ReadFile(P("two.wav"))) == source.substr(std::size_t{kSplitFrames} * 4));

  Record({{"marks", "--track", "2", "--pregap", "00:01:00", "--from-source"}});
  info = Door({"cd-info", "--no-cddb", "--no-header", "/dev/sr0"});
  EXPECT_TRUE(Has(info, "  2: 00:08:00  000450 audio")) << info;
  EXPECT_TRUE(Has(info, "170: 00:12:00  000750 leadout")) << info;
}

}  // namespace
