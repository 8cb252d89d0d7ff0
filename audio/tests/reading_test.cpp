// CDDAReadWav on the emulated recorder and CD-ROM reader: the WAV equals the disc's audio sample
// for sample, also with read jitter and a failed read; the box, aborts and failure codes.
#include "audio_test_support.h"
#include "dwaudio.h"
#include "dwhost/fs.h"

namespace audio_test {
namespace {

// A client window that records what the library draws.
struct BoxWindow {
  int fills = 0;
  std::string text;
  int lastPosition = -1;
  HWND handle = nullptr;
  BoxWindow() {
    dwWindowCallbacks callbacks{};
    callbacks.context = this;
    callbacks.fill_rect = [](void* c, int, int, int, int, uint32_t) {
      ++static_cast<BoxWindow*>(c)->fills;
    };
    callbacks.draw_text_centred = [](void* c, int, int, int, int, const char* t) {
      static_cast<BoxWindow*>(c)->text = t;
    };
    callbacks.set_progress = [](void* c, int, int, int pos) {
      static_cast<BoxWindow*>(c)->lastPosition = pos;
    };
    handle = dwMakeWindow(&callbacks);
  }
  ~BoxWindow() { dwReleaseWindow(handle); }
};

class Reading : public AudioBus {
 protected:
  void SetUp() override {
    AudioBus::SetUp();
    Bus({{"recorder", 4}, {"cdrom", 3, 'E'}});
    ASSERT_TRUE(MakeWrittenCdr(dir_.Path("cdr"), {600, 700}));
    Insert(4, dir_.Path("cdr"));
    std::string error;
    ASSERT_TRUE(dwemu::CreatePressedAudioMedium(dir_.Path("cd"), {600, 700}, NoiseBlock, &error))
        << error;
    Insert(3, dir_.Path("cd"));
    CDDAInit(box_.handle, 10, 10, 210, 40);
  }
  int FromRecorder(const std::string& wav, int track = 2) {
    return CDDAReadWav(0, 243, track, 0, 4, 0, 0, 0, 0, CDDA_COMMAND_READ, wav.c_str(), 0);
  }
  // Track 2 of the pressed CD (700 blocks, 0:09:25) from E:.
  int FromReader(const std::string& wav, int track = 2) {
    return CDDAReadWav(0, 4, track, 0, 9, 25, 0, 0, 0, CDDA_COMMAND_READ, wav.c_str(), 0);
  }
  void ExpectTrackTwo(const std::string& wav) {
    const std::string bytes = dwtesting::ReadFile(wav);
    ASSERT_EQ(bytes.size(), 44u + 700u * kBlock);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_TRUE(bytes.substr(44) == AsString(TrackAudio(2, 700))) << "samples differ";
    if (dwtesting::HaveTool("soxi")) {
      auto info = dwtesting::RunCommand({"soxi", "-r", wav});
      EXPECT_EQ(info.out, "44100\n");
      EXPECT_EQ(dwtesting::RunCommand({"soxi", "-c", wav}).out, "2\n");
      EXPECT_EQ(dwtesting::RunCommand({"soxi", "-s", wav}).out, std::to_string(700 * 588) + "\n");
    }
  }
  BoxWindow box_;
};

TEST_F(Reading, FromTheRecorderWithJitterAndARetriedRead) {
  // The runs start late by these bytes in turn (the first, at the track's start, is exact);
  // the tail read, the 31st read, gets 0. The third read fails once and is retried a block on.
  Fault(4, "jitter:0,4,100,2000,7,52");
  Fault(4, "fail:D4:3:3/11");
  const std::string wav = dir_.Path("rec.wav");
  dir_.WriteFile("rec.wav", std::string(3 * 1024 * 1024, 'x'));  // a longer old file
  ASSERT_EQ(FromRecorder(wav), 0);
  ExpectTrackTwo(wav);
  EXPECT_EQ(box_.text, "WAV File Recording OK");
  EXPECT_EQ(box_.lastPosition, 100);
}

TEST_F(Reading, FromTheReaderWithJitterBothWays) {
  // Test read, first run, 29 runs at a 24-block stride, then the 10-block tail (the 32nd read).
  ASSERT_TRUE(dwemu::SetReadJitter(*Device(3), {0, 0, 12, -20, 400, -1000, 8, 0}));
  const std::string wav = dir_.Path("cd.wav");
  ASSERT_EQ(FromReader(wav), 0);
  ExpectTrackTwo(wav);
  // Every read stays inside the track: none reaches the next track's first block.
  for (const TraceLine& line : Trace()) {
    if (line.address != "0:3:0" || line.cdb.rfind("28", 0) != 0) continue;
    const int lba = (CdbByte(line.cdb, 2) << 24) | (CdbByte(line.cdb, 3) << 16) |
                    (CdbByte(line.cdb, 4) << 8) | CdbByte(line.cdb, 5);
    const int count = CdbByte(line.cdb, 7) * 256 + CdbByte(line.cdb, 8);
    EXPECT_LE(lba + count, 1300) << line.cdb;
  }
}

// Reads that start early or late, by a sample, a quarter block or a whole block, on every read
// the tail included: both readers place every run, the WAV equals the disc sample for sample.
// (The second value of each pattern lets a tail read that came early be read again.)
class Jitter : public Reading, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(Jitter, EveryRunIsPlacedOnBothReaders) {
  ASSERT_TRUE(dwemu::SetReadJitter(*Device(4), GetParam()));
  ASSERT_TRUE(dwemu::SetReadJitter(*Device(3), GetParam()));
  const std::string fromRecorder = dir_.Path("rec.wav"), fromReader = dir_.Path("cd.wav");
  ASSERT_EQ(FromRecorder(fromRecorder), 0);
  ExpectTrackTwo(fromRecorder);
  ASSERT_EQ(FromReader(fromReader), 0);
  ExpectTrackTwo(fromReader);
}

INSTANTIATE_TEST_SUITE_P(BothWays, Jitter,
                         ::testing::Values(std::vector<int>{-4, 0}, std::vector<int>{-588, 4},
                                           std::vector<int>{-2352, 0},
                                           std::vector<int>{2352, -2352, 0},
                                           std::vector<int>{588, -4, 100}));

// A run that agrees nowhere with the bytes held (reads always two blocks late) is not written
// as it came: the reading fails with 251 after its retries.
TEST_F(Reading, RunsThatCannotBePlacedFailTheReading) {
  ASSERT_TRUE(dwemu::SetReadJitter(*Device(4), {2 * 2352 + 1000}));
  ASSERT_TRUE(dwemu::SetReadJitter(*Device(3), {2 * 2352 + 1000}));
  EXPECT_EQ(FromRecorder(dir_.Path("rec.wav")), 251);
  EXPECT_EQ(FromReader(dir_.Path("cd.wav")), 251);
}

// Track lengths whose last runs meet the track's end exactly: 73 blocks leave exactly 27 after
// one full run, 100 blocks take runs at +23, +46, +69 and an 8-block tail at +92. Both readers
// give every block once, and the CD-ROM reader reads nothing past the last track.
TEST_F(Reading, LastRunsMeetTheTrackEnd) {
  for (const std::uint32_t length : {73u, 100u}) {
    SCOPED_TRACE(length);
    const std::string tag = std::to_string(length);
    ASSERT_TRUE(MakeWrittenCdr(dir_.Path("cdr" + tag), {600, length}));
    Insert(4, dir_.Path("cdr" + tag));
    std::string error;
    ASSERT_TRUE(
        dwemu::CreatePressedAudioMedium(dir_.Path("cd" + tag), {600, length}, NoiseBlock, &error))
        << error;
    Insert(3, dir_.Path("cd" + tag));
    const std::string recorderWav = dir_.Path("rec" + tag + ".wav"),
                      readerWav = dir_.Path("cd" + tag + ".wav");
    ASSERT_EQ(FromRecorder(recorderWav), 0);
    const auto seconds = static_cast<std::uint8_t>(length / 75),
               frames = static_cast<std::uint8_t>(length % 75);
    ASSERT_EQ(
        CDDAReadWav(0, 4, 2, 0, seconds, frames, 0, 0, 0, CDDA_COMMAND_READ, readerWav.c_str(), 0),
        0);
    for (const std::string& wav : {recorderWav, readerWav}) {
      const std::string bytes = dwtesting::ReadFile(wav);
      ASSERT_EQ(bytes.size(), 44u + length * kBlock) << wav;
      EXPECT_TRUE(bytes.substr(44) == AsString(TrackAudio(2, length))) << wav << ": samples differ";
    }
    for (const TraceLine& line : Trace()) {
      if (line.address != "0:3:0" || line.cdb.rfind("28", 0) != 0) continue;
      const std::uint32_t lba = (CdbByte(line.cdb, 2) << 24) | (CdbByte(line.cdb, 3) << 16) |
                                (CdbByte(line.cdb, 4) << 8) | CdbByte(line.cdb, 5);
      const std::uint32_t count = CdbByte(line.cdb, 7) * 256 + CdbByte(line.cdb, 8);
      EXPECT_LE(lba + count, 600 + length) << line.cdb;
    }
  }
}

TEST_F(Reading, FailuresAndTheirCodes) {
  const std::string wav = dir_.Path("x.wav");
  EXPECT_EQ(CDDAReadWav(0, 243, 2, 0, 4, 0, 0, 0, 0, 1, wav.c_str(), 0), CDDA_BAD_COMMAND);
  EXPECT_EQ(box_.fills, 0);                      // the box is left untouched
  EXPECT_EQ(FromReader(wav, 5), CDDA_CD_DRIVE);  // no such track in the table of contents
  EXPECT_EQ(box_.text, "Error in CD drive");
  EXPECT_EQ(CDDAReadWav(0, 2, 1, 0, 9, 25, 0, 0, 0, CDDA_COMMAND_READ, wav.c_str(), 0),
            CDDA_CD_DRIVE);
  EXPECT_EQ(FromRecorder(wav, 7), CDDA_NO_AUDIO_TRACK);
  EXPECT_EQ(CDDAReadWav(0, 243, 2, 0, 6, 0, 0, 0, 0, CDDA_COMMAND_READ, wav.c_str(), 0),
            CDDA_CDR_DRIVE);
  Fault(4, "fail:D4:2+:3/11");
  EXPECT_EQ(FromRecorder(wav), CDDA_SOURCE_DISC);  // six failed runs
  EXPECT_EQ(box_.text, "Error reading source disc");
}

TEST_F(Reading, AnEarlyAbortIsDiscarded) {
  CDDAAbort();
  const std::string wav = dir_.Path("early.wav");
  EXPECT_EQ(FromRecorder(wav), 0);
  int32_t version = 0;
  EXPECT_EQ(CDDAGetVersion(&version), 0);
  EXPECT_EQ(version, 7);
}

}  // namespace
}  // namespace audio_test
