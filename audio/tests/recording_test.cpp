// CDDAMasterTrk on emulated recorders and a CD-ROM reader: WAV sources of every rate and layout
// (local and on a network file system), disc sources in modes 0, 1 and 2, the disc exchange on
// one recorder, the quick test, the short track, the under-run, aborts and refused sources. The
// recorded tracks are read back from the medium and judged against the source, with sox.
#include <array>
#include <cmath>
#include <filesystem>

#include "audio_test_support.h"
#include "dwaudio.h"
#include "dwhost/fs.h"
#include "dwhost/pump.h"

namespace audio_test {
namespace {

constexpr int kDest = 4;

class Recording : public AudioBus {
 protected:
  void SetUp() override {
    AudioBus::SetUp();
    Bus({{"recorder", 4}, {"recorder", 5}, {"cdrom", 3, 'E'}});
    CDDAInit(nullptr, 0, 0, 100, 20);
  }
  int Master(int testMode, int source, const std::string& path, int mode = 2, int track = 0,
             std::array<int, 3> pos = {0, 0, 0}, std::uint32_t pumping = 0) {
    text_[0] = '\0';
    return CDDAMasterTrk(testMode, source, track, pos[0], pos[1], pos[2], 0, kDest, 0,
                         CDDA_COMMAND_MASTER, path.c_str(), pumping, text_,
                         static_cast<unsigned short>(mode));
  }
  Bytes Recorded(int number = 1) { return RecordedTrack(DiscDir(kDest), number); }
  // The recorded audio is the samples of the source's data chunk, and nothing of its header.
  void ExpectRecordedFile(const Bytes& file, int number = 1) {
    Bytes expected(file.begin() + 44, file.end());
    expected.resize((expected.size() + kBlock - 1) / kBlock * kBlock, 0);
    const Bytes recorded = Recorded(number);
    ASSERT_EQ(recorded.size(), expected.size());
    EXPECT_TRUE(recorded == expected) << "recorded audio differs";
  }
  char text_[64] = {};
};

TEST_F(Recording, LocalCdWavIsRecordedSampleForSample) {
  const Bytes wav = WavFile(44100, 2, 16, TrackAudio(9, 400));
  const std::string path = WriteBytes("music/song.wav", wav);
  ASSERT_EQ(Master(0, CDDA_SOURCE_WAV, path), 0);
  EXPECT_STREQ(text_, "CDR Track Recording OK");
  ExpectRecordedFile(wav);
  EXPECT_FALSE(dwhost::FindFile(disk_ + "/TEMPWAV._$_"));
  // Read back through the library from the recorder: sox reads it as CD audio.
  const std::string back = dir_.Path("back.wav");
  ASSERT_EQ(CDDAReadWav(0, 243, 1, 0, kDest, 0, 0, 0, 0, CDDA_COMMAND_READ, back.c_str(), 0), 0);
  if (dwtesting::HaveTool("soxi")) {
    EXPECT_EQ(dwtesting::RunCommand({"soxi", "-r", back}).out, "44100\n");
    EXPECT_EQ(dwtesting::RunCommand({"soxi", "-b", back}).out, "16\n");
  }
  // The WAV header of the read-back file, then the recording: the samples, exactly.
  const std::string readBack = dwtesting::ReadFile(back);
  EXPECT_TRUE(readBack.substr(44, wav.size() - 44) == AsString(wav).substr(44)) << "samples differ";
}

struct RateCase {
  std::uint32_t rate;
  std::uint16_t channels, bits;
  int factor;
};

class Resampling : public Recording, public ::testing::WithParamInterface<RateCase> {};

// Samples of a 16-bit stereo frame as the recording holds them.
int Sample(const Bytes& b, std::size_t frame, int channel) {
  const std::size_t at = frame * 4 + static_cast<std::size_t>(channel) * 2;
  return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}

TEST_P(Resampling, TheRecordedTrackResamplesBackToTheSource) {
  const RateCase c = GetParam();
  const std::uint32_t frames = c.rate * 5;  // five seconds
  Bytes samples = SineFrames(c.rate, frames);
  if (c.channels == 1 || c.bits == 8) {
    Bytes narrow;
    for (std::uint32_t i = 0; i < frames; ++i) {
      for (int ch = 0; ch < c.channels; ++ch) {
        const int v = Sample(samples, i, ch);
        if (c.bits == 8)
          narrow.push_back(static_cast<std::uint8_t>((v >> 8) + 128));
        else
          PutLe(narrow, static_cast<std::uint16_t>(v), 2);
      }
    }
    samples = narrow;
  }
  const std::string path = WriteBytes("rate.wav", WavFile(c.rate, c.channels, c.bits, samples));
  ASSERT_EQ(Master(1 - 1, CDDA_SOURCE_WAV, path), 0);
  EXPECT_FALSE(dwhost::FindFile(disk_ + "/TEMPWAV._$_"));  // the temporary file is gone
  const Bytes recorded = Recorded();
  ASSERT_GE(recorded.size(), std::size_t{frames} * c.factor * 4);
  const Bytes audio(recorded.begin(), recorded.begin() + std::size_t{frames} * c.factor * 4);
  // Every factor-th frame is a source frame, on both channels.
  for (std::uint32_t i = 0; i < frames; i += 97) {
    for (int ch = 0; ch < 2; ++ch) {
      const int sourceChannel = c.channels == 1 ? 0 : ch;
      const int expected =
          c.bits == 8
              ? (samples[i * c.channels + sourceChannel] - 128) * 256
              : static_cast<std::int16_t>(samples[(i * c.channels + sourceChannel) * 2] |
                                          (samples[(i * c.channels + sourceChannel) * 2 + 1] << 8));
      ASSERT_EQ(Sample(audio, std::size_t{i} * c.factor, ch), expected) << "frame " << i;
    }
  }
  if (!dwtesting::HaveTool("sox")) return;
  // sox brings the recording back to the source rate; it follows the source within rounding.
  const std::string recordedWav = WriteBytes("recorded.wav", WavFile(44100, 2, 16, audio));
  const std::string back = dir_.Path("back.raw");
  auto run = dwtesting::RunCommand({"sox", recordedWav, "-t", "raw", "-e", "signed", "-b", "16",
                                    "-c", "2", back, "rate", "-v", std::to_string(c.rate)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Bytes resampled = AsBytes(dwtesting::ReadFile(back));
  const Bytes wide = SineFrames(c.rate, frames);
  ASSERT_GE(resampled.size() / 4, std::size_t{frames} - 8);
  int worst = 0;
  for (std::size_t i = 200; i + 200 < frames; ++i) {
    worst = std::max(worst, std::abs(Sample(resampled, i, 0) - Sample(wide, i, 0)));
  }
  EXPECT_LT(worst, c.bits == 8 ? 600 : 200);
}

INSTANTIATE_TEST_SUITE_P(Rates, Resampling,
                         ::testing::Values(RateCase{22050, 2, 16, 2}, RateCase{11025, 2, 16, 4},
                                           RateCase{22050, 1, 8, 2}, RateCase{44100, 1, 16, 1}));

TEST_F(Recording, NetworkWavIsCopiedToTheTemporaryFile) {
  const std::string share = dir_.MakeDir("share");
  dir_.WriteFile("mounts", "server:/music " + share + " nfs rw 0 0\n");
  setenv("DWRIGHT_MOUNT_TABLE", dir_.Path("mounts").c_str(), 1);
  const Bytes wav = WavFile(44100, 2, 16, TrackAudio(3, 320));
  const std::string path = WriteBytes("share/remote.wav", wav);
  ASSERT_EQ(Master(0, CDDA_SOURCE_WAV, path), 0);
  ExpectRecordedFile(wav);
  EXPECT_FALSE(dwhost::FindFile(disk_ + "/TEMPWAV._$_"));
  EXPECT_TRUE(dwhost::FindFile(path));  // a source is never deleted
}

TEST_F(Recording, RecorderSourceInModesZeroOneAndTwo) {
  ASSERT_TRUE(MakeWrittenCdr(dir_.Path("source"), {500, 650}));
  Insert(5, dir_.Path("source"));
  const std::string temp = dir_.MakeDir("temp");
  ASSERT_EQ(Master(0, CDDA_SOURCE_RECORDER, temp, 0, 2, {0, 5, 0}), 0);
  EXPECT_STREQ(text_, "");  // modes 0 and 1 report no success text
  EXPECT_EQ(dwtesting::ReadFile(temp + "/TEMPWAV._$_").size(), 650u * kBlock);
  EXPECT_EQ(TrackCount(DiscDir(kDest)), 0);
  ASSERT_EQ(Master(0, CDDA_SOURCE_RECORDER, temp, 1, 2, {0, 5, 0}), 0);
  EXPECT_FALSE(dwhost::FindFile(temp + "/TEMPWAV._$_"));
  EXPECT_TRUE(Recorded(1) == TrackAudio(2, 650));
  ASSERT_EQ(Master(0, CDDA_SOURCE_RECORDER, temp, 2, 1, {0, 5, 0}), 0);
  EXPECT_STREQ(text_, "CDR Track Recording OK");
  EXPECT_TRUE(Recorded(2) == TrackAudio(1, 500));
  // A recorder track that is missing.
  EXPECT_EQ(Master(0, CDDA_SOURCE_RECORDER, temp, 2, 9, {0, 5, 0}), CDDA_NO_AUDIO_TRACK);
  EXPECT_STREQ(text_, "Audio track not found");
}

TEST_F(Recording, CdromSourceIsReadAndRecorded) {
  std::string error;
  ASSERT_TRUE(dwemu::CreatePressedAudioMedium(dir_.Path("cd"), {400, 330}, NoiseBlock, &error))
      << error;
  Insert(3, dir_.Path("cd"));
  ASSERT_EQ(Master(0, 4, "", 2, 2, {0, 4, 30}), 0);
  EXPECT_TRUE(Recorded(1) == TrackAudio(2, 330));
  EXPECT_FALSE(dwhost::FindFile(disk_ + "/TEMPWAV._$_"));
}

TEST_F(Recording, SameRecorderWaitsForTheDiscExchange) {
  ASSERT_TRUE(MakeWrittenCdr(dir_.Path("source"), {420}));
  Insert(kDest, dir_.Path("source"));
  ASSERT_TRUE(dwemu::CreateBlankMedium(dir_.Path("blank"), dwemu::BlankDisc::Min74));
  // The user swaps the disc a few seconds into the wait.
  ASSERT_TRUE(dwemu::ScheduleMediumSwap(*Device(kDest), dir_.Path("blank"), 0, 3000));
  ASSERT_EQ(Master(0, CDDA_SOURCE_RECORDER, dir_.path(), 2, 1, {0, kDest, 0}), 0);
  EXPECT_TRUE(RecordedTrack(dir_.Path("blank"), 1) == TrackAudio(1, 420));
}

TEST_F(Recording, QuickTestOfALongFileWrites16016Blocks) {
  const std::string path =
      WriteBytes("long.wav", WavFile(44100, 2, 16, Bytes(20000 * kBlock, 0x11)));
  ASSERT_EQ(Master(2, CDDA_SOURCE_WAV, path), 0);
  EXPECT_EQ(WrittenBlocks(kDest), 16016u);
  EXPECT_EQ(TrackCount(DiscDir(kDest)), 0);  // a test recording leaves the disc blank
}

TEST_F(Recording, ShortTrackIsRefusedAfterTheWriteParameters) {
  const std::string path = WriteBytes("short.wav", WavFile(44100, 2, 16, TrackAudio(1, 298)));
  ASSERT_EQ(Master(0, CDDA_SOURCE_WAV, path), CDDA_TOO_SHORT);
  EXPECT_STREQ(text_, "Audio track too short");
  EXPECT_EQ(CountCommands(kDest, "E2"), 1);
  EXPECT_EQ(WrittenBlocks(kDest), 0u);
}

TEST_F(Recording, UnderRunRecoversTheNewTrack) {
  const std::string path = WriteBytes("run.wav", WavFile(44100, 2, 16, TrackAudio(1, 600)));
  Fault(kDest, "fail:2A:3:4/C5");
  ASSERT_EQ(Master(0, CDDA_SOURCE_WAV, path), CDDA_UNDERRUN);
  EXPECT_STREQ(text_, "Buffer under run");
  bool recovered = false;
  for (const TraceLine& line : Trace()) {
    if (line.address == "0:4:0" && line.cdb.rfind("5F", 0) == 0)
      recovered = CdbByte(line.cdb, 5) == 1;
  }
  EXPECT_TRUE(recovered);
}

// A pump that asks for an abort once the job has pumped a while.
struct AbortingPump : dwhost::MessagePump {
  int calls = 0;
  bool PumpPending() override {
    if (++calls == 50) CDDAAbort();
    return true;
  }
};

TEST_F(Recording, AbortBeforeAndDuringAJob) {
  const std::string path = WriteBytes("abort.wav", WavFile(44100, 2, 16, TrackAudio(1, 2000)));
  CDDAAbort();
  EXPECT_EQ(Master(0, CDDA_SOURCE_WAV, path), CDDA_ABORT);
  EXPECT_STREQ(text_, "User Abort");
  AbortingPump pump;
  dwhost::InstallMessagePump(&pump);
  EXPECT_EQ(Master(0, CDDA_SOURCE_WAV, path, 2, 0, {0, 0, 0}, 1), CDDA_ABORT);
  dwhost::InstallMessagePump(nullptr);
  EXPECT_GT(WrittenBlocks(kDest), 0u);
}

// Audio files that are no WAV this library converts itself (FLAC, a 48 kHz WAV) are decoded by
// the suite's decoder: the FLAC's samples as sox decodes them, the 48 kHz WAV at its length in
// 44.1 kHz frames, padded to whole blocks.
TEST_F(Recording, OtherAudioFilesAreDecoded) {
  if (!dwtesting::HaveTool("sox")) GTEST_SKIP() << "sox missing";
  const std::string wav = WriteBytes("cd.wav", WavFile(44100, 2, 16, TrackAudio(3, 400)));
  const std::string flac = dir_.Path("song.flac");
  ASSERT_EQ(dwtesting::RunCommand({"sox", wav, flac}).exitCode, 0);
  ASSERT_EQ(Master(0, CDDA_SOURCE_WAV, flac), 0);
  EXPECT_STREQ(text_, "CDR Track Recording OK");
  ExpectRecordedFile(AsBytes(dwtesting::ReadFile(wav)), 1);
  EXPECT_FALSE(dwhost::FindFile(disk_ + "/TEMPWAV._$_"));

  const std::uint32_t frames48k = 48000 * 6;
  const std::string at48k =
      WriteBytes("48k.wav", WavFile(48000, 2, 16, SineFrames(48000, frames48k)));
  ASSERT_EQ(Master(0, CDDA_SOURCE_WAV, at48k), 0);
  const std::uint64_t cdFrames = std::uint64_t{frames48k} * 44100 / 48000;
  EXPECT_EQ(Recorded(2).size(), (cdFrames * 4 + kBlock - 1) / kBlock * kBlock);
}

TEST_F(Recording, RefusedSources) {
  struct Case {
    std::string path;
    int source;
    int expected;
  };
  const std::string at48k = WriteBytes("48k.wav", WavFile(48000, 2, 16, TrackAudio(1, 400)));
  const std::string notWav = WriteBytes("text.wav", Bytes(5000, 'a'));
  const std::string midi = WriteBytes("tune.mid", Bytes(100, 1));
  const Case cases[] = {
      {notWav, CDDA_SOURCE_WAV, CDDA_BAD_FORMAT},
      {dir_.Path("missing.wav"), CDDA_SOURCE_WAV, CDDA_NO_WAV},
      {"relative/song.wav", CDDA_SOURCE_WAV, CDDA_NO_WAV},
      // Files that exist, named relative to the current directory.
      {std::filesystem::relative(WriteBytes("good.wav", WavFile(44100, 2, 16, TrackAudio(1, 400))))
           .string(),
       CDDA_SOURCE_WAV, CDDA_NO_WAV},
      {std::filesystem::relative(notWav).string(), CDDA_SOURCE_WAV, CDDA_NO_WAV},
      {dir_.Path("missing.mid"), CDDA_SOURCE_MIDI, CDDA_NO_MIDI},
      {midi, CDDA_SOURCE_MIDI, 0},
      {"", 30, CDDA_CD_DRIVE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Master(0, c.source, c.path), c.expected) << c.path;
  }
  EXPECT_EQ(CDDAMasterTrk(0, 241, 0, 0, 0, 0, 0, 4, 0, 2, at48k.c_str(), 0, text_, 2),
            CDDA_BAD_COMMAND);
  EXPECT_EQ(WrittenBlocks(kDest), 0u);
}

}  // namespace
}  // namespace audio_test
