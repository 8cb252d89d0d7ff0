// dwcli on a terminal: the questions of the engine's dialogs asked and the typed answers taken,
// the progress bar drawn in place, Ctrl-C cancelling a copy or a verification and refused
// during a recording; and, without a terminal, progress as plain lines at every 5 % and every few
// seconds.
// The program runs on a pseudo-terminal; slow runs come from the emulator's speed model and its
// slow-command fault, configured through a devices file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "pty_session.h"

namespace dwcli_test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size()))
    ++count;
  return count;
}

class TerminalTest : public CliTest {
 protected:
  // The settings every run of the fixture gets, and the extra ones of a test.
  std::vector<std::string> Env(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> env = {
        "DWRIGHT_CONFIG_DIR=" + P("config"), "XDG_CONFIG_HOME=" + P("config"),
        "XDG_DATA_HOME=" + P("data"),        "DWRIGHT_SG=off",
        "DWRIGHT_CLOCK_SCALE=1000",          "TERM=xterm"};
    // A setting given again replaces the fixture's.
    for (const std::string& mine : extra) {
      const std::string name = mine.substr(0, mine.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
      env.push_back(mine);
    }
    return env;
  }

  // Starts dwcli on a fresh terminal.
  void Start(PtySession& pty, const std::vector<std::string>& args,
             const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> argv = {DWCLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(pty.Start(argv, Env(extraEnv), dir_.path()));
  }

  // A devices file offering the test's recorder with a speed and faults of the emulator; the
  // commands then use it without --virtual.
  std::string SlowRecorder(const std::string& lines) {
    return "DWRIGHT_DEVICES=" +
           dir_.WriteFile("devices.conf", "real-devices = off\n[adapter]\n[device 4:0]\nmedium = " +
                                              DrivePath() + "\n" + lines);
  }

  // A recorded disc whose data track holds one file of 6 MB (about 3000 blocks).
  void RecordDisc() {
    MakeRecorder();
    dir_.MakeFile("src/big.bin", 6000000, 7);
    ASSERT_EQ(Cli({"new", "d.cdx"}).exitCode, 0);
    ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
    auto burn = Drive({"burn", "d.cdx"});
    ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  }
};

// Adding a folder a second time: the folder question answered Yes, the first file's No keeps
// the old source, the second file's Yes to All replaces it and every file after it unasked.
TEST_F(TerminalTest, ReplaceQuestionsTakeTheTypedAnswers) {
  dir_.WriteFile("one/src/a.txt", "first a");
  dir_.WriteFile("one/src/b.txt", "first b");
  dir_.WriteFile("one/src/zsub/c.txt", "first c");
  dir_.WriteFile("two/src/a.txt", "second a, longer");
  dir_.WriteFile("two/src/b.txt", "second b, longer");
  dir_.WriteFile("two/src/zsub/c.txt", "second c, longer");
  ASSERT_EQ(Cli({"new", "r.cdx", "--naming", "joliet"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "r.cdx", P("one/src")}).exitCode, 0);

  PtySession pty;
  Start(pty, {"add", "r.cdx", P("two/src")});
  const std::string prompt = "[y] Yes, [a] Yes to All, [n] No, [c] Cancel? ";
  ASSERT_TRUE(pty.WaitFor("Confirm Folder Replace:")) << pty.output();
  ASSERT_TRUE(pty.WaitFor("already contains a folder called src.")) << pty.output();
  ASSERT_TRUE(pty.WaitFor(prompt)) << pty.output();
  pty.Type("y\r");
  ASSERT_TRUE(pty.WaitFor("Confirm File Replace:")) << pty.output();
  ASSERT_TRUE(pty.WaitFor("already contains a file called a.txt.")) << pty.output();
  ASSERT_TRUE(pty.WaitFor(prompt)) << pty.output();
  pty.Type("n\r");
  ASSERT_TRUE(pty.WaitFor("already contains a file called b.txt.")) << pty.output();
  ASSERT_TRUE(pty.WaitFor(prompt)) << pty.output();
  pty.Type("a\r");
  // The declined a.txt is an entry left out.
  EXPECT_EQ(pty.Finish(), 4) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "skipped 1:")) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "a.txt: an entry of that name already exists (replace declined"))
      << pty.output();
  EXPECT_EQ(Count(pty.output(), prompt), 3) << pty.output();
  // b.txt and zsub/c.txt replaced; a.txt kept is not counted as added.
  EXPECT_TRUE(Has(pty.output(), "2 files and 0 folders added to")) << pty.output();
  // A drop of a few files shows no progress bar.
  EXPECT_FALSE(Has(pty.output(), "adding [")) << pty.output();

  auto root = Cli({"ls", "r.cdx", "/src", "--sources"});
  EXPECT_TRUE(Has(root.out, "<- " + P("one/src/a.txt"))) << root.out;
  EXPECT_TRUE(Has(root.out, "<- " + P("two/src/b.txt"))) << root.out;
  auto sub = Cli({"ls", "r.cdx", "/src/zsub", "--sources"});
  EXPECT_TRUE(Has(sub.out, "<- " + P("two/src/zsub/c.txt"))) << sub.out;
}

