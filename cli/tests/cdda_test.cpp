// `dwcli cdda`: a WAV file recorded as an audio track through the audio libraries and read back
// into a WAV file; the recorded audio is the source's samples, exactly.
#include <string>

#include "cli_fixture.h"
#include "dwtesting/temp_dir.h"

namespace dwcli_test {
namespace {

class CddaTest : public CliTest {
 protected:
  void SetUp() override { MakeRecorder(); }
};

TEST_F(CddaTest, RecordAWavAndReadItBack) {
  const std::string wav = MakeWav("tone.wav", 400);
  auto record = Drive({"cdda", "record", "--to", "0:4:0", "--wav", wav});
  ASSERT_EQ(record.exitCode, 0) << Describe(record);

  auto read = Drive({"cdda", "read", "--from", "0:4:0", "--track", "1", "-o", P("back.wav")});
  ASSERT_EQ(read.exitCode, 0) << Describe(read);

  const std::string source = dwtesting::ReadFile(wav);
  const std::string back = dwtesting::ReadFile(P("back.wav"));
  ASSERT_GE(back.size(), source.size());
  // back.wav: its own header, then the recorded track: the source's samples, not shifted.
  EXPECT_TRUE(back.compare(44, source.size() - 44, source, 44) == 0);
  if (dwtesting::HaveTool("sox")) {
    // sox agrees: the difference of the two files is silence.
    auto diff = dwtesting::RunCommand(
        {"sox", "-m", "-v", "1", wav, "-v", "-1", P("back.wav"), "-n", "trim", "0", "5.3", "stat"});
    EXPECT_NE(diff.err.find("Maximum amplitude:     0.000000"), std::string::npos) << diff.err;
  }
}

// The libraries' bar is the program's progress: plain lines in a log, nothing with --quiet (it
// drew its bar of dots whatever was asked).
TEST_F(CddaTest, QuietSilencesTheBar) {
  const std::string wav = MakeWav("tone.wav", 400);
  auto record = Drive({"cdda", "record", "--to", "0:4:0", "--wav", wav});
  ASSERT_EQ(record.exitCode, 0) << Describe(record);
  EXPECT_NE(record.err.find("recording  100%"), std::string::npos) << Describe(record);
  EXPECT_EQ(record.err.find('\r'), std::string::npos) << Describe(record);
  auto read = Cli({"--quiet", "--virtual", DrivePath(), "cdda", "read", "--from", "0:4:0",
                   "--track", "1", "-o", P("back.wav")});
  ASSERT_EQ(read.exitCode, 0) << Describe(read);
  EXPECT_EQ(read.err.find('%'), std::string::npos) << Describe(read);
  EXPECT_EQ(read.err.find("[...."), std::string::npos) << Describe(read);
}

TEST_F(CddaTest, UsageErrorsAndRefusedSources) {
  EXPECT_EQ(Drive({"cdda"}).exitCode, 2);
  EXPECT_EQ(Drive({"cdda", "spin"}).exitCode, 2);
  EXPECT_EQ(Drive({"cdda", "read", "--track", "100"}).exitCode, 2);
  auto relative = Drive({"cdda", "record", "--to", "0:4:0", "--wav", "tone.wav"});
  EXPECT_EQ(relative.exitCode, 1) << Describe(relative);
  EXPECT_NE(relative.err.find("dwcli: .WAV file not found (code 231)"), std::string::npos)
      << Describe(relative);
  auto noTrack = Drive({"cdda", "read", "--from", "E:", "--track", "1", "-o", "x.wav"});
  EXPECT_EQ(noTrack.exitCode, 1) << Describe(noTrack);
  EXPECT_NE(noTrack.err.find("dwcli: Error in CD drive (code 228)"), std::string::npos)
      << Describe(noTrack);
  // Files named from the current folder, which the libraries see as absolute paths.
  MakeWav("here.wav", 400);
  auto here = Drive({"cdda", "record", "--to", "0:4:0", "--wav", "here.wav"});
  EXPECT_EQ(here.exitCode, 0) << Describe(here);
  auto back = Drive({"cdda", "read", "--from", "0:4:0", "--track", "1", "-o", "here-back.wav"});
  EXPECT_EQ(back.exitCode, 0) << Describe(back);
  EXPECT_GT(dwtesting::ReadFile(P("here-back.wav")).size(), 400u * 2352);
  EXPECT_EQ(Cli({"cdda", "--help"}).exitCode, 0);
}

}  // namespace
}  // namespace dwcli_test
