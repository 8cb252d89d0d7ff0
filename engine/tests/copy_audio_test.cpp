// vcdrCopyCDDA on the emulated recorder: audio tracks copied to WAV and raw files through reads
// that the drive starts late or early, across silence, up to the end of the audio, and copies
// stopped through the background pump; every WAV header describes the samples the file holds.
#include "copy_support.h"

namespace copytest {
namespace {

// The samples of a track: a stream without repeats, so that any 128 bytes tell their place.
std::uint8_t Sample(int track, std::uint64_t byte) {
  std::uint64_t x =
      byte * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(track) * 0xD1B54A32D192ED03ull;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return static_cast<std::uint8_t>(x);
}

// Blocks [silentFrom, silentTo) of every track are digital silence.
struct Samples {
  std::uint32_t silentFrom = 0;
  std::uint32_t silentTo = 0;
  void operator()(int track, std::uint32_t index, std::uint8_t* out) const {
    for (std::size_t i = 0; i < 2352; ++i)
      out[i] = index >= silentFrom && index < silentTo
                   ? 0
                   : Sample(track, std::uint64_t{index} * 2352 + i);
  }
  std::string Track(int track, std::uint32_t blocks) const {
    std::string s(std::size_t{blocks} * 2352, '\0');
    for (std::uint32_t b = 0; b < blocks; ++b)
      (*this)(track, b, reinterpret_cast<std::uint8_t*>(s.data()) + std::size_t{b} * 2352);
    return s;
  }
};

std::uint32_t Le32(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8) |
         (static_cast<std::uint8_t>(s[at + 2]) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24);
}

class AudioCopy : public DiscTest {
 protected:
  // A track-at-once CD-R of audio tracks (each followed by its 2-block run-out).
  dwemu::MediumInfo PressAudio(const std::vector<std::uint32_t>& lengths, const Samples& samples,
                               std::uint32_t runOut = 2) {
    std::vector<PressTrack> tracks;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      tracks.push_back({dwemu::TrackMode::Audio, lengths[i],
                        [samples, number](std::uint32_t index, std::uint8_t* out) {
                          samples(number, index, out);
                        },
                        false, runOut});
    }
    return Press(tracks);
  }
  int Copy(std::uint32_t start, std::uint32_t blocks, int wav = 1) {
    details_ = 0xDEADBEEF;
    return vcdrCopyCDDA(&details_, start, blocks, out_.c_str(), wav, &progress_);
  }
  // The file's audio data, after checking that the header announces exactly that much.
  std::string WavData() {
    const std::string file = dwtesting::ReadFile(out_);
    EXPECT_GE(file.size(), 44u);
    if (file.size() < 44) return {};
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(file, 24), 44100u);
    EXPECT_EQ(Le32(file, 4), file.size() - 8);
    EXPECT_EQ(Le32(file, 40), file.size() - 44);
    return file.substr(44);
  }
  std::string out_ = dir_.Path("track.wav");
};

struct JitterCase {
  const char* name;
  std::vector<int> pattern;
  Samples samples;
};

class JitteredCopy : public AudioCopy, public ::testing::WithParamInterface<JitterCase> {};

