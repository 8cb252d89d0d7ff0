// Layout commands on temporary index files: folders with nested, long and UTF-8 names, the
// GUI's refusals of tracks ("Add Track Error"), free space, the 240-character path rule,
// editing, and the non-terminal answering rule for questions and the engine's dialogs.
#include <cctype>
#include <string>

#include "cli_fixture.h"

namespace dwcli_test {
namespace {

// The tests run dwcli commands on index files in a temporary folder and look for fragments of the
// printed text with Has. What one command saves in the index file is what the next one reads, so
// the order of the Cli calls within a test matters. Steps that build the layout mostly use ASSERT,
// because later checks mean nothing without them, while the behaviour under test mostly uses
// EXPECT so that one failure doesn't hide others. Two table-driven suites cover track refusals and
// the answers to a delete question, and the other tests each follow one layout through several
// commands.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(CliTest, FoldersWithNestedLongAndUtf8NamesAreListed) {
  MakeSources("src");
  ASSERT_EQ(Cli({"new", "j.cdx", "--naming", "joliet"}).exitCode, 0);
  // With --to "/" the folder lands in the root under its own name, which is why the next command
  // can address it as src/...
  auto added = Cli({"add", "j.cdx", "--to", "/", P("src")});
  ASSERT_EQ(added.exitCode, 0) << Describe(added);
  auto ls = Cli({"ls", "j.cdx", "src/Documents and Settings", "--sources"});
  ASSERT_EQ(ls.exitCode, 0) << Describe(ls);
  EXPECT_TRUE(Has(ls.out, "Quarterly Report of the Year 1996.doc")) << ls.out;
  EXPECT_TRUE(Has(ls.out, "Zürich Übersicht.txt")) << ls.out;
  EXPECT_TRUE(Has(ls.out, "level2")) << ls.out;
  // With --sources an entry is followed by "<- " and the path it was added from, so the check
  // fails if the UTF-8 name is altered either in the tree or in the stored source path.
  EXPECT_TRUE(Has(ls.out, "<- " + P("src/Documents and Settings/Zürich Übersicht.txt"))) << ls.out;
  // Given no tree path, ls describes the tracks and not the contents of a folder.
  auto tracks = Cli({"ls", "j.cdx"});
  EXPECT_TRUE(Has(tracks.out, "CD-ROM [Mode 1] Joliet")) << tracks.out;
  EXPECT_TRUE(Has(tracks.out, "Index File")) << tracks.out;
}

TEST_F(CliTest, EditingTheTree) {
  dir_.WriteFile("a.txt", "a");
  ASSERT_EQ(Cli({"new", "e.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "e.cdx", P("a.txt")}).exitCode, 0);
  EXPECT_EQ(Cli({"mkdir", "e.cdx", "/docs"}).exitCode, 0);
  // Making a folder that exists is an error and not a silent success. The exit status is 1, while
  // the number in "(code 4)" comes from the message.
  auto again = Cli({"mkdir", "e.cdx", "/docs"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(Has(again.err, "(code 4)")) << Describe(again);
  EXPECT_EQ(Cli({"rename", "e.cdx", "/docs", "papers"}).exitCode, 0);
  // The folder is renamed to the name of a file, so this holds only while files and folders share
  // one set of names within their parent.
  auto clash = Cli({"rename", "e.cdx", "/papers", "a.txt"});
  EXPECT_EQ(clash.exitCode, 1);
  EXPECT_TRUE(Has(clash.err, "Cannot rename papers. The new name a.txt already exists."))
      << Describe(clash);
  auto ls = Cli({"ls", "e.cdx", "/"});
  EXPECT_TRUE(Has(ls.out, "papers")) << ls.out;
  // The search covers the whole listing, so an entry added to this test must not have "docs" in
  // its name.
  EXPECT_FALSE(Has(ls.out, "docs")) << ls.out;
  EXPECT_EQ(Cli({"rm", "e.cdx", "/nothing"}).exitCode, 1);
  // The root itself can't be removed, and it has its own code, 5.
  auto root = Cli({"rm", "e.cdx", "/"});
  EXPECT_TRUE(Has(root.err, "(code 5)")) << Describe(root);
}

TEST_F(CliTest, SeparatorsWrittenTwiceInTreePathsStandForOne) {
  dir_.WriteFile("a.txt", "a");
  ASSERT_EQ(Cli({"new", "s.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"mkdir", "s.cdx", "//docs"}).exitCode, 0);
  // This path has no leading separator, a doubled one inside and one at the end. It must still
  // find the docs folder made from "//docs".
  ASSERT_EQ(Cli({"mkdir", "s.cdx", "docs//sub/"}).exitCode, 0);
  auto added = Cli({"add", "s.cdx", "--to", "docs//sub", P("a.txt")});
  ASSERT_EQ(added.exitCode, 0) << Describe(added);
  // The message shows the tree path with backslashes, \docs\sub here, although it was typed with
  // slashes. Both output streams are joined, so the check doesn't depend on which one carries the
  // message.
  EXPECT_TRUE(Has(added.err + added.out, "added to \\docs\\sub")) << Describe(added);
  // The literal is two backslashes in a row, so a doubled separator that reaches the printed path
  // fails here.
  EXPECT_FALSE(Has(added.err + added.out, "\\\\")) << Describe(added);
  auto ls = Cli({"ls", "s.cdx", "/docs/sub"});
  EXPECT_TRUE(Has(ls.out, "a.txt")) << ls.out;
}

struct TrackRefusal {
  const char* name;
  const char* mode;  // layout mode for dwcli new
  const char* file;  // made by the test: "short.iso", "other.txt", "slow.wav", "song.wav"
  // The text expected right after "Add Track Error: ", so it has to be the start of the message.
  const char* message;
  // The number printed as "(code N)" in the message. The exit status is 1 in each case.
  int code;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TrackRefusal. Without it a failure would print the struct as raw bytes.
void PrintTo(const TrackRefusal& c, std::ostream* os) { *os << c.name; }

class TrackRefusalTest : public CliTest, public ::testing::WithParamInterface<TrackRefusal> {};

TEST_P(TrackRefusalTest, AddTrackErrorMessage) {
  const TrackRefusal& c = GetParam();
  // A CD plays 75 blocks a second, so 100 blocks are about 1.3 seconds, under the minimum of 4
  // seconds (300 blocks). The other files have 400 blocks, about 5.3 seconds, so length isn't what
  // gets them refused.
  dir_.MakeFile("short.iso", 2048 * 100);
  dir_.MakeFile("other.txt", 2048 * 400);
  // The name ends in .wav but the content isn't a WAV file, so it passes the check of the
  // extension and fails on the format.
  dir_.MakeFile("noise.wav", 2352 * 400);
  MakeWav("song.wav", 400);
  std::vector<std::string> create = {"new", "t.cdx", "--mode", c.mode};
  // A cdrom layout otherwise takes files and folders into its tree. With --images, add treats the
  // file as a whole track, which the cdrom cases need to reach the track checks.
  if (std::string(c.mode) == "cdrom") create.push_back("--images");
  ASSERT_EQ(Cli(create).exitCode, 0);
  auto result = Cli({"add", "t.cdx", P(c.file)});
  EXPECT_EQ(result.exitCode, 1) << Describe(result);
  EXPECT_TRUE(Has(result.err, std::string("Add Track Error: ") + c.message)) << Describe(result);
  EXPECT_TRUE(Has(result.err, "(code " + std::to_string(c.code) + ")")) << Describe(result);
}

// In the mixed case song.wav is a valid WAV, refused only because the first track of a mixed
// layout must be data. It therefore gets the same text and code 18 as in a cdrom layout.
INSTANTIATE_TEST_SUITE_P(Cases, TrackRefusalTest,
                         ::testing::Values(TrackRefusal{"TooShort", "cdrom", "short.iso",
                                                        "A track must be at least 4 seconds", 7},
                                           TrackRefusal{"AudioNeedsWav", "audio", "other.txt",
                                                        "File added must be in .WAV extension", 17},
                                           TrackRefusal{"CdromNeedsIso", "cdrom", "song.wav",
                                                        "File added must be in .ISO extension", 18},
                                           TrackRefusal{"WavNotAudio", "audio", "noise.wav",
                                                        ".WAV file is not in 44.1Khz format.", 15},
                                           TrackRefusal{"MixedFirstIsData", "mixed", "song.wav",
                                                        "File added must be in .ISO extension",
                                                        18}),
                         [](const ::testing::TestParamInfo<TrackRefusal>& info) {
                           // The name becomes part of the test's name, so each must be unique and
                           // made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST_F(CliTest, AudioTracksAreAddedAndListed) {
  MakeWav("one.wav", 400);
  MakeWav("two.wav", 300);
  ASSERT_EQ(Cli({"new", "a.cdx", "--mode", "audio"}).exitCode, 0);
  auto added = Cli({"add", "a.cdx", P("one.wav"), P("two.wav")});
  ASSERT_EQ(added.exitCode, 0) << Describe(added);
  auto ls = Cli({"ls", "a.cdx"});
  // The total is the sum of the tracks: 400 + 300 = 700 blocks.
  EXPECT_TRUE(Has(ls.out, "2 Tracks, 700 Blocks used")) << ls.out;
  EXPECT_TRUE(Has(ls.out, "one.wav")) << ls.out;
  EXPECT_TRUE(Has(ls.out, "400 Blocks")) << ls.out;
  // Tracks are numbered from 1, so this removes one.wav and leaves the 300 blocks of two.wav.
  EXPECT_EQ(Cli({"--yes", "rm", "a.cdx", "--track", "1"}).exitCode, 0);
  EXPECT_TRUE(Has(Cli({"ls", "a.cdx"}).out, "1 Tracks, 300 Blocks used"));
}

// A WAV that is not CD audio becomes a decoded track of its length at 44100 Hz.
TEST_F(CliTest, WavAtOtherRateIsAddedDecoded) {
  // At half of 44100 Hz the same samples play twice as long, so 400 blocks become 400 * 44100 /
  // 22050 = 800.
  MakeWav("slow.wav", 400, 22050);
  ASSERT_EQ(Cli({"new", "a.cdx", "--mode", "audio"}).exitCode, 0);
  auto added = Cli({"add", "a.cdx", P("slow.wav")});
  ASSERT_EQ(added.exitCode, 0) << Describe(added);
  EXPECT_TRUE(Has(Cli({"ls", "a.cdx"}).out, "1 Tracks, 800 Blocks used"));
}

TEST_F(CliTest, AddingStopsAtTheFirstFileThatDoesNotFit) {
  dir_.MakeFile("big/a.bin", 2048 * 400, 1);
  dir_.MakeFile("big/b.bin", 2048 * 400, 2);
  ASSERT_EQ(Cli({"new", "s.cdx"}).exitCode, 0);
  // The two files hold 400 + 400 = 800 blocks of data, so the refusal at 1100 rests on the blocks
  // a layout counts beyond file contents. The limit must leave room for a.bin but not for both.
  ASSERT_EQ(Cli({"target-size", "s.cdx", "--blocks", "1100"}).exitCode, 0);
  auto result = Cli({"add", "s.cdx", P("big")});
  EXPECT_EQ(result.exitCode, 1) << Describe(result);
  EXPECT_TRUE(Has(result.err, "Discwright: Space of CD-R medium is not enough"))
      << Describe(result);
  // The failed add still saved what it had taken before the refusal: a separate run finds a.bin.
  // The check also relies on a.bin being added before b.bin.
  auto ls = Cli({"ls", "s.cdx", "/big"});
  EXPECT_TRUE(Has(ls.out, "a.bin")) << ls.out;
  EXPECT_FALSE(Has(ls.out, "b.bin")) << ls.out;
}

TEST_F(CliTest, TargetSizeTakesEachDiscLength) {
  ASSERT_EQ(Cli({"new", "t.cdx"}).exitCode, 0);
  // Each size is minutes * 60 seconds * 75 blocks, for example 74 * 60 * 75 = 333000.
  const std::pair<const char*, const char*> sizes[] = {
      {"63", "283500 blocks"}, {"74", "333000 blocks"}, {"80", "360000 blocks"}};
  for (const auto& [minutes, blocks] : sizes) {
    ASSERT_EQ(Cli({"target-size", "t.cdx", "--minutes", minutes}).exitCode, 0) << minutes;
    // Without an option target-size only reports, so this reads back the value the previous run
    // saved.
    EXPECT_TRUE(Has(Cli({"target-size", "t.cdx"}).out, blocks)) << minutes;
  }
  // A length that isn't offered is a mistake in the command line, exit 2, unlike the exit 1 of a
  // refused operation.
  EXPECT_EQ(Cli({"target-size", "t.cdx", "--minutes", "90"}).exitCode, 2);
}

TEST_F(CliTest, FolderPathsOf241CharactersAreDiscarded) {
  // \long\ + three folders of 60 characters and their separators is 189; a fourth folder of 60
  // would make 249.
  const std::string a(60, 'a'), b(60, 'b'), c(60, 'c'), d(60, 'd');
  dir_.WriteFile("long/" + a + "/" + b + "/" + c + "/" + d + "/x.txt", "x");
  dir_.WriteFile("long/" + a + "/" + b + "/" + c + "/kept.txt", "kept");
  dir_.WriteFile("long/ok.txt", "ok");
  // Joliet allows names of up to 64 characters, so the 60-character folders are acceptable one by
  // one and only the length of the whole path is at issue.
  ASSERT_EQ(Cli({"new", "p.cdx", "--naming", "joliet"}).exitCode, 0);
  auto result = Cli({"add", "p.cdx", P("long")});
  EXPECT_TRUE(Has(result.err, "Full path exceeded 240 characters.")) << Describe(result);
  // Only the folder that is too deep is dropped, with its contents. Its sibling kept.txt and the
  // files higher up must still be there.
  auto ls = Cli({"ls", "p.cdx", "/long/" + a + "/" + b + "/" + c});
  EXPECT_TRUE(Has(ls.out, "kept.txt")) << ls.out;
  EXPECT_FALSE(Has(ls.out, d)) << ls.out;
  EXPECT_TRUE(Has(Cli({"ls", "p.cdx", "/long"}).out, "ok.txt"));
}

// Without a terminal: --yes / --no answer; without them the default button answers, and the
// question and the answer are printed.
struct AnswerCase {
  const char* name;
  const char* flag;  // "", "--yes", "--no"
  const char* printed;
  bool deleted;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswerRuleTest : public CliTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerRuleTest, ConfirmDelete) {
  const AnswerCase& c = GetParam();
  dir_.WriteFile("a.txt", "a");
  ASSERT_EQ(Cli({"new", "q.cdx"}).exitCode, 0);
  ASSERT_EQ(Cli({"add", "q.cdx", P("a.txt")}).exitCode, 0);
  std::vector<std::string> args;
  // An empty flag is left out altogether, because pushing it would hand the program an empty
  // argument. The flag is a global option and goes before the command.
  if (*c.flag) args.push_back(c.flag);
  for (const char* a : {"rm", "q.cdx", "/a.txt"}) args.push_back(a);
  auto result = Cli(args);
  // Declining the question is not a failure: the --no case also exits 0.
  EXPECT_EQ(result.exitCode, 0) << Describe(result);
  EXPECT_TRUE(Has(result.err, "Confirm Delete: Are you sure you want to delete a.txt?"))
      << Describe(result);
  EXPECT_TRUE(Has(result.err, c.printed)) << Describe(result);
  // The listing is read by a new run, so this checks the saved layout and not just the printed
  // answer.
  EXPECT_EQ(!Has(Cli({"ls", "q.cdx", "/"}).out, "a.txt"), c.deleted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerRuleTest,
    ::testing::Values(AnswerCase{"DefaultButton", "", "-> Yes (default button)", true},
                      AnswerCase{"Yes", "--yes", "-> Yes (--yes)", true},
                      AnswerCase{"No", "--no", "-> No (--no)", false}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// The engine's Invalid Name dialog: its default (Cancel) stops the adding; --yes renames with
// the suggestion; --no skips the folder.
TEST_F(CliTest, InvalidNameDialogFollowsTheAnsweringRule) {
  dir_.WriteFile("in/data.old/f.txt", "f");
  // The name rule asks only without Rock Ridge (its entries keep any name up to 255 bytes).
  ASSERT_EQ(Cli({"new", "i.cdx", "--naming", "iso9660", "--rock-ridge=off"}).exitCode, 0);
  auto cancelled = Cli({"add", "i.cdx", P("in/data.old")});
  EXPECT_EQ(cancelled.exitCode, 1) << Describe(cancelled);
  EXPECT_TRUE(Has(cancelled.err, "Directory name cannot have extension.")) << Describe(cancelled);
  EXPECT_TRUE(Has(cancelled.err, "-> Cancel (default)")) << Describe(cancelled);
  // Cancelling left nothing behind, so the next two attempts start from the same empty tree.
  EXPECT_FALSE(Has(Cli({"ls", "i.cdx", "/"}).out, "DATA"));

  auto skipped = Cli({"--no", "add", "i.cdx", P("in/data.old")});
  EXPECT_TRUE(Has(skipped.err, "-> Skip (--no)")) << Describe(skipped);
  EXPECT_FALSE(Has(Cli({"ls", "i.cdx", "/"}).out, "DATA"));

  // --yes takes the suggestions nobody saw: the entries are not under the names they were
  // given, which a script hears as entries left out (exit 4), and --strict refuses.
  const std::string before = dwtesting::ReadFile(P("i.cdx"));
  // With --strict the renaming isn't saved at all: the index file must stay the same byte for
  // byte.
  auto strict = Cli({"--yes", "--strict", "add", "i.cdx", P("in/data.old")});
  EXPECT_EQ(strict.exitCode, 1) << Describe(strict);
  EXPECT_EQ(dwtesting::ReadFile(P("i.cdx")), before);
  auto renamed = Cli({"--yes", "add", "i.cdx", P("in/data.old")});
  EXPECT_EQ(renamed.exitCode, 4) << Describe(renamed);
  EXPECT_TRUE(Has(renamed.err, "Suggested Name: DATA")) << Describe(renamed);
  EXPECT_TRUE(Has(renamed.err,
                  "skipped 2:\n  data.old: renamed to DATA without asking (--yes)\n"
                  "  f.txt: renamed to F.TXT without asking (--yes)"))
      << Describe(renamed);
  EXPECT_TRUE(Has(Cli({"ls", "i.cdx", "/DATA"}).out, "F.TXT"));

  // The same for a command other than add: mkdir renames (exit 4), skips (exit 4, nothing
  // made) and, with --strict, refuses to save.
  struct Case {
    // The last argument must be the tree path with its leading slash, since the loop derives the
    // expected name from it.
    std::vector<std::string> args;
    int exitCode;
    const char* listed;
    bool made;
  } cases[] = {
      {{"--yes", "mkdir", "i.cdx", "/lower"}, 4, "lower: renamed to LOWER without asking", true},
      {{"--no", "mkdir", "i.cdx", "/lower2"}, 4, "lower2: name not acceptable (skipped)", false},
      {{"--yes", "--strict", "mkdir", "i.cdx", "/lower3"}, 1, "lower3: renamed to LOWER3", false},
  };
  for (const Case& c : cases) {
    auto run = Cli(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
    EXPECT_TRUE(Has(run.err, c.listed)) << Describe(run);
    // Drops the leading slash: "/lower" gives "lower", which is then looked for as "LOWER".
    const std::string name = c.args[c.args.size() - 1].substr(1);
    std::string upper;
    // std::toupper is undefined for negative values other than EOF, so the char goes through
    // unsigned char first.
    for (char ch : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The cases share one layout, so LOWER from the first is still listed later. The trailing
    // space makes the match end with the name, so that LOWER can't be found inside a longer name
    // such as LOWER2.
    EXPECT_EQ(Has(Cli({"ls", "i.cdx", "/"}).out, upper + " "), c.made) << name;
  }
}

TEST_F(CliTest, VolumeDescriptorNamesAndDates) {
  ASSERT_EQ(Cli({"new", "v.cdx"}).exitCode, 0);
  // Names given in lower case are stored in capitals, and a date of just a year gets zeros for the
  // parts not given.
  auto set = Cli({"volume", "v.cdx", "--volume", "my_disc", "--publisher", "Kestrel & co.",
                  "--abstract", "readme.txt", "--created", "1996"});
  ASSERT_EQ(set.exitCode, 0) << Describe(set);
  EXPECT_TRUE(Has(set.out, "Volume Name: MY_DISC")) << set.out;
  EXPECT_TRUE(Has(set.out, "Publishers' Name: KESTREL & CO.")) << set.out;
  EXPECT_TRUE(Has(set.out, "Abstract File Name: README.TXT")) << set.out;
  EXPECT_TRUE(Has(set.out, "Creation: 1996-00-00 00:00:00.00")) << set.out;
  // An underscore is allowed in a volume name but a hyphen is not, although the publisher's name
  // may hold spaces, "&" and a full stop. The refused value must leave MY_DISC in place.
  auto bad = Cli({"volume", "v.cdx", "--volume", "my-disc"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(Has(bad.err, "Only the following characters are supported:")) << Describe(bad);
  EXPECT_TRUE(Has(Cli({"volume", "v.cdx"}).out, "Volume Name: MY_DISC"));
}

}  // namespace
}  // namespace dwcli_test
