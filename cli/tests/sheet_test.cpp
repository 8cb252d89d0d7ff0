// Cue sheets and toc files burned with dwcli on both emulated recorders, the tracks read back
// and compared with the samples and blocks the sheet names (tracks made with sox at run
// time); the sheets no layout can hold are refused before the disc is touched.
#include <algorithm>
#include <sstream>

#include "cli_fixture.h"

namespace {

using dwcli_test::CliTest;
using dwcli_test::Describe;
using dwtesting::ReadFile;
using dwtesting::RunCommand;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class SheetBurn : public CliTest, public testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    if (!dwtesting::HaveTool("sox")) GTEST_SKIP() << "sox missing";
    std::vector<std::string> args = {"virtual", "create", DrivePath(), "--force"};
    if (!GetParam().empty()) args.insert(args.end(), {"--model", GetParam()});
    auto made = Cli(args);
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
  }
  void Sox(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sox"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto run = RunCommand(argv, {.input = "", .env = {}, .workdir = dir_.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  // Raw little-endian CD samples of a file from a second to a second, as sox decodes it.
  std::string Samples(const std::string& file, double from, double seconds) {
    Sox({file, "-t", "raw", "-e", "signed", "-b", "16", "-L", "cut.raw", "trim",
         std::to_string(from), std::to_string(seconds)});
    return ReadFile(P("cut.raw"));
  }
  std::string TrackBack(int track) {
    const std::string out = P("back" + std::to_string(track) + ".wav");
    auto copy = Drive({"copy", std::to_string(track), "-o", out});
    EXPECT_EQ(copy.exitCode, 0) << Describe(copy);
    const std::string wav = ReadFile(out);
    return wav.size() > 44 ? wav.substr(44) : "";
  }
  // An album of three tones (5, 6 and 5 seconds) in one file.
  void MakeAlbum(const std::string& name) {
    Sox({"-n", "-r", "44100", "-c", "2", "-b", "16", "t1.wav", "synth", "5", "sine", "440"});
    Sox({"-n", "-r", "44100", "-c", "2", "-b", "16", "t2.wav", "synth", "6", "sine", "660"});
    Sox({"-n", "-r", "44100", "-c", "2", "-b", "16", "t3.wav", "synth", "5", "square", "330"});
    Sox({"t1.wav", "t2.wav", "t3.wav", name});
  }
};

// One FLAC file cut into three tracks at their INDEX 01, gapless as the sheet gives no gap:
// each track reads back as sox decodes its part, and starts where the one before ends.
TEST_P(SheetBurn, CueSheetCutsOneFileIntoTracks) {
  MakeAlbum("album.flac");
  dir_.WriteFile("disc.cue",
                 "REM made by the test\n"
                 "FILE \"album.flac\" WAVE\n"
                 "  TRACK 01 AUDIO\n"
                 "    INDEX 01 00:00:00\n"
                 "  TRACK 02 AUDIO\n"
                 "    INDEX 01 00:05:00\n"
                 "  TRACK 03 AUDIO\n"
                 "    INDEX 01 00:11:00\n");
  auto burn = Drive({"burn", P("disc.cue")});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  auto info = Drive({"info"});
  EXPECT_TRUE(Has(info.out, "Total Number of Track(s): 3")) << info.out;
  EXPECT_TRUE(Has(info.out, "Start Address: 375 Blocks")) << info.out;
  EXPECT_TRUE(Has(info.out, "Start Address: 825 Blocks")) << info.out;
  EXPECT_TRUE(TrackBack(1) == Samples("album.flac", 0, 5));
  EXPECT_TRUE(TrackBack(2) == Samples("album.flac", 5, 6));
  EXPECT_TRUE(TrackBack(3) == Samples("album.flac", 11, 5));
}