// Cancel at the folder question stops the drop; nothing of the second folder is taken.
TEST_F(TerminalTest, ReplaceQuestionCancelled) {
  dir_.WriteFile("one/src/a.txt", "first a");
  dir_.WriteFile("two/src/a.txt", "second a, longer");
  ASSERT_EQ(Cli({"new", "r.cdx", "--naming", "joliet"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "r.cdx", P("one/src")}).exitCode, 0);
  PtySession pty;
  Start(pty, {"add", "r.cdx", P("two/src")});
  ASSERT_TRUE(pty.WaitFor("Cancel? ")) << pty.output();
  pty.Type("c\r");
  EXPECT_EQ(pty.Finish(), 1) << pty.output();
  EXPECT_TRUE(Has(Cli({"ls", "r.cdx", "/src", "--sources"}).out, "<- " + P("one/src/a.txt")));
}

// ISO 9660 naming: the Invalid Name dialog takes a name typed over the suggestion, and Enter
// keeps the suggestion.
TEST_F(TerminalTest, InvalidNameTakesATypedName) {
  dir_.WriteFile("in/data.old/f.txt", "f");
  // The name rule asks only without Rock Ridge (its entries keep any name up to 255 bytes).
  ASSERT_EQ(Cli({"new", "i.cdx", "--naming", "iso9660", "--rock-ridge=off"}).exitCode, 0);
  PtySession pty;
  Start(pty, {"add", "i.cdx", P("in/data.old")});
  const std::string prompt = "[r] Rename, [a] Rename All, [s] Skip, [c] Cancel? ";
  ASSERT_TRUE(pty.WaitFor("Name: data.old")) << pty.output();
  ASSERT_TRUE(pty.WaitFor("Directory name cannot have extension.")) << pty.output();
  ASSERT_TRUE(pty.WaitFor(prompt)) << pty.output();
  pty.Type("r\r");
  ASSERT_TRUE(pty.WaitFor("Suggested Name [DATA]: ")) << pty.output();
  pty.Type("MYDIR\r");
  ASSERT_TRUE(pty.WaitFor("Name: f.txt")) << pty.output();
  ASSERT_TRUE(pty.WaitFor(prompt)) << pty.output();
  pty.Type("r\r");
  ASSERT_TRUE(pty.WaitFor("Suggested Name [F.TXT]: ")) << pty.output();
  pty.Type("\r");
  EXPECT_EQ(pty.Finish(), 0) << pty.output();
  auto root = Cli({"ls", "i.cdx", "/"});
  EXPECT_TRUE(Has(root.out, "MYDIR")) << root.out;
  EXPECT_FALSE(Has(root.out, "DATA ")) << root.out;
  EXPECT_TRUE(Has(Cli({"ls", "i.cdx", "/MYDIR"}).out, "F.TXT"));
}

// Ctrl-C during a copy: the engine's pump is switched off, the copy ends with "cancelled" and
// the partial file is removed. Every drive command is slowed, so the copy lasts seconds.
TEST_F(TerminalTest, CtrlCCancelsACopy) {
  RecordDisc();
  PtySession pty;
  Start(pty, {"copy", "1", "-o", P("back.iso")},
        {SlowRecorder("fault = slow:20\n"), "DWRIGHT_CLOCK_SCALE=1"});
  ASSERT_TRUE(pty.WaitFor("Copying track ...")) << pty.output();
  // The bar is drawn in place with its percentage.
  ASSERT_TRUE(pty.WaitFor("copying [")) << pty.output();
  ASSERT_TRUE(pty.WaitFor("%")) << pty.output();
  pty.Type("\x03");
  const auto pressed = std::chrono::steady_clock::now();
  EXPECT_EQ(pty.Finish(), 1) << pty.output();
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(2)) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "dwcli: cancelling ...")) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "dwcli: Job cancelled by user (code 201)")) << pty.output();
  EXPECT_FALSE(Has(pty.output(), "Completed Successfully")) << pty.output();
  EXPECT_TRUE(dwtesting::ReadFile(P("back.iso")).empty());
}