// Reads that start 588 bytes late keep the bytes between from the previous batch; reads that
// start 1000 bytes early lose their first 1000 bytes and the next read comes 20 blocks on.
TEST_P(JitteredCopy, FileHoldsTheTrackSampleForSample) {
  const JitterCase& c = GetParam();
  // The first track runs straight into the second one's pre-gap, as on a disc written at once.
  const auto info = PressAudio({400, 600}, c.samples, 0);
  ASSERT_TRUE(dwemu::SetReadJitter(*device_, c.pattern));
  ClearTrace();
  ASSERT_EQ(Copy(TrackStart(info, 1), 400), 0);
  EXPECT_EQ(details_, 0u);
  EXPECT_TRUE(rectest::SameBytes(WavData(), c.samples.Track(1, 400)));
  bool earlyStep = false;
  const auto reads = TraceOf(0xD4);
  for (std::size_t i = 1; i < reads.size(); ++i) {
    auto lba = [](const rectest::TraceLine& t) {
      return (std::uint32_t{t.cdb[2]} << 24) | (t.cdb[3] << 16) | (t.cdb[4] << 8) | t.cdb[5];
    };
    if (lba(reads[i]) - lba(reads[i - 1]) == 20) earlyStep = true;
  }
  bool early = false;
  for (int v : c.pattern) early = early || v < 0;
  EXPECT_EQ(earlyStep, early && c.samples.silentTo == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, JitteredCopy,
    ::testing::Values(JitterCase{"Exact", {0}, {}}, JitterCase{"Late588", {588}, {}},
                      JitterCase{"Early1000", {-1000}, {}},
                      JitterCase{"LateAndEarly", {588, 0, -1000, 300}, {}},
                      // Silence is taken as read, without alignment: where music follows it inside
                      // a batch nothing tells the read's offset, so this case reads exactly.
                      JitterCase{"SilentPassage", {0}, {100, 170}}),
    [](const auto& info) { return std::string(info.param.name); });

// The length of a track taken from the table of contents counts the run-out (and, before a
// following track, its pre-gap); the copy ends when the drive reports reading beyond the audio,
// with every sample of the track in the file and a header that says so.
TEST_F(AudioCopy, CopyEndsAtTheEndOfTheAudio) {
  Samples samples;
  const auto info = PressAudio({500, 350}, samples);
  // Late reads only: a read that arrives early at the very end of the audio cannot bring the
  // bytes it missed, since nothing beyond can be read.
  ASSERT_TRUE(dwemu::SetReadJitter(*device_, {588, 0, 300}));
  const std::uint32_t tocLength = TrackStart(info, 2) - TrackStart(info, 1);
  ASSERT_EQ(Copy(TrackStart(info, 1), tocLength), 0);
  EXPECT_TRUE(rectest::SameBytes(WavData(), samples.Track(1, 500)));

  const std::uint32_t lastLength =
      static_cast<std::uint32_t>(info.sessions[0].leadOutStart) - TrackStart(info, 2);
  ASSERT_EQ(Copy(TrackStart(info, 2), lastLength), 0);
  EXPECT_TRUE(rectest::SameBytes(WavData(), samples.Track(2, 350)));
  if (dwtesting::HaveTool("soxi")) {
    const auto r = dwtesting::RunCommand({"soxi", "-s", out_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(std::stoul(r.out), 350u * 588);
    EXPECT_EQ(dwtesting::RunCommand({"soxi", "-r", out_}).out, "44100\n");
  }
}

TEST_F(AudioCopy, RawFileHoldsOnlySamples) {
  Samples samples;
  const auto info = PressAudio({300}, samples);
  ASSERT_EQ(Copy(TrackStart(info, 1), 300, 0), 0);
  EXPECT_TRUE(rectest::SameBytes(dwtesting::ReadFile(out_), samples.Track(1, 300)));
}

TEST_F(AudioCopy, TrackShorterThanABatch) {
  Samples samples;
  const auto info = PressAudio({300}, samples);
  ASSERT_EQ(Copy(TrackStart(info, 1), 23), 0);
  EXPECT_TRUE(rectest::SameBytes(WavData(), samples.Track(1, 23)));
  ASSERT_EQ(Copy(TrackStart(info, 1), 5), 0);
  EXPECT_TRUE(rectest::SameBytes(WavData(), samples.Track(1, 5)));
}

struct StopCase {
  const char* name;
  bool quit;
  int result;
  std::uint32_t blocks;  // written before the copy stops
};

class StoppedCopy : public AudioCopy, public ::testing::WithParamInterface<StopCase> {};

// A stopped copy keeps its partial file, and the header describes what it holds.
TEST_P(StoppedCopy, KeepsAPartialFileWithTrueSizes) {
  Samples samples;
  const auto info = PressAudio({900}, samples);
  const bool quit = GetParam().quit;
  ActionPump pump(4, [quit] {
    if (quit)
      dwhost::PostQuitMessage();
    else
      zezEnableBkground(0);
  });
  dwhost::InstallMessagePump(&pump);
  EXPECT_EQ(Copy(TrackStart(info, 1), 900), GetParam().result);
  const std::string data = WavData();
  EXPECT_EQ(data.size(), std::size_t{GetParam().blocks} * 2352);
  EXPECT_TRUE(rectest::SameBytes(data, samples.Track(1, GetParam().blocks)));
  EXPECT_EQ(dwhost::QuitRequested(), quit);
  EXPECT_EQ(zezInBkground(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pump, StoppedCopy,
    // A cancel during the fourth pump is seen by the fifth; a quit ends the fourth at once.
    ::testing::Values(StopCase{"Cancel", false, 201, 4 * 22}, StopCase{"Quit", true, 299, 3 * 22}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioCopy, FailedFirstReadGives110WithItsSense) {
  Samples samples;
  const auto info = PressAudio({300}, samples);
  Inject("fail:D4:1:3/11");
  EXPECT_EQ(Copy(TrackStart(info, 1), 300), 110);
  EXPECT_EQ(details_, 0x0311u);
  EXPECT_TRUE(WavData().empty());
}

}  // namespace
}  // namespace copytest
