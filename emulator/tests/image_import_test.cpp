// Pressed media made from cue sheets and from ISO images with WAV files, checked by reading them
// back, by exporting them again byte for byte, and by an outside reader.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dwemu/image_io.h"
#include "dwemu/medium.h"
#include "dwemu/sectors.h"
#include "image_test_support.h"

namespace {

using namespace dwemu;
using image_test::HaveProgram;
using image_test::ReadAll;
using image_test::RecordTrack;
using image_test::RunProgram;
using image_test::Samples;
using image_test::ScratchDir;
using image_test::WriteAll;

std::string Le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}
std::string Le16(std::uint16_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
}

// A WAV file with a format chunk, optionally a chunk the reader must step over, and the samples.
std::string Wav(const std::string& samples, std::uint16_t bits = 16, bool extraChunk = false) {
  std::string fmt = Le16(1) + Le16(2) + Le32(44100) + Le32(44100 * 2 * bits / 8) +
                    Le16(static_cast<std::uint16_t>(2 * bits / 8)) + Le16(bits);
  std::string body = "WAVE";
  body += "fmt " + Le32(static_cast<std::uint32_t>(fmt.size())) + fmt;
  if (extraChunk) body += "LIST" + Le32(5) + "INFOx" + std::string(1, '\0');  // odd size: padded
  body += "data" + Le32(static_cast<std::uint32_t>(samples.size())) + samples;
  return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

class ImageImport : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  std::string Block(const Medium& medium, std::int32_t lba) {
    const TrackRecord* track = medium.Info().TrackAt(lba);
    if (!track) return "";
    std::string block(track->blockSize, '\0');
    if (!medium.ReadUserBlock(lba, reinterpret_cast<std::uint8_t*>(block.data()), block.size()))
      return "";
    return block;
  }

  std::string Export(const Medium& medium, const std::string& name) {
    RawImagePaths paths{dir_.Path(name + ".bin"), dir_.Path(name + ".cue"), ""};
    std::string error;
    EXPECT_TRUE(ExportRawImage(medium, paths, &error)) << error;
    return ReadAll(paths.bin);
  }

  ScratchDir dir_;
};

// A disc recorded track-at-once (a data track and an audio track), exported and imported again,
// keeps its tracks and every byte of the raw image.
TEST_F(ImageImport, CueRoundTripKeepsEveryByte) {
  const std::string data = Samples(400 * 2048, 1);
  const std::string audio = Samples(350 * 2352, 2);
  std::string error;
  auto recorded =
      Medium::CreateBlank(dir_.Path("recorded"), kCapacity74Min, DiscSize::Mm120, &error);
  ASSERT_TRUE(recorded) << error;
  ASSERT_TRUE(RecordTrack(*recorded, TrackMode::Mode1, data));
  ASSERT_TRUE(RecordTrack(*recorded, TrackMode::Audio, audio));
  ASSERT_TRUE(recorded->CloseSession(false, 0));
  const std::string firstBin = Export(*recorded, "first");

  auto pressed = ImportCueImage(dir_.Path("first.cue"), dir_.Path("pressed"), &error);
  ASSERT_TRUE(pressed) << error;
  const MediumInfo& info = pressed->Info();
  EXPECT_EQ(info.kind, MediumKind::Pressed);
  ASSERT_EQ(info.tracks.size(), 2u);
  ASSERT_EQ(info.sessions.size(), 1u);
  EXPECT_TRUE(info.sessions[0].closed);
  EXPECT_EQ(info.tracks[0].mode, TrackMode::Mode1);
  EXPECT_EQ(info.tracks[0].start, 0);
  EXPECT_EQ(info.tracks[0].length, 402u);  // the run-out blocks are plain blocks in the image
  EXPECT_EQ(info.tracks[1].mode, TrackMode::Audio);
  EXPECT_EQ(info.tracks[1].pregapStart, 402);
  EXPECT_EQ(info.tracks[1].start, 552);
  EXPECT_EQ(info.tracks[1].length, 352u);
  EXPECT_EQ(info.sessions[0].leadOutStart, 904);
  EXPECT_EQ(Block(*pressed, 16), data.substr(16 * 2048, 2048));
  EXPECT_EQ(Block(*pressed, 552), audio.substr(0, 2352));

  EXPECT_EQ(Export(*pressed, "second"), firstBin);
  // Opened again from its folder, the pressed medium is the same.
  auto reopened = Medium::Open(dir_.Path("pressed"), &error);
  ASSERT_TRUE(reopened) << error;
  EXPECT_EQ(Export(*reopened, "third"), firstBin);
}