// Raw audio in a cue sheet: a BINARY file of little-endian samples holding two tracks, and a
// MOTOROLA file of big-endian ones; every track reads back as the little-endian samples.
TEST_P(SheetBurn, RawAudioFilesOfBothByteOrders) {
  MakeAlbum("album.wav");
  Sox({"album.wav", "-t", "raw", "-e", "signed", "-b", "16", "-L", "le.bin"});
  Sox({"t3.wav", "-t", "raw", "-e", "signed", "-b", "16", "-B", "be.raw"});
  dir_.WriteFile("disc.cue",
                 "FILE le.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                 "TRACK 02 AUDIO\nINDEX 01 00:05:00\n"
                 "FILE be.raw MOTOROLA\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n");
  auto burn = Drive({"burn", P("disc.cue")});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  EXPECT_TRUE(TrackBack(1) == Samples("album.wav", 0, 5));
  EXPECT_TRUE(TrackBack(2) == Samples("album.wav", 5, 11));
  EXPECT_TRUE(TrackBack(3) == Samples("t3.wav", 0, 5));
}

// The sheet's catalogue number, CD-TEXT, ISRC, a pre-gap in the file (INDEX 00), an index point
// and a PREGAP of silence: recorded by the MMC writer, where the tracks read back and cd-info
// sees the marks; refused by the model-1 recorder before the disc is touched.
TEST_P(SheetBurn, CueSheetMarks) {
  MakeAlbum("album.wav");
  dir_.WriteFile("disc.cue",
                 "CATALOG 0123456789012\n"
                 "TITLE \"Tones\"\n"
                 "PERFORMER \"The Test\"\n"
                 "FILE \"album.wav\" WAVE\n"
                 "  TRACK 01 AUDIO\n"
                 "    TITLE \"First\"\n"
                 "    INDEX 01 00:00:00\n"
                 "  TRACK 02 AUDIO\n"
                 "    FLAGS DCP\n"
                 "    ISRC ABCDE1234567\n"
                 "    INDEX 00 00:04:60\n"
                 "    INDEX 01 00:05:00\n"
                 "    INDEX 02 00:08:00\n"
                 "FILE \"t3.wav\" WAVE\n"
                 "  TRACK 03 AUDIO\n"
                 "    PREGAP 00:01:00\n"
                 "    INDEX 01 00:00:00\n");
  auto burn = Drive({"burn", P("disc.cue")});
  if (GetParam().empty()) {
    EXPECT_EQ(burn.exitCode, 1) << Describe(burn);
    EXPECT_TRUE(Has(burn.err, "cannot write CD-TEXT")) << burn.err;
    EXPECT_TRUE(Has(Drive({"info"}).out, "Type: Blank Disc"));
    return;
  }
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  auto info = Drive({"info"});
  EXPECT_TRUE(Has(info.out, "Disc: Title: Tones, Performer: The Test")) << info.out;
  EXPECT_TRUE(Has(info.out, "Track 1: Title: First")) << info.out;
  // Track 2's 15 blocks before INDEX 01 come from the file, and it runs to the file's end;
  // track 3 follows a second of silence.
  EXPECT_TRUE(Has(info.out, "Start Address: 375 Blocks")) << info.out;
  EXPECT_TRUE(Has(info.out, "Start Address: 1275 Blocks")) << info.out;
  EXPECT_TRUE(TrackBack(1) == Samples("album.wav", 0, 4.8));
  EXPECT_TRUE(TrackBack(2) == Samples("album.wav", 5, 11));
  EXPECT_TRUE(TrackBack(3) == Samples("t3.wav", 0, 5));
  // FLAGS DCP: track 2 alone is copy permitted.
  auto json = Drive({"info", "--json"});
  EXPECT_TRUE(Has(json.out, "\"number\": 2")) << json.out;
  const auto second = json.out.find("\"number\": 2,");
  const auto third = json.out.find("\"number\": 3,", second);
  ASSERT_NE(second, std::string::npos) << json.out;
  EXPECT_TRUE(Has(json.out.substr(second, third - second), "\"copy_permitted\": true")) << json.out;
  EXPECT_FALSE(Has(json.out.substr(0, second), "\"copy_permitted\": true")) << json.out;
  if (!dwtesting::HaveTool("cd-info")) return;
  auto judge = Cli({"virtual", "run", DrivePath(), "--", "cd-info", "--no-header",
                    "--no-device-info", "--no-cddb", "/dev/sr0"});
  EXPECT_TRUE(Has(judge.out, "0123456789012")) << judge.out;
  EXPECT_TRUE(Has(judge.out, "ABCDE1234567")) << judge.out;
}

