// The test-support helpers: temporary folders and the outside-tool runner.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "dwtesting/recording_restarter.h"
#include "dwtesting/run_command.h"
#include "dwtesting/temp_dir.h"

namespace {

// Exercises the test helpers against the real file system and real command-line tools. Inner
// scopes end a helper's life early, so that what its destructor leaves behind can be checked
// afterwards.
TEST(TempDir, MakesFilesAndRemovesEverything) {
  std::string kept;
  {
    dwtesting::TempDir dir;
    kept = dir.path();
    std::string f = dir.MakeFile("x/y/z.bin", 5000, 3);
    std::string content = dwtesting::ReadFile(f);
    ASSERT_EQ(content.size(), 5000u);
    // Offset 2400 lies past the first 2352-byte block, so the block term takes part in the check.
    EXPECT_EQ(static_cast<std::uint8_t>(content[2400]), dwtesting::PatternByte(2400, 3));
    EXPECT_NE(dwtesting::PatternByte(10, 3), dwtesting::PatternByte(10, 4));
    EXPECT_NE(dwtesting::PatternByte(10, 0), dwtesting::PatternByte(2352 + 10, 0));
    // The explicit length 3 keeps the zero byte and the b after it; a plain literal would stop at
    // the zero.
    EXPECT_EQ(dwtesting::ReadFile(dir.WriteFile("t.txt", std::string("a\0b", 3))),
              std::string("a\0b", 3));
  }
  struct stat st {};
  EXPECT_NE(stat(kept.c_str(), &st), 0);
}

TEST(RunCommand, CapturesBothStreamsAndExitCode) {
  ASSERT_TRUE(dwtesting::HaveTool("sh"));
  EXPECT_FALSE(dwtesting::HaveTool("no-such-tool-anywhere"));
  auto r = dwtesting::RunCommand({"sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  // Arguments reach the program unchanged: no shell in between.
  auto echo = dwtesting::RunCommand({"printf", "%s|", "a b", "$HOME", ";ls"});
  EXPECT_EQ(echo.out, "a b|$HOME|;ls|");
  // The lookup fails before any fork, so 127 comes from RunCommand itself.
  auto missing = dwtesting::RunCommand({"no-such-tool-anywhere"});
  EXPECT_EQ(missing.exitCode, 127);
}

TEST(RunCommand, InputEnvironmentAndFolder) {
  std::string big(300000, 'x');  // more than a pipe holds
  dwtesting::CommandOptions options;
  options.input = big;
  auto r = dwtesting::RunCommand({"wc", "-c"}, options);
  // stoul skips leading blanks and stops at the newline, so padding in the output of wc doesn't
  // matter.
  EXPECT_EQ(std::stoul(r.out), big.size());
  dwtesting::CommandOptions env;
  env.env = {"DWRIGHT_CLOCK_SCALE=25"};
  env.workdir = "/";
  // The shell expands the variable, so printing 25 proves it reached the child's environment, and
  // pwd proves the folder change.
  auto e = dwtesting::RunCommand({"sh", "-c", "echo $DWRIGHT_CLOCK_SCALE; pwd"}, env);
  EXPECT_EQ(e.out, "25\n/\n");
}

TEST(RecordingRestarter, CountsRequests) {
  {
    dwtesting::RecordingRestarter restarter;
    EXPECT_FALSE(dwhost::RequestRestart());
    EXPECT_FALSE(dwhost::RequestRestart());
    // Both requests were refused, yet both are counted.
    EXPECT_EQ(restarter.requests(), 2);
  }
  // The restarter is gone by now, so the request takes the path that writes to stderr. Capture has
  // to start before the call to catch the message.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(dwhost::RequestRestart());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("a restart is needed"), std::string::npos);
}

}  // namespace