// Mode 2 tracks keep their form when every sector agrees, and stay formless otherwise; both
// come out of the export exactly as they went in.
TEST_F(ImageImport, Mode2FormsFromRawSectors) {
  struct Case {
    const char* name;
    bool mixed;
    TrackMode expected;
  };
  for (const Case& c :
       {Case{"form1", false, TrackMode::Mode2Form1}, Case{"mixed", true, TrackMode::Mode2}}) {
    SCOPED_TRACE(c.name);
    std::string bin;
    for (std::int32_t lba = 0; lba < 300; ++lba) {
      const bool form2 = c.mixed && lba % 7 == 3;
      std::string block = Samples(form2 ? 2324 : 2048, static_cast<unsigned>(lba));
      std::uint8_t sector[2352];
      SynthesizeRawSector(lba, form2 ? kSectorMode2Form2 : kSectorMode2Form1,
                          reinterpret_cast<const std::uint8_t*>(block.data()), block.size(),
                          sector);
      bin.append(reinterpret_cast<const char*>(sector), sizeof sector);
    }
    const std::string name = c.name;
    WriteAll(dir_.Path(name + ".bin"), bin);
    WriteAll(
        dir_.Path(name + ".cue"),
        "FILE \"" + name + ".bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n");
    std::string error;
    auto pressed = ImportCueImage(dir_.Path(name + ".cue"), dir_.Path(name + "-medium"), &error);
    ASSERT_TRUE(pressed) << error;
    ASSERT_EQ(pressed->Info().tracks.size(), 1u);
    EXPECT_EQ(pressed->Info().tracks[0].mode, c.expected);
    EXPECT_EQ(pressed->Info().sessions[0].discType, 0x20);
    EXPECT_EQ(Export(*pressed, name + "-again"), bin);

    // The user-data image holds the 2048 data bytes after each Form 1 subheader.
    ASSERT_TRUE(ExportUserDataImage(*pressed, dir_.Path(name + ".img"), &error)) << error;
    EXPECT_EQ(ReadAll(dir_.Path(name + ".img")).substr(5 * 2048, 2048),
              bin.substr(5 * 2352 + 24, 2048));
  }
}