// A toc file: a data track from an image of 2352-byte blocks, then big-endian raw audio and a
// WAV track (on the MMC writer after a pre-gap of silence, which a model-1 recorder refuses);
// made into a layout with `new --from`, burned, read back.
TEST_P(SheetBurn, TocFileBecomesAMixedModeLayout) {
  MakeAlbum("album.wav");
  // 400 raw Mode 1 blocks: sync and header, then user data of a pattern.
  std::string raw, user;
  for (int b = 0; b < 400; ++b) {
    std::string block(2352, '\0');
    std::fill(block.begin() + 1, block.begin() + 11, '\xFF');
    block[15] = 1;
    for (int i = 0; i < 2048; ++i) block[16 + i] = static_cast<char>((b * 7 + i) & 0xFF);
    raw += block;
    user += block.substr(16, 2048);
  }
  dir_.WriteFile("data.bin", raw);
  Sox({"t2.wav", "-t", "raw", "-e", "signed", "-b", "16", "-B", "big.raw"});
  dir_.WriteFile("disc.toc",
                 "CD_ROM\n"
                 "TRACK MODE1_RAW\n"
                 "DATAFILE \"data.bin\"\n"
                 "TRACK AUDIO\n"
                 "FILE \"big.raw\" 0\n"
                 "TRACK AUDIO\n" +
                     std::string(GetParam().empty() ? "" : "PREGAP 00:01:00\n") +
                     "FILE \"album.wav\" 00:11:00 00:05:00\n");
  auto made = Cli({"new", P("m.cdx"), "--from", P("disc.toc")});
  ASSERT_EQ(made.exitCode, 0) << Describe(made);
  EXPECT_TRUE(Has(made.out, "Mixed-Mode")) << made.out;
  auto burn = Drive({"burn", P("m.cdx")});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  ASSERT_EQ(Drive({"copy", "1", "-o", P("data-back.iso")}).exitCode, 0);
  // The MMC writer ends a data track followed by audio with a 150-block post-gap.
  const std::string dataBack = ReadFile(P("data-back.iso"));
  EXPECT_TRUE(dataBack.substr(0, user.size()) == user);
  EXPECT_EQ(dataBack.size(), user.size() + (GetParam().empty() ? 0 : 150 * 2048));
  EXPECT_TRUE(TrackBack(2) == Samples("t2.wav", 0, 6));
  EXPECT_TRUE(TrackBack(3) == Samples("album.wav", 11, 5));
  if (!GetParam().empty()) {
    // The second of silence lies between tracks 2 and 3: the data track's 400 blocks and its
    // post-gap, track 2's default pre-gap and 450 blocks, then 75 blocks of silence.
    const std::string info = Drive({"info"}).out;
    const auto third = info.find("Track 3");
    ASSERT_NE(third, std::string::npos) << info;
    EXPECT_TRUE(
        Has(info.substr(third), "Start Address: " + std::to_string(400 + 150 + 150 + 450 + 75)))
        << info;
  }
}

