// Nothing lost without being asked: without a terminal a question whose default would lose or
// hide data stops the command (exit 3) before anything changes; a layout that left entries out
// when it was opened is not saved over; existing outputs and drive folders are not replaced
// without --force, and a layout is never written over by its own image.
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace dwcli_test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

constexpr const char* kNeedsAnswer = "dwcli: needs an answer: run again with --yes or --no";

TEST_F(CliTest, ReplaceQuestionWithoutATerminalNeedsAnAnswer) {
  dir_.WriteFile("one/src/a.txt", "first a");
  dir_.WriteFile("two/src/a.txt", "second a");
  ASSERT_EQ(Cli({"new", "r.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "r.cdx", P("one/src")}).exitCode, 0);
  const std::string before = dwtesting::ReadFile(P("r.cdx"));

  auto add = Cli({"add", "r.cdx", P("two/src")});
  EXPECT_EQ(add.exitCode, 3) << Describe(add);
  EXPECT_TRUE(Has(add.err, kNeedsAnswer)) << add.err;
  EXPECT_TRUE(Has(add.err, "already contains a folder called src.")) << add.err;
  EXPECT_EQ(dwtesting::ReadFile(P("r.cdx")), before);

  // --yes replaces; --no keeps the old entry, which is an entry left out (exit 4).
  auto no = Cli({"--no", "add", "r.cdx", P("two/src")});
  EXPECT_EQ(no.exitCode, 4) << Describe(no);
  EXPECT_TRUE(Has(no.err, "skipped 1:\n  a.txt: an entry of that name already exists")) << no.err;
  auto yes = Cli({"--yes", "add", "r.cdx", P("two/src")});
  EXPECT_EQ(yes.exitCode, 0) << Describe(yes);
  EXPECT_TRUE(Has(Cli({"ls", "r.cdx", "/src", "--sources"}).out, P("two/src/a.txt")));
}

// Names that differ only in case meet in the layout: the second is a replace question, and
// declining it leaves the file out.
TEST_F(CliTest, ACaseOnlyDuplicateIsAskedAndCountedAsSkipped) {
  dir_.WriteFile("cs/Ab.txt", "1");
  dir_.WriteFile("cs/ab.TXT", "2");
  ASSERT_EQ(Cli({"new", "c.cdx", "--naming", "joliet"}).exitCode, 0);
  const std::string before = dwtesting::ReadFile(P("c.cdx"));
  EXPECT_EQ(Cli({"add", "c.cdx", P("cs")}).exitCode, 3);
  EXPECT_EQ(dwtesting::ReadFile(P("c.cdx")), before);
  auto no = Cli({"--no", "add", "c.cdx", P("cs")});
  EXPECT_EQ(no.exitCode, 4) << Describe(no);
  EXPECT_TRUE(Has(no.err, "skipped 1:")) << no.err;
}

// A harmless question keeps its default without a terminal: Confirm Delete's Yes.
TEST_F(CliTest, HarmlessQuestionsKeepTheirDefault) {
  dir_.WriteFile("src/a.txt", "a");
  ASSERT_EQ(Cli({"new", "h.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "h.cdx", P("src")}).exitCode, 0);
  auto rm = Cli({"rm", "h.cdx", "/src/a.txt"});
  EXPECT_EQ(rm.exitCode, 0) << Describe(rm);
  EXPECT_TRUE(Has(rm.err, "(default button)")) << rm.err;
}

// A later session burned without the last one loaded hides every earlier file: the warning's
// default Yes is not taken for an answer.
TEST_F(CliTest, LastSessionWarningWithoutATerminalNeedsAnAnswer) {
  MakeRecorder();
  dir_.WriteFile("first/a.txt", "first session");
  dir_.WriteFile("second/b.txt", "second session");
  ASSERT_EQ(Cli({"new", "one.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "one.cdx", P("first")}).exitCode, 0);
  auto first = Drive({"burn", "one.cdx"});
  ASSERT_EQ(first.exitCode, 0) << Describe(first);
  ASSERT_EQ(Cli({"new", "two.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "two.cdx", P("second")}).exitCode, 0);

  auto burn = Drive({"burn", "two.cdx"});
  EXPECT_EQ(burn.exitCode, 3) << Describe(burn);
  EXPECT_TRUE(Has(burn.err, kNeedsAnswer)) << burn.err;
  EXPECT_TRUE(Has(burn.err, "You have not loaded content of last session")) << burn.err;
  auto info = Drive({"info"});
  EXPECT_TRUE(Has(info.out, "Total Number of Track(s): 1")) << info.out;

  auto yes = Drive({"--yes", "burn", "two.cdx"});
  EXPECT_EQ(yes.exitCode, 0) << Describe(yes);
  EXPECT_TRUE(Has(Drive({"info"}).out, "Total Number of Session(s): 2"));
}

// A WAV missing when the layout is opened drops its track: `ls` says so with exit 4, a command
// that would save refuses (the file keeps the track), --force saves without it.
TEST_F(CliTest, ALayoutThatLostEntriesIsNotSavedOver) {
  const std::string a = MakeWav("a.wav", 300), b = MakeWav("b.wav", 300);
  ASSERT_EQ(Cli({"new", "au.cdx", "--mode", "audio"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "au.cdx", a, b}).exitCode, 0);
  std::filesystem::rename(b, P("away.wav"));
  const std::string before = dwtesting::ReadFile(P("au.cdx"));

  auto ls = Cli({"ls", "au.cdx"});
  EXPECT_EQ(ls.exitCode, 4) << Describe(ls);
  EXPECT_TRUE(Has(ls.err, "1 entries of the layout were left out")) << ls.err;
  for (const bool yes : {false, true}) {
    std::vector<std::string> args = {"add", "au.cdx", a};
    if (yes) args.insert(args.begin(), "--yes");  // --yes answers questions, it allows no loss
    auto add = Cli(args);
    EXPECT_EQ(add.exitCode, 1) << Describe(add);
    EXPECT_TRUE(Has(add.err, "not saved: 1 entries were left out")) << add.err;
    EXPECT_EQ(dwtesting::ReadFile(P("au.cdx")), before);
  }
  auto forced = Cli({"--force", "add", "au.cdx", a});
  EXPECT_EQ(forced.exitCode, 0) << Describe(forced);
  EXPECT_NE(dwtesting::ReadFile(P("au.cdx")), before);
}

// Outputs that exist are not replaced without --force; the layout itself never is.
TEST_F(CliTest, ExistingOutputsNeedForce) {
  dir_.WriteFile("src/a.txt", "a");
  ASSERT_EQ(Cli({"new", "d.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
  const std::string layout = dwtesting::ReadFile(P("d.cdx"));
  dir_.WriteFile("old.iso", "keep me");

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* said;
  };
  const std::vector<Case> cases = {
      {{"new", "d.cdx"}, 1, "already exists (run again with --force"},
      {{"mkiso", "d.cdx", "--blank", "-o", "old.iso"}, 1, "already exists"},
      {{"mkiso", "d.cdx", "--blank", "-o", "d.cdx"}, 1, "already exists"},
      {{"--force", "mkiso", "d.cdx", "--blank", "-o", "d.cdx"}, 1, "index file"},
      {{"--force", "mkiso", "d.cdx", "--blank", "-o", P("src/a.txt")}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() > 3 ? c.args.size() - 1 : 0]);
    auto result = Cli(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << Describe(result);
    EXPECT_TRUE(Has(result.err, c.said)) << result.err;
  }
  EXPECT_EQ(dwtesting::ReadFile(P("d.cdx")), layout);
  EXPECT_EQ(dwtesting::ReadFile(P("old.iso")), "keep me");
  EXPECT_EQ(dwtesting::ReadFile(P("src/a.txt")), "a");
  auto forced = Cli({"--force", "mkiso", "d.cdx", "--blank", "-o", "old.iso"});
  EXPECT_EQ(forced.exitCode, 0) << Describe(forced);
  EXPECT_EQ(dwtesting::ReadFile(P("old.iso")).size() % 2048, 0u);

  // copy and cdda read from a recorded disc.
  MakeRecorder();
  ASSERT_EQ(Drive({"burn", "d.cdx"}).exitCode, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"copy", "1", "-o", "old.iso"},
        {"cdda", "read", "--from", "0:4:0", "--track", "1", "-o", "old.iso"}}) {
    auto result = Drive(args);
    EXPECT_EQ(result.exitCode, 1) << Describe(result);
    EXPECT_TRUE(Has(result.err, "already exists")) << result.err;
  }
  EXPECT_EQ(dwtesting::ReadFile(P("old.iso")).size() % 2048, 0u);
}

// Only `virtual create` makes a drive, and not over one that is there.
TEST_F(CliTest, DriveFoldersAreNeitherMadeNorReplacedUnasked) {
  auto missing = Cli({"--virtual", P("nodrive"), "info"});
  EXPECT_EQ(missing.exitCode, 1) << Describe(missing);
  EXPECT_TRUE(Has(missing.err, "no emulated drive in this folder")) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(P("nodrive")));
  std::filesystem::create_directory(P("empty"));
  EXPECT_EQ(Cli({"--virtual", P("empty"), "info"}).exitCode, 1);
  EXPECT_TRUE(std::filesystem::is_empty(P("empty")));

  MakeRecorder();
  dir_.WriteFile("src/a.txt", "a");
  ASSERT_EQ(Cli({"new", "d.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "d.cdx", P("src")}).exitCode, 0);
  ASSERT_EQ(Drive({"burn", "d.cdx"}).exitCode, 0);
  auto again = Cli({"virtual", "create", DrivePath()});
  EXPECT_EQ(again.exitCode, 1) << Describe(again);
  EXPECT_TRUE(Has(again.err, "already holds an emulated drive")) << again.err;
  EXPECT_TRUE(Has(Drive({"info"}).out, "Total Number of Track(s): 1"));
  // A damaged state file and a missing medium are reported as what they are, and left alone.
  const std::string state = dwtesting::ReadFile(P("drive/drive.txt"));
  dir_.WriteFile("drive/drive.txt", "garbage\n");
  auto damaged = Drive({"info"});
  EXPECT_EQ(damaged.exitCode, 1) << Describe(damaged);
  EXPECT_TRUE(Has(damaged.err, "drive.txt: the drive's state file is damaged")) << damaged.err;
  EXPECT_EQ(dwtesting::ReadFile(P("drive/drive.txt")), "garbage\n");
  dir_.WriteFile("drive/drive.txt", "medium=gone\ntray=closed\nprevent=0\n");
  auto gone = Drive({"info"});
  EXPECT_EQ(gone.exitCode, 1) << Describe(gone);
  EXPECT_TRUE(Has(gone.err, "the medium in the drive is missing")) << gone.err;
  dir_.WriteFile("drive/drive.txt", state);
  EXPECT_TRUE(Has(Drive({"info"}).out, "Total Number of Track(s): 1"));

  auto forced = Cli({"--force", "virtual", "create", DrivePath()});
  EXPECT_EQ(forced.exitCode, 0) << Describe(forced);
  EXPECT_FALSE(Has(Drive({"info"}).out, "Total Number of Track(s): 1"));
}

}  // namespace
}  // namespace dwcli_test
