// -o - and closed pipes: mkiso and copy send the image or the track to standard output through
// a private temporary folder under $TMPDIR that is gone afterwards; a reader that goes away or
// a full device is a failure (exit 1) with no success message, never a death by SIGPIPE.
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace dwcli_test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class StandardOutputTest : public CliTest {
 protected:
  void SetUp() override {
    dir_.MakeFile("src/big.bin", 3000000, 5);
    dir_.WriteFile("src/a.txt", "a");
    ASSERT_EQ(Cli({"new", "d.cdx"}).exitCode, 0);
    ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
    std::filesystem::create_directories(P("tmp"));
  }
  std::vector<std::string> Tmp() { return {"TMPDIR=" + P("tmp")}; }
  bool TmpIsEmpty() { return std::filesystem::is_empty(P("tmp")); }
};

TEST_F(StandardOutputTest, MkisoWritesTheImageToStandardOutput) {
  ASSERT_EQ(Cli({"mkiso", "d.cdx", "-o", P("file.iso"), "--blank"}).exitCode, 0);
  auto piped = Shell("\"$DWCLI\" mkiso d.cdx -o - --blank | cat > piped.iso", Tmp());
  ASSERT_EQ(piped.exitCode, 0) << Describe(piped);
  EXPECT_TRUE(Has(piped.err, "created successfully")) << Describe(piped);
  EXPECT_EQ(dwtesting::ReadFile(P("piped.iso")), dwtesting::ReadFile(P("file.iso")));
  EXPECT_TRUE(TmpIsEmpty());
  // No file named "-" appears, and an existing output is no question for standard output.
  EXPECT_FALSE(std::filesystem::exists(P("-")));
}

// The reader takes a few bytes and leaves; a full device takes none.
TEST_F(StandardOutputTest, AShortReadOrAFullDeviceIsAFailure) {
  struct Case {
    const char* script;
  } cases[] = {
      {"\"$DWCLI\" mkiso d.cdx -o - --blank | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}"},
      {"\"$DWCLI\" mkiso d.cdx -o - --blank >/dev/full"},
  };
  for (const Case& c : cases) {
    auto run = Shell(c.script, Tmp());
    EXPECT_EQ(run.exitCode, 1) << c.script << "\n" << Describe(run);
    EXPECT_TRUE(Has(run.err, "dwcli: standard output: ")) << Describe(run);
    EXPECT_FALSE(Has(run.err, "created successfully")) << Describe(run);
    EXPECT_TRUE(TmpIsEmpty()) << c.script;
  }
}

// Interrupted while the image goes out (the reader has stopped reading): the temporary folder
// goes with the program.
TEST_F(StandardOutputTest, AnInterruptRemovesTheTemporaryImage) {
  auto run = Shell(
      "mkfifo out; \"$DWCLI\" mkiso d.cdx -o - --blank >out 2>err & pid=$!; exec 3<out; "
      "until ls tmp/dwcli-*/image.iso >/dev/null 2>&1; do sleep 0.02; done; "
      "kill -INT $pid; wait $pid; status=$?; exec 3<&-; exit $status",
      Tmp());
  EXPECT_EQ(run.exitCode, 130) << Describe(run) << dwtesting::ReadFile(P("err"));
  EXPECT_TRUE(TmpIsEmpty());
  EXPECT_FALSE(Has(dwtesting::ReadFile(P("err")), "created successfully"));
}

// A data track comes as its image, an audio track as WAV.
TEST_F(StandardOutputTest, CopySendsTheTrackInItsOwnForm) {
  MakeRecorder();
  ASSERT_EQ(Drive({"burn", "d.cdx"}).exitCode, 0);
  ASSERT_EQ(Drive({"copy", "1", "-o", P("file.iso")}).exitCode, 0);
  auto piped = Shell("\"$DWCLI\" --virtual drive copy 1 -o - > piped.iso", Tmp());
  ASSERT_EQ(piped.exitCode, 0) << Describe(piped);
  EXPECT_TRUE(Has(piped.err, "Completed Successfully: -")) << Describe(piped);
  EXPECT_EQ(dwtesting::ReadFile(P("piped.iso")), dwtesting::ReadFile(P("file.iso")));
  EXPECT_TRUE(TmpIsEmpty());
  auto closed = Shell(
      "\"$DWCLI\" --virtual drive copy 1 -o - | head -c 10 >/dev/null; "
      "exit ${PIPESTATUS[0]}",
      Tmp());
  EXPECT_EQ(closed.exitCode, 1) << Describe(closed);
  EXPECT_FALSE(Has(closed.err, "Completed Successfully")) << Describe(closed);
  EXPECT_TRUE(TmpIsEmpty());

  MakeWav("w/one.wav", 400);
  ASSERT_EQ(Cli({"new", "a.cdx", "--mode", "audio"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "a.cdx", P("w/one.wav")}).exitCode, 0);
  ASSERT_EQ(Cli({"virtual", "create", P("audio-drive")}).exitCode, 0);
  ASSERT_EQ(Cli({"--virtual", P("audio-drive"), "burn", "a.cdx"}).exitCode, 0);
  auto wav = Shell("\"$DWCLI\" --virtual audio-drive copy 1 -o - > piped.wav", Tmp());
  ASSERT_EQ(wav.exitCode, 0) << Describe(wav);
  const std::string back = dwtesting::ReadFile(P("piped.wav"));
  ASSERT_GT(back.size(), 44u);
  EXPECT_EQ(back.substr(0, 4), "RIFF");
  EXPECT_EQ(back.substr(8, 4), "WAVE");
}

// Results that cannot be delivered are no success: `ls | true` ends with exit 1 and a message
// instead of a silent death by SIGPIPE (141).
TEST_F(StandardOutputTest, AClosedPipeIsAFailureNotADeath) {
  for (int i = 0; i < 2000; ++i) dir_.WriteFile("many/f" + std::to_string(i) + ".txt", "");
  ASSERT_EQ(Cli({"add", "d.cdx", P("many")}).exitCode, 0);
  auto ls = Shell("\"$DWCLI\" ls d.cdx /many | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}");
  EXPECT_EQ(ls.exitCode, 1) << Describe(ls);
  EXPECT_TRUE(Has(ls.err, "dwcli: standard output: Broken pipe")) << Describe(ls);
}

}  // namespace
}  // namespace dwcli_test