// Several files, an ISO image given as 2048-byte blocks, a WAVE file, pre-gaps in and out of the
// file, flags, ISRC and catalog number.
TEST_F(ImageImport, CueSheetStatements) {
  const std::string iso = Samples(320 * 2048, 3);
  const std::string audioBin = Samples(10 * 2352 + 300 * 2352, 4);  // 10 blocks of INDEX 00
  const std::string wavSamples = Samples(300 * 2352 + 1000, 5);     // ends in a partial block
  WriteAll(dir_.Path("data.iso"), iso);
  WriteAll(dir_.Path("music.raw"), audioBin);
  WriteAll(dir_.Path("song.wav"), Wav(wavSamples, 16, true));
  WriteAll(dir_.Path("disc.cue"),
           "\xEF\xBB\xBF"
           "REM made by hand\n"
           "CATALOG 0123456789012\n"
           "PERFORMER \"Nobody\"\n"
           "file \"data.iso\" binary\n"
           "  TRACK 01 MODE1/2048\n"
           "    INDEX 01 00:00:00\n"
           "FILE \"music.raw\" BINARY\n"
           "  TRACK 02 AUDIO\n"
           "    TITLE \"two\"\n"
           "    FLAGS DCP PRE\n"
           "    ISRC ABCDE1234567\n"
           "    INDEX 00 00:00:00\n"
           "    INDEX 01 00:00:10\n"
           "FILE \"song.wav\" WAVE\n"
           "  TRACK 03 AUDIO\n"
           "    PREGAP 00:02:00\n"
           "    INDEX 01 00:00:00\n"
           "    INDEX 02 00:01:00\n");
  std::string error;
  auto pressed = ImportCueImage(dir_.Path("disc.cue"), dir_.Path("medium"), &error);
  ASSERT_TRUE(pressed) << error;
  const MediumInfo& info = pressed->Info();
  EXPECT_EQ(info.catalog, "0123456789012");
  ASSERT_EQ(info.tracks.size(), 3u);
  const TrackRecord& t1 = info.tracks[0];
  const TrackRecord& t2 = info.tracks[1];
  const TrackRecord& t3 = info.tracks[2];
  EXPECT_EQ(t1.length, 320u);
  EXPECT_EQ(t2.pregapStart, 320);
  EXPECT_EQ(t2.dataStart, 320);
  EXPECT_EQ(t2.start, 330);
  EXPECT_EQ(t2.length, 300u);
  EXPECT_TRUE(t2.copyPermitted);
  EXPECT_TRUE(t2.preEmphasis);
  EXPECT_EQ(t2.isrc, "ABCDE1234567");
  EXPECT_EQ(t3.pregapStart, 630);
  EXPECT_EQ(t3.dataStart, 780);
  EXPECT_EQ(t3.start, 780);
  EXPECT_EQ(t3.length, 301u);
  EXPECT_EQ(Block(*pressed, 319), iso.substr(319 * 2048));
  EXPECT_EQ(Block(*pressed, 320), audioBin.substr(0, 2352));
  EXPECT_EQ(Block(*pressed, 330), audioBin.substr(10 * 2352, 2352));
  EXPECT_EQ(Block(*pressed, 700), std::string(2352, '\0'));  // PREGAP: silence
  EXPECT_EQ(Block(*pressed, 780), wavSamples.substr(0, 2352));
  std::string last = wavSamples.substr(300 * 2352);
  last.resize(2352, '\0');
  EXPECT_EQ(Block(*pressed, 1080), last);

  // The export describes the same disc.
  Export(*pressed, "again");
  const std::string cue = ReadAll(dir_.Path("again.cue"));
  EXPECT_NE(cue.find("CATALOG 0123456789012\n"), std::string::npos) << cue;
  EXPECT_NE(cue.find("  TRACK 02 AUDIO\n    FLAGS DCP PRE\n    ISRC ABCDE1234567\n"
                     "    INDEX 00 00:04:20\n    INDEX 01 00:04:30\n"),
            std::string::npos)
      << cue;
  EXPECT_NE(cue.find("  TRACK 03 AUDIO\n    INDEX 00 00:08:30\n    INDEX 01 00:10:30\n"),
            std::string::npos)
      << cue;
}

// A POSTGAP becomes the track's run-out; a long one (here 15 minutes) is kept in the medium
// file, so the pressed medium opens again as it was made.
TEST_F(ImageImport, LongPostgapSurvivesReopening) {
  WriteAll(dir_.Path("data.iso"), Samples(300 * 2048, 3));
  WriteAll(dir_.Path("disc.cue"),
           "FILE \"data.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
           "    POSTGAP 15:02:00\n");
  std::string error;
  auto pressed = ImportCueImage(dir_.Path("disc.cue"), dir_.Path("medium"), &error);
  ASSERT_TRUE(pressed) << error;
  EXPECT_EQ(pressed->Info().tracks.at(0).runOut, 67650u);
  auto again = Medium::Open(dir_.Path("medium"), &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->Info().tracks.at(0).runOut, 67650u);
  EXPECT_EQ(again->Info().sessions.at(0).leadOutStart, 300 + 67650);
}

