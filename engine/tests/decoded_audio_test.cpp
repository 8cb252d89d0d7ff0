// Audio tracks from decoded files (FLAC, Ogg Vorbis, Opus, MP3, WAVs that are not CD audio):
// typed, laid out to the decoded length, recorded track-at-once and disc-at-once on the
// emulated recorder and read back; sox's conversion of the same file is the judge. Fixtures
// are made at run time by sox, or by libsndfile for the formats sox cannot write here.
#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "dwtesting/run_command.h"
#include "layout/index_extension.h"
#include "layout/index_file.h"
#include "recording_support.h"

namespace rectest {
namespace {

using dwtesting::RunCommand;

// Signal-to-noise ratio of actual against expected, 16-bit little-endian samples, in dB.
double SnrDb(const std::string& actual, const std::string& expected) {
  const std::size_t n = std::min(actual.size(), expected.size()) / 2;
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < n; ++i) {
    auto sample = [](const std::string& s, std::size_t at) {
      return static_cast<double>(static_cast<std::int16_t>(
          static_cast<std::uint8_t>(s[2 * at]) | (static_cast<std::uint8_t>(s[2 * at + 1]) << 8)));
    };
    const double e = sample(expected, i), a = sample(actual, i);
    signal += e * e;
    noise += (a - e) * (a - e);
  }
  return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

// Re-encodes a WAV through libsndfile into format (MP3 and Opus, which sox cannot write here).
bool Encode(const std::string& from, const std::string& to, int format) {
  SF_INFO in{};
  SNDFILE* source = sf_open(from.c_str(), SFM_READ, &in);
  if (source == nullptr) return false;
  SF_INFO out = in;
  out.format = format;
  SNDFILE* target = sf_open(to.c_str(), SFM_WRITE, &out);
  if (target == nullptr) {
    sf_close(source);
    return false;
  }
  std::vector<float> buffer(4096 * static_cast<std::size_t>(in.channels));
  sf_count_t got = 0;
  while ((got = sf_readf_float(source, buffer.data(), 4096)) > 0)
    sf_writef_float(target, buffer.data(), got);
  sf_close(target);
  sf_close(source);
  return true;
}

struct DecodedCase {
  const char* name;
  const char* file;
  std::vector<std::string> soxFormat;  // sox options of the file written
  int sndfileFormat;                   // 0: sox writes it; else libsndfile re-encodes sox's WAV
  double minSnrDb;                     // 0: samples identical to sox's decoding
  unsigned char dao;
};

const DecodedCase kCases[] = {
    {"Flac16", "a.flac", {"-r", "44100", "-c", "2", "-b", "16"}, 0, 0, 0},
    {"Flac24At96k", "a.flac", {"-r", "96000", "-c", "2", "-b", "24"}, 0, 70, 1},
    {"WavMono48k", "a.wav", {"-r", "48000", "-c", "1", "-b", "16"}, 0, 70, 0},
    {"WavFloat", "a.wav", {"-r", "44100", "-c", "2", "-e", "floating-point", "-b", "32"}, 0, 70, 1},
    {"Wav8Bit", "a.wav", {"-r", "44100", "-c", "2", "-e", "unsigned", "-b", "8"}, 0, 0, 0},
    {"OggVorbis", "a.ogg", {"-r", "44100", "-c", "2"}, 0, 25, 1},
    {"Opus",
     "a.opus",
     {"-r", "48000", "-c", "2", "-b", "16"},
     SF_FORMAT_OGG | SF_FORMAT_OPUS,
     15,
     0},
    {"Mp3",
     "a.mp3",
     {"-r", "44100", "-c", "2", "-b", "16"},
     SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
     15,
     1},
};

class DecodedTrack : public RecordingTest, public ::testing::WithParamInterface<DecodedCase> {};

TEST_P(DecodedTrack, RecordedAsSoxConvertsIt) {
  if (!dwtesting::HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  const DecodedCase& c = GetParam();
  const std::string path = dir_.Path(c.file);
  // 4.5 s of two tones: 198450 CD frames, not a whole number of blocks.
  std::vector<std::string> make = {"sox", "-n"};
  make.insert(make.end(), c.soxFormat.begin(), c.soxFormat.end());
  make.push_back(c.sndfileFormat != 0 ? dir_.Path("plain.wav") : path);
  for (const char* arg : {"synth", "4.5", "sine", "440", "sine", "1250", "vol", "0.5"})
    make.push_back(arg);
  const dwtesting::CommandResult made = RunCommand(make);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  if (c.sndfileFormat != 0) {
    ASSERT_TRUE(Encode(dir_.Path("plain.wav"), path, c.sndfileFormat)) << sf_strerror(nullptr);
  }

  // The judge: sox's conversion to CD audio (lossy files: of the signal before encoding).
  const std::string judged = c.sndfileFormat != 0 ? dir_.Path("plain.wav") : path;
  const std::string raw = dir_.Path("expected.raw");
  const dwtesting::CommandResult converted =
      RunCommand({"sox", judged, "-t", "raw", "-e", "signed", "-b", "16", "-L", "-r", "44100", "-c",
                  "2", raw});
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  const std::string expected = dwtesting::ReadFile(raw);
  ASSERT_EQ(expected.size(), 198450u * 4);
  const std::uint32_t blocks = (198450 * 4 + 2351) / 2352;

  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  eTrackSource source = TS_TREE;
  unsigned char mode = 0;
  eBlockSize size = BS_2048;
  ASSERT_EQ(zezGetTrackType(const_cast<char*>(path.c_str()), &source, &mode, &size), ZEZ_OK);
  EXPECT_EQ(source, TS_DECODED);
  EXPECT_EQ(size, BS_2352);
  _zezTrackProp_t t = FileTrack(path, source, mode, size);
  ASSERT_EQ(zezAddTrack(&t), 0);
  ASSERT_EQ(zezGetTrackProp(0, &t, 0), 0);
  EXPECT_EQ(std::uint32_t{t.dwLength}, blocks);  // a copy: the record is packed

  SetCloseMode(1);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY, c.dao), 0);
  EXPECT_EQ(details_, 0u);
  ASSERT_EQ(Info().tracks.size(), 1u);
  EXPECT_EQ(Info().tracks[0].length, blocks);
  Reload();
  const std::string disc = ReadBack(1, 0, blocks);
  ASSERT_EQ(disc.size(), std::size_t{blocks} * 2352);
  // The last block is padded with silence.
  EXPECT_EQ(disc.substr(expected.size()), std::string(disc.size() - expected.size(), '\0'));
  if (c.minSnrDb == 0)
    EXPECT_TRUE(SameBytes(disc.substr(0, expected.size()), expected));
  else
    EXPECT_GE(SnrDb(disc, expected), c.minSnrDb);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodedTrack, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DecodedLayout : public RecordingTest {
 protected:
  std::string Flac() {
    const std::string path = dir_.Path("t.flac");
    EXPECT_EQ(RunCommand({"sox", "-n", "-r", "48000", "-c", "1", path, "synth", "5", "sine", "440"})
                  .exitCode,
              0);
    return path;
  }
};

// CD audio WAVs stay what they were; a WAV that is not decodable either is still refused.
TEST_F(DecodedLayout, WavKinds) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  eTrackSource source = TS_TREE;
  std::string wav = Wav("cd.wav", 400);
  EXPECT_EQ(zezGetTrackType(wav.data(), &source, nullptr, nullptr), ZEZ_OK);
  EXPECT_EQ(source, TS_WAV);
  std::string junk = dir_.WriteFile("junk.wav", std::string(400 * 2352, 'x'));
  EXPECT_EQ(zezGetTrackType(junk.data(), &source, nullptr, nullptr), ZEZ_WAV_NOT_CD_AUDIO);
  std::string notFlac = dir_.WriteFile("junk.flac", std::string(400 * 2352, 'x'));
  EXPECT_EQ(zezGetTrackType(notFlac.data(), &source, nullptr, nullptr), ZEZ_EXT_WAV_ONLY);
}

// A WAV whose LIST chunk holds an entry longer than itself is refused, not handed to the
// decoding library (which never returned from such a file).
TEST_F(DecodedLayout, WavWithAnOverlongListEntryIsRefused) {
  const unsigned char bytes[] = {
      'R',  'I',  'F',  'F',  0xD2, 0x03, 0,    0,    'W',  'A',  'V',  'E',  'f',  'm',  't',
      ' ',  0x10, 0,    0,    0,    0x01, 0,    0x02, 0,    0x10, 0x44, 0,    0,    0x02, 0xB1,
      0xAC, 0,    0x04, 0,    0x10, 0,    'L',  'I',  'S',  'T',  0x16, 0,    0,    0,    'I',
      'N',  'F',  'O',  'I',  'N',  'A',  0xDA, 0xF8, 0xFF, 0xFF, 0xFF, 'D',  'i',  's',  'c',
      'w',  'r',  'h',  'i',  't',  'J',  'U',  'N',  'K',  'g',  'd',  'a',  't',  'a',  0x90,
      0x01, 0,    0x35, 0xCC, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xF9};
  std::string path = dir_.WriteFile("list.wav", std::string(bytes, bytes + sizeof bytes));
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  eTrackSource source = TS_TREE;
  EXPECT_EQ(zezGetTrackType(path.data(), &source, nullptr, nullptr), ZEZ_WAV_NOT_CD_AUDIO);
}

// The index file keeps a decoded track as kind 7 with its record; kind 7 without the record
// (or in an earlier reader, which knows kinds up to 6) is refused, never misread.
TEST_F(DecodedLayout, IndexFileKeepsDecodedTrack) {
  if (!dwtesting::HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  const std::string flac = Flac();
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  _zezTrackProp_t t = FileTrack(flac, TS_DECODED, TM_CDDA, BS_2352);
  ASSERT_EQ(zezAddTrack(&t), 0);
  const std::string cdx = dir_.Path("album.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  ASSERT_EQ(zezGetTrackProp(0, &t, 0), 0);
  EXPECT_EQ(eTrackSource{t.eSource}, TS_DECODED);  // copies: the record is packed
  EXPECT_EQ(std::uint32_t{t.dwLength}, 375u);      // 5 s

  std::string bytes = dwtesting::ReadFile(cdx);
  const std::size_t entry =
      static_cast<std::uint8_t>(bytes[indexfile::kHeaderOffsetTable]) |
      (static_cast<std::uint8_t>(bytes[indexfile::kHeaderOffsetTable + 1]) << 8);
  EXPECT_EQ(bytes[entry + indexfile::kEntrySource], 7);
  EXPECT_NE(bytes.find("FLAC"), std::string::npos);  // the record names the format
  // Without the area the entry is refused.
  std::memset(bytes.data() + indexfile::kHeaderExtensionOffset, 0, 8);
  const std::string bare = dir_.WriteFile("bare.cdx", bytes);
  EXPECT_EQ(zezOpen(bare.c_str(), nullptr), 103);
}

}  // namespace
}  // namespace rectest