// Ctrl-C while an image is written ends the program and removes the half-written image, for
// mkiso and for the temporary image of a recording. A large sparse source keeps the writing
// going for a while; a run that ends before the key reached it proves nothing and is skipped.
TEST_F(TerminalTest, CtrlCDuringImageWritingRemovesThePartialImage) {
  MakeRecorder();
  std::filesystem::create_directories(P("src"));
  std::filesystem::resize_file(dir_.WriteFile("src/huge.bin", ""), 400u << 20);
  ASSERT_EQ(Cli({"new", "i.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "i.cdx", P("src")}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    std::string image;
    bool asked;  // the blank-medium question comes first
    std::string bar;
  };
  const Case cases[] = {
      {{"mkiso", "i.cdx", "--blank", "-o", P("out.iso")}, P("out.iso"), false, "writing ["},
      {{"--virtual", DrivePath(), "burn", "i.cdx", "--temp-image"},
       P("_TEMP$$$.ISO"),
       true,
       "image ["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    PtySession pty;
    Start(pty, c.args);
    if (c.asked) {
      ASSERT_TRUE(pty.WaitFor("[y] Yes, [n] No? ")) << pty.output();
      pty.Type("y\r");
    }
    ASSERT_TRUE(pty.WaitFor(c.bar)) << pty.output();
    pty.Type("\x03");
    const int exit = pty.Finish();
    if (exit == 0) GTEST_SKIP() << "the image was whole before Ctrl-C arrived";
    EXPECT_EQ(exit, 128 + SIGINT) << pty.output();
    EXPECT_FALSE(std::filesystem::exists(c.image)) << pty.output();
  }
}

// Ctrl-C while `cdda read` reads a track stops it through the library's abort, and the short
// WAV file is removed; while `cdda record` records, Ctrl-C is refused.
TEST_F(TerminalTest, CtrlCStopsACddaReadAndIsRefusedDuringACddaRecording) {
  MakeRecorder();
  const std::string wav = MakeWav("tone.wav", 2000);
  {
    PtySession pty;
    Start(pty, {"cdda", "record", "--to", "0:4:0", "--wav", wav},
          {SlowRecorder("fault = slow:2\n"), "DWRIGHT_CLOCK_SCALE=1"});
    ASSERT_TRUE(pty.WaitFor("[#")) << pty.output();
    pty.Type("\x03");
    ASSERT_TRUE(pty.WaitFor("dwcli: a recording cannot be cancelled; wait until it has ended"))
        << pty.output();
    EXPECT_EQ(pty.Finish(), 0) << pty.output();
  }
  PtySession pty;
  Start(pty, {"cdda", "read", "--from", "0:4:0", "--track", "1", "-o", P("back.wav")},
        {SlowRecorder("fault = slow:20\n"), "DWRIGHT_CLOCK_SCALE=1"});
  // The first run is read: an abort before it would be discarded.
  ASSERT_TRUE(pty.WaitFor("[#")) << pty.output();
  pty.Type("\x03");
  EXPECT_EQ(pty.Finish(), 1) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "dwcli: User Abort (code 254)")) << pty.output();
  EXPECT_FALSE(std::filesystem::exists(P("back.wav")));
}

// With --quiet the terminal gets no bar; the copy itself is complete.
TEST_F(TerminalTest, QuietDrawsNoProgress) {
  RecordDisc();
  PtySession pty;
  Start(pty, {"--quiet", "copy", "1", "-o", P("back.iso")},
        {SlowRecorder("fault = slow:2\n"), "DWRIGHT_CLOCK_SCALE=1"});
  EXPECT_EQ(pty.Finish(), 0) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "Completed Successfully")) << pty.output();
  EXPECT_FALSE(Has(pty.output(), "copying")) << pty.output();
  EXPECT_FALSE(Has(pty.output(), "%")) << pty.output();
  // New layouts carry POSIX attributes: the root's continuation area adds one block.
  EXPECT_EQ(dwtesting::ReadFile(P("back.iso")).size(), 2958u * 2048);
}