// The music databases' ids that `info` shows for discs recorded disc-at-once (from a cue sheet)
// and track-at-once (whose table of contents counts each track's run-out), against libdiscid
// computing them from the table of contents cd-info reads through the door.
TEST_P(SheetBurn, InfoShowsTheDiscIdsOfTheTableOfContents) {
  if (!dwtesting::HaveTool("cd-info") ||
      RunCommand({"/usr/bin/python3", "-c", "import libdiscid"}).exitCode != 0)
    GTEST_SKIP() << "cd-info or python3-libdiscid missing";
  MakeAlbum("album.wav");
  dir_.WriteFile("disc.cue",
                 "FILE t1.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                 "FILE t2.wav WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
                 "FILE t3.wav WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n");
  ASSERT_EQ(Cli({"new", P("tao.cdx"), "--mode", "audio"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", P("tao.cdx"), P("t1.wav"), P("t2.wav"), P("t3.wav")}).exitCode, 0);
  for (const char* how : {"--dao", "--tao"}) {
    SetUp();
    const bool dao = std::string(how) == "--dao";
    auto burn = Drive({"burn", dao ? P("disc.cue") : P("tao.cdx"), how, "--close", "disc"});
    ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
    const std::string info = Drive({"info"}).out;  // closes the tray again, too
    auto toc = Cli({"virtual", "run", DrivePath(), "--", "cd-info", "--no-header",
                    "--no-device-info", "/dev/sr0"});
    // "  1: 00:02:00  000000 audio ..." and "170: 00:24:06  001656 leadout ...".
    std::string offsets, leadOut;
    std::istringstream lines(toc.out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string number, msf, lsn, kind;
      if (!(words >> number >> msf >> lsn >> kind) || number.back() != ':' ||
          lsn.find_first_not_of("0123456789") != std::string::npos)
        continue;
      const std::string sectors = std::to_string(std::stol(lsn) + 150);
      if (kind == "leadout")
        leadOut = sectors;
      else if (kind == "audio")
        offsets += sectors + ",";
    }
    ASSERT_FALSE(leadOut.empty()) << toc.out << toc.err;
    auto judge = RunCommand({"/usr/bin/python3", "-c",
                             "import libdiscid\nd = libdiscid.put(1, 3, " + leadOut + ", [" +
                                 offsets + "])\nprint(d.id)\nprint(d.freedb_id)\n"});
    ASSERT_EQ(judge.exitCode, 0) << judge.err;
    std::istringstream ids(judge.out);
    std::string musicBrainz, freedb;
    ids >> musicBrainz >> freedb;
    EXPECT_TRUE(Has(info, "MusicBrainz Disc ID: " + musicBrainz + "\n")) << how << "\n" << info;
    EXPECT_TRUE(Has(info, "freedb Disc ID: " + freedb + "\n")) << how << "\n" << info;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, SheetBurn, testing::Values("", "mmc"),
                         [](const auto& info) { return info.param.empty() ? "Model1" : "Mmc"; });

// Sheets no layout can hold: refused with the reason before the disc is touched.
TEST_F(CliTest, SheetsTheLayoutCannotHoldAreRefused) {
  MakeRecorder();
  MakeWav("a.wav", 400);
  dir_.WriteFile("d.iso", std::string(400 * 2048, '\x11'));
  struct Case {
    const char* name;
    const char* sheet;
    const char* reason;
    const char* option = nullptr;  // of burn
  };
  const Case cases[] = {
      {"data-last.cue",
       "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
       "FILE d.iso BINARY\nTRACK 02 MODE1/2048\nINDEX 01 00:00:00\n",
       "a MODE1 data track must be the disc's first track"},
      {"four.cue", "FILE a.wav WAVE\nTRACK 01 AUDIO\nFLAGS 4CH\nINDEX 01 00:00:00\n",
       "four-channel audio"},
      {"missing.cue", "FILE gone.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "cannot decode"},
      {"past.cue", "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:06:00\n", "lies past the end"},
      {"order.cue",
       "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:02:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
       "track 2 begins before track 1"},
      {"gapless-tao.cue",
       "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE a.wav WAVE\nTRACK 02 AUDIO\n"
       "INDEX 01 00:00:00\n",
       "pre-gaps other than its own", "--tao"},
      {"short.cue",
       "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:04:00\n",
       "track 2:"},
      {"bad.cue", "FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00\n",
       "cue sheet line 3: bad INDEX"},
      {"bad.toc", "TRACK AUDIO\nFILE \"a.wav\" 0\nNO SWAP\n", "toc file line 3: NO takes"},
  };
  for (const Case& c : cases) {
    dir_.WriteFile(c.name, c.sheet);
    std::vector<std::string> args = {"burn", P(c.name)};
    if (c.option) args.push_back(c.option);
    auto burn = Drive(args);
    EXPECT_EQ(burn.exitCode, 1) << c.name << "\n" << Describe(burn);
    EXPECT_TRUE(Has(burn.err, c.reason)) << c.name << "\n" << Describe(burn);
  }
  EXPECT_TRUE(Has(Drive({"info"}).out, "Type: Blank Disc"));
}

}  // namespace