// The first track's pre-gap may be part of the file; it lands before block 0.
TEST_F(ImageImport, FirstTrackPregapInFile) {
  const std::string bin = Samples(450 * 2352, 6);
  WriteAll(dir_.Path("a.bin"), bin);
  WriteAll(dir_.Path("a.cue"),
           "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:02:00\n");
  std::string error;
  auto pressed = ImportCueImage(dir_.Path("a.cue"), dir_.Path("medium"), &error);
  ASSERT_TRUE(pressed) << error;
  const TrackRecord& t = pressed->Info().tracks.at(0);
  EXPECT_EQ(t.pregapStart, -150);
  EXPECT_EQ(t.dataStart, -150);
  EXPECT_EQ(t.start, 0);
  EXPECT_EQ(t.length, 300u);
  EXPECT_EQ(Block(*pressed, -150), bin.substr(0, 2352));
  EXPECT_EQ(Block(*pressed, 0), bin.substr(150 * 2352, 2352));
}

TEST_F(ImageImport, BadCueSheetsAreRefused) {
  WriteAll(dir_.Path("ok.bin"), std::string(300 * 2352, '\0'));
  WriteAll(dir_.Path("low.wav"), Wav(std::string(300 * 2352, '\0'), 8));
  struct Case {
    const char* cue;
    const char* reason;
  };
  const Case cases[] = {
      {"FILE ok.bin BINARY\nTRACK 01 MODE1/2336\nINDEX 01 00:00:00\n", "track mode MODE1/2336"},
      {"FILE ok.bin BINARY\nTRACK 01 AUDIO\n", "has no INDEX 01"},
      {"FILE ok.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nSPIN 3\n",
       "line 4: unknown statement"},
      {"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "TRACK before any FILE"},
      {"FILE ok.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:80\n", "bad INDEX"},
      {"FILE ok.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
       "out of order"},
      {"FILE ok.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:05:00\n", "past the end"},
      {"FILE missing.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "cannot open"},
      {"FILE low.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "16-bit stereo"},
      {"FILE low.wav WAVE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", "BINARY file"},
      {"FILE ok.bin MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "file type MP3"},
      {"FILE ok.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nPOSTGAP 999999:00:00\n",
       "gap longer than a disc"},
  };
  for (const Case& c : cases) {
    WriteAll(dir_.Path("bad.cue"), c.cue);
    std::string error;
    EXPECT_FALSE(ImportCueImage(dir_.Path("bad.cue"), dir_.Path("medium"), &error)) << c.cue;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.cue << " -> " << error;
  }
}

// An ISO image from the ISO tool and WAV files (one from the sound tool when it is there) make
// a mixed-mode CD that an outside reader sees with its file system and its audio tracks.
TEST_F(ImageImport, IsoAndWavFiles) {
  if (!HaveProgram("genisoimage") || !HaveProgram("cd-info")) GTEST_SKIP() << "tools missing";
  std::filesystem::create_directories(dir_.Path("tree"));
  WriteAll(dir_.Path("tree/readme.txt"), Samples(600000, 7));
  const auto made = RunProgram({"genisoimage", "-quiet", "-o", dir_.Path("data.iso"), "-R", "-V",
                                "PRESSED", dir_.Path("tree")},
                               dir_.Path("log"));
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const std::string iso = ReadAll(dir_.Path("data.iso"));

  std::vector<std::string> wavs;
  const std::string ownSamples = Samples(320 * 2352 + 4, 8);
  WriteAll(dir_.Path("own.wav"), Wav(ownSamples, 16, true));
  wavs.push_back(dir_.Path("own.wav"));
  if (HaveProgram("sox")) {
    const auto sox = RunProgram({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16",
                                 dir_.Path("tone.wav"), "synth", "5", "sine", "440"},
                                dir_.Path("log"));
    ASSERT_EQ(sox.exitCode, 0) << sox.output;
    wavs.push_back(dir_.Path("tone.wav"));
  }

  std::string error;
  auto pressed =
      ImportIsoAndWav(dir_.Path("data.iso"), wavs, dir_.Path("medium"), PressLayout(), &error);
  ASSERT_TRUE(pressed) << error;
  const MediumInfo& info = pressed->Info();
  ASSERT_EQ(info.tracks.size(), 1 + wavs.size());
  const std::int32_t isoBlocks = static_cast<std::int32_t>(iso.size() / 2048);
  EXPECT_EQ(info.tracks[0].mode, TrackMode::Mode1);
  EXPECT_EQ(info.tracks[0].length, static_cast<std::uint32_t>(isoBlocks));
  EXPECT_EQ(info.tracks[1].start, isoBlocks + 150);
  EXPECT_EQ(info.tracks[1].length, 321u);
  EXPECT_EQ(Block(*pressed, isoBlocks + 150), ownSamples.substr(0, 2352));
  EXPECT_EQ(Block(*pressed, isoBlocks + 100), std::string(2352, '\0'));
  std::string last = ownSamples.substr(320 * 2352);
  last.resize(2352, '\0');
  EXPECT_EQ(Block(*pressed, isoBlocks + 150 + 320), last);
  if (wavs.size() == 2) {
    EXPECT_EQ(info.tracks[2].length, 375u);  // 5 seconds
  }

  Export(*pressed, "pressed");
  const auto cdInfo = RunProgram(
      {"cd-info", "--no-device-info", "--no-cddb", "--cue-file=" + dir_.Path("pressed.cue")},
      dir_.Path("log"));
  ASSERT_EQ(cdInfo.exitCode, 0) << cdInfo.output;
  EXPECT_NE(cdInfo.output.find("CD-ROM Track List (1 - " + std::to_string(1 + wavs.size()) + ")"),
            std::string::npos)
      << cdInfo.output;
  EXPECT_NE(cdInfo.output.find("label `PRESSED"), std::string::npos) << cdInfo.output;

  // An audio CD needs no ISO image; a WAV of another format is refused.
  auto audioOnly =
      ImportIsoAndWav("", {dir_.Path("own.wav")}, dir_.Path("audio"), PressLayout(), &error);
  ASSERT_TRUE(audioOnly) << error;
  EXPECT_EQ(audioOnly->Info().tracks.at(0).start, 0);
  EXPECT_EQ(audioOnly->Info().tracks.at(0).mode, TrackMode::Audio);
  WriteAll(dir_.Path("low.wav"), Wav(std::string(2352, '\0'), 8));
  EXPECT_FALSE(
      ImportIsoAndWav("", {dir_.Path("low.wav")}, dir_.Path("bad"), PressLayout(), &error));
  EXPECT_NE(error.find("16-bit stereo"), std::string::npos) << error;
}

}  // namespace

// The chunk walk ends at a chunk name that is not four printable characters and after 4,096
// chunks, so a damaged file is never read 8 bytes at a time to its end; samples behind such a
// stop are not found.
TEST(WavChunkWalk, StopsAtDamageAndAfterManyChunks) {
  ScratchDir dir;
  const std::string samples(2352, '\x11');
  std::string emptyChunks;
  for (int i = 0; i < 4096; ++i) emptyChunks += "JUNK" + Le32(0);
  const std::string withChunks = Wav(samples, 16, true);
  const std::string fmtEnd = withChunks.substr(0, 36);  // RIFF header and format chunk
  const std::string data = "data" + Le32(2352) + samples;
  const struct {
    const char* name;
    std::string file;
    bool found;
  } cases[] = {
      {"named chunks before the samples", withChunks, true},
      {"samples in the 4096th chunk", fmtEnd + emptyChunks.substr(16) + data, true},
      {"samples in the 4097th chunk", fmtEnd + emptyChunks.substr(8) + data, false},
      {"a zero chunk header", fmtEnd + std::string(8, '\0') + data, false},
      {"a name with a control byte", fmtEnd + "JU\nK" + Le32(0) + data, false},
  };
  for (const auto& c : cases) {
    WriteAll(dir.Path("a.wav"), c.file);
    std::string error;
    auto medium = ImportIsoAndWav("", {dir.Path("a.wav")}, dir.Path("m"), PressLayout(), &error);
    EXPECT_EQ(medium != nullptr, c.found) << c.name << ": " << error;
    if (!c.found) {
      EXPECT_NE(error.find("holds no samples"), std::string::npos) << c.name;
    }
  }
}