// On a narrow terminal the live line keeps to one row (a wrapped line would leave rows behind
// as it is redrawn): the bar shrinks and the figures stay.
TEST_F(TerminalTest, NarrowTerminalKeepsTheBarOnOneRow) {
  RecordDisc();
  PtySession pty;
  std::vector<std::string> argv = {DWCLI_PATH, "copy", "1", "-o", P("back.iso")};
  ASSERT_TRUE(pty.Start(argv, Env({SlowRecorder("fault = slow:2\n"), "DWRIGHT_CLOCK_SCALE=1"}),
                        dir_.path(), 40));
  EXPECT_EQ(pty.Finish(), 0) << pty.output();
  std::string row;
  int bars = 0;
  for (char c : pty.output() + "\n") {
    if (c != '\r' && c != '\n') {
      row += c;
      continue;
    }
    if (row.rfind("\033[K", 0) == 0) row.erase(0, 3);
    if (row.rfind("copying ", 0) == 0) {
      ++bars;
      EXPECT_LE(row.size(), 39u) << row;
      EXPECT_TRUE(Has(row, "%")) << row;
    }
    row.clear();
  }
  EXPECT_GE(bars, 2) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "copying [")) << pty.output();
}

// A message box on the terminal: an answer that is none of the buttons asks again; the button's
// letter or its whole label answers.
TEST_F(TerminalTest, MessageBoxAskedOnTheTerminal) {
  dir_.WriteFile("a.txt", "a");
  ASSERT_EQ(Cli({"new", "q.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "q.cdx", P("a.txt")}).exitCode, 0);
  {
    PtySession pty;
    Start(pty, {"rm", "q.cdx", "/a.txt"});
    ASSERT_TRUE(pty.WaitFor("Confirm Delete: Are you sure you want to delete a.txt?"))
        << pty.output();
    ASSERT_TRUE(pty.WaitFor("[y] Yes, [n] No? ")) << pty.output();
    pty.Type("maybe\r");
    ASSERT_TRUE(pty.WaitFor("[y] Yes, [n] No? ")) << pty.output();
    pty.Type("n\r");
    EXPECT_EQ(pty.Finish(), 0) << pty.output();
    EXPECT_FALSE(Has(pty.output(), "(default button)")) << pty.output();
  }
  EXPECT_TRUE(Has(Cli({"ls", "q.cdx", "/"}).out, "a.txt"));
  {
    PtySession pty;
    Start(pty, {"rm", "q.cdx", "/a.txt"});
    ASSERT_TRUE(pty.WaitFor("[y] Yes, [n] No? ")) << pty.output();
    pty.Type("Yes\r");
    EXPECT_EQ(pty.Finish(), 0) << pty.output();
  }
  EXPECT_FALSE(Has(Cli({"ls", "q.cdx", "/"}).out, "a.txt"));
}

// Without a terminal the bar becomes plain lines, the first after a second and then at most
// one a second: n lines take at least n seconds.
// The percentages of the progress lines of a log, and the times left they promise (seconds).
struct LogLines {
  std::vector<int> percents;
  std::vector<int> secondsLeft;
  bool rated = false;
};

LogLines ProgressLines(const std::string& err, const std::string& phase) {
  LogLines lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(phase + " ", 0) != 0) continue;
    lines.percents.push_back(std::atoi(line.c_str() + phase.size()));
    if (line.find("B/s") != std::string::npos) lines.rated = true;
    int minutes = 0, seconds = 0;
    const std::size_t left = line.find(" left");
    if (left != std::string::npos &&
        std::sscanf(line.c_str() + line.rfind(' ', left - 1) + 1, "%d:%d", &minutes, &seconds) == 2)
      lines.secondsLeft.push_back(minutes * 60 + seconds);
  }
  return lines;
}

// Off a terminal (a log): a line at every 5 % and every few seconds, with the rate and the time
// left once they can be told; no bar, no carriage returns.
TEST_F(TerminalTest, PlainProgressLinesAtEveryFivePercentWithRateAndTimeLeft) {
  RecordDisc();
  const auto start = std::chrono::steady_clock::now();
  auto copy = Cli({"copy", "1", "-o", P("back.iso")},
                  {SlowRecorder("fault = slow:10\n"), "DWRIGHT_CLOCK_SCALE=1"});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(copy.exitCode, 0) << Describe(copy);
  const LogLines lines = ProgressLines(copy.err, "copying");
  ASSERT_GE(lines.percents.size(), 2u) << Describe(copy);
  // One line per 5 % step, one more every 3 seconds at most, and the last state.
  EXPECT_LE(lines.percents.size(), 21u + static_cast<std::size_t>(seconds / 3) + 1)
      << Describe(copy);
  EXPECT_TRUE(std::is_sorted(lines.percents.begin(), lines.percents.end())) << Describe(copy);
  EXPECT_EQ(lines.percents.back(), 100) << Describe(copy);
  EXPECT_TRUE(lines.rated) << Describe(copy);
  EXPECT_FALSE(lines.secondsLeft.empty()) << Describe(copy);
  EXPECT_FALSE(Has(copy.err, "\r")) << Describe(copy);
  EXPECT_FALSE(Has(copy.err, "[")) << Describe(copy);
}

// A recording at the recorder's own pace spends a second or more on its lead-in before the
// first block moves; the time left is measured from what moved, so it never promises minutes
// for a burn of seconds (it said "1:34 left" for one of five).
TEST_F(TerminalTest, TheTimeLeftOfARecordingComesFromWhatMoved) {
  MakeRecorder();
  dir_.MakeFile("src/big.bin", 3000000, 7);
  ASSERT_EQ(Cli({"new", "d.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
  const auto start = std::chrono::steady_clock::now();
  auto burn = Cli({"--virtual", DrivePath(), "burn", "d.cdx"}, {"DWRIGHT_CLOCK_SCALE=1"});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  const LogLines lines = ProgressLines(burn.err, "writing");
  ASSERT_FALSE(lines.percents.empty()) << Describe(burn);
  EXPECT_EQ(lines.percents.back(), 100) << Describe(burn);
  // Generous: the estimate may waver, but never by minutes.
  for (int left : lines.secondsLeft) EXPECT_LE(left, 2 * seconds + 5) << Describe(burn);
}

// Ctrl-C during source verification: the walk stops at the next file and the verification is
// reported cancelled. Many files, and a terminal that is read only after the key, keep the
// walk from ending first: the program waits on its full terminal until the key flushes it.
TEST_F(TerminalTest, CtrlCCancelsAVerification) {
  for (int i = 0; i < 3000; ++i) dir_.WriteFile("many/file" + std::to_string(i) + ".txt", "");
  ASSERT_EQ(Cli({"new", "v.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "v.cdx", P("many")}).exitCode, 0);
  PtySession pty;
  Start(pty, {"verify", "v.cdx"});
  ASSERT_TRUE(pty.WaitFor("Verify: ")) << pty.output();
  pty.Type("\x03");
  EXPECT_EQ(pty.Finish(), 1) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "dwcli: Job cancelled by user (code 201)")) << pty.output();
  EXPECT_FALSE(Has(pty.output(), "Verification completed successfully!")) << pty.output();
  EXPECT_FALSE(Has(pty.output(), "missing or unreadable")) << pty.output();
}

// Ctrl-C during a recording is refused: the recording goes on to its end and the disc holds
// the track. The recorder writes at the speed of a real one (the clock sped up ten times).
TEST_F(TerminalTest, CtrlCDuringARecordingIsRefused) {
  MakeRecorder();
  dir_.MakeFile("src/big.bin", 6000000, 7);
  ASSERT_EQ(Cli({"new", "d.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
  PtySession pty;
  // A buffer of 1200 blocks lets the stream stall for most of a second on a loaded machine.
  Start(pty, {"burn", "d.cdx"},
        {SlowRecorder("speed = real\nbuffer = 1200\n"), "DWRIGHT_CLOCK_SCALE=10"});
  ASSERT_TRUE(pty.WaitFor("Track 1: Writing ...")) << pty.output();
  ASSERT_TRUE(pty.WaitFor("writing [")) << pty.output();
  pty.Type("\x03");
  ASSERT_TRUE(pty.WaitFor("dwcli: a recording cannot be cancelled; wait until it has ended"))
      << pty.output();
  EXPECT_EQ(pty.Finish(), 0) << pty.output();
  const std::string& out = pty.output();
  EXPECT_TRUE(Has(out, "Completed Successfully")) << out;
  // The bar is redrawn in place up to its end, with a rate.
  EXPECT_GE(Count(out, "\r\033[Kwriting ["), 10) << out;
  EXPECT_TRUE(Has(out, "[##############################] 100%")) << out;
  EXPECT_TRUE(Has(out, "B/s")) << out;
  // The engine's status texts as they changed.
  EXPECT_TRUE(Has(out, "Closing Session, this takes a few minutes ...")) << out;

  auto info = Drive({"info"});
  ASSERT_EQ(info.exitCode, 0) << Describe(info);
  EXPECT_TRUE(Has(info.out, "Total Number of Track(s): 1")) << info.out;
  EXPECT_TRUE(Has(info.out, "Length: 2958 Blocks")) << info.out;
}

// SIGTERM and SIGHUP are taken as Ctrl-C is: a copy is cancelled and leaves no file, a
// recording is refused and goes on to its end; then the program exits with 128 + the signal.
TEST_F(TerminalTest, TermAndHupCancelACopyAndWaitForARecording) {
  RecordDisc();
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    PtySession pty;
    std::filesystem::remove(P("back.iso"));
    Start(pty, {"copy", "1", "-o", P("back.iso")},
          {SlowRecorder("fault = slow:20\n"), "DWRIGHT_CLOCK_SCALE=1"});
    ASSERT_TRUE(pty.WaitFor("copying [")) << pty.output();
    pty.Signal(signal);
    EXPECT_EQ(pty.Finish(), 128 + signal) << pty.output();
    EXPECT_TRUE(Has(pty.output(), "dwcli: cancelling ...")) << pty.output();
    EXPECT_FALSE(Has(pty.output(), "Completed Successfully")) << pty.output();
    EXPECT_TRUE(dwtesting::ReadFile(P("back.iso")).empty());
  }

  ASSERT_EQ(Cli({"--force", "virtual", "create", DrivePath()}).exitCode, 0);
  PtySession pty;
  Start(pty, {"burn", "d.cdx"},
        {SlowRecorder("speed = real\nbuffer = 1200\n"), "DWRIGHT_CLOCK_SCALE=10"});
  ASSERT_TRUE(pty.WaitFor("writing [")) << pty.output();
  pty.Signal(SIGTERM);
  ASSERT_TRUE(pty.WaitFor("dwcli: a recording cannot be cancelled; wait until it has ended"))
      << pty.output();
  EXPECT_EQ(pty.Finish(), 128 + SIGTERM) << pty.output();
  EXPECT_TRUE(Has(pty.output(), "Completed Successfully")) << pty.output();
  EXPECT_TRUE(Has(Drive({"info"}).out, "Total Number of Track(s): 1"));
}

// A recording killed outright (SIGKILL: nothing of the program runs) leaves the drive with
// removal prevented; the next command that opens the drive finds the holder gone and clears
// it, so the disc can be taken out (it stayed locked for good).
TEST_F(TerminalTest, AKilledRecordingLeavesNoLockedTray) {
  MakeRecorder();
  dir_.MakeFile("src/big.bin", 3000000, 7);
  ASSERT_EQ(Cli({"new", "d.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
  PtySession pty;
  Start(pty, {"burn", "d.cdx"},
        {SlowRecorder("speed = real\nbuffer = 1200\n"), "DWRIGHT_CLOCK_SCALE=10"});
  ASSERT_TRUE(pty.WaitFor("writing [")) << pty.output();
  ASSERT_TRUE(Has(dwtesting::ReadFile(DrivePath() + "/drive.txt"), "prevent=1"));
  pty.Signal(SIGKILL);
  EXPECT_EQ(pty.Finish(), 128 + SIGKILL) << pty.output();
  auto status = Drive({"virtual", "status"});
  EXPECT_FALSE(Has(status.out, "removal prevented")) << Describe(status);
  auto eject = Drive({"virtual", "eject"});
  EXPECT_EQ(eject.exitCode, 0) << Describe(eject);
}

}  // namespace
}  // namespace dwcli_test
