// dwcli cdtext and marks on a layout, and recording them: a model-1 recorder (and track-at-once
// anywhere) refuses each of them with its message before anything is written, while its own
// gaps still record; the MMC writer records them and dwcli info shows the CD-TEXT it reads back.
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace dwcli_test {
namespace {

// Runs dwcli as a user would and judges it by exit code, printed text and the state of the virtual
// disc. Three of the four tests start from Fresh, which makes a recorder and a two-track layout,
// then edit the layout and, in two of them, burn it. Exit code 2 stands for refused arguments and
// 1 for a refused burn. The tag test needs no recorder and reads its result from the layout.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class AudioDisc : public CliTest {
 protected:
  // A fresh recorder (extra: "--model mmc") and a two-track audio layout.
  void Fresh(const std::vector<std::string>& model = {}) {
    // The recorder of an earlier round has to go, since Blank would otherwise judge a used disc. A
    // missing path is no error here.
    std::filesystem::remove_all(DrivePath());
    std::vector<std::string> create = {"virtual", "create", DrivePath()};
    create.insert(create.end(), model.begin(), model.end());
    ASSERT_EQ(Cli(create).exitCode, 0);
    ASSERT_EQ(Cli({"new", "a.cdx", "--mode", "audio", "--force"}).exitCode, 0);
    // At 75 blocks a second, track 1 lasts 5.33 seconds and track 2 exactly 4. The index tests
    // depend on these lengths.
    ASSERT_EQ(Cli({"add", "a.cdx", MakeWav("one.wav", 400), MakeWav("two.wav", 300)}).exitCode, 0);
  }
  bool Blank() { return Has(Drive({"info"}).out, "Total Number of Track(s): 0"); }
};

TEST_F(AudioDisc, EditsAreShownAndBadValuesRefused) {
  Fresh();
  auto set = Cli({"cdtext", "a.cdx", "--title", "Album", "--performer", "Band"});
  ASSERT_EQ(set.exitCode, 0) << Describe(set);
  EXPECT_TRUE(Has(set.out, "Disc: Title: Album, Performer: Band")) << set.out;
  // The two bytes are one UTF-8 letter, and it becomes a single '?'. The edit still succeeds, with
  // the loss reported on stderr.
  auto lost = Cli({"cdtext", "a.cdx", "--track", "2", "--title", "\xCE\xA9mega"});
  EXPECT_EQ(lost.exitCode, 0);
  EXPECT_TRUE(Has(lost.out, "Track 2: Title: ?mega")) << lost.out;
  EXPECT_TRUE(Has(lost.err, "written as '?': \xCE\xA9")) << lost.err;
  // A plain number counts blocks, so 75 is shown as 00:01:00. The first index given becomes index
  // 2, and the ISRC loses its dashes.
  auto marks = Cli({"marks", "a.cdx", "--track", "2", "--pregap", "75", "--index", "00:01:00",
                    "--isrc", "GB-AYE-67-00012"});
  EXPECT_TRUE(Has(marks.out,
                  "Track 2: pre-gap 00:01:00 silence, index 2 at 00:01:00, ISRC "
                  "GBAYE6700012"))
      << Describe(marks);
  // Each entry breaks one rule: a text of 161 characters, a third track in a layout of two, an
  // ISRC of 10 characters instead of 12, a catalog number of 5 digits instead of 13, a first
  // pre-gap of 100 blocks where 150 is accepted further down, an index at 5 seconds in a 4 second
  // track, and 70 seconds in a time.
  const std::vector<std::vector<std::string>> refused = {
      {"cdtext", "a.cdx", "--title", std::string(161, 'x')},
      {"cdtext", "a.cdx", "--track", "3", "--title", "x"},
      {"marks", "a.cdx", "--isrc", "GBAYE6700012"},  // needs --track
      {"marks", "a.cdx", "--track", "2", "--isrc", "GBAYE67000"},
      {"marks", "a.cdx", "--catalog", "12345"},
      {"marks", "a.cdx", "--track", "1", "--pregap", "100"},
      {"marks", "a.cdx", "--track", "2", "--index", "00:05:00"},  // past the track's end
      {"marks", "a.cdx", "--track", "2", "--pregap", "1:70:00"},
  };
  for (const auto& args : refused) EXPECT_EQ(Cli(args).exitCode, 2) << args.back();
}

TEST_F(AudioDisc, TagsOfAddedFilesFillTheCdText) {
  if (!dwtesting::HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  const std::string flac = P("tagged.flac");
  ASSERT_EQ(
      dwtesting::RunCommand({"sox", MakeWav("src.wav", 300), "--comment", "TITLE=\xCE\xA9 Song",
                             "--add-comment", "ARTIST=Band", "--add-comment", "ALBUM=Record", flac})
          .exitCode,
      0);
  ASSERT_EQ(Cli({"new", "t.cdx", "--mode", "audio"}).exitCode, 0);
  auto add = Cli({"add", "t.cdx", flac, MakeWav("plain.wav", 300)});
  ASSERT_EQ(add.exitCode, 0) << Describe(add);
  EXPECT_TRUE(Has(add.err, "written as '?': \xCE\xA9")) << add.err;
  auto shown = Cli({"cdtext", "t.cdx"});
  // The album tag becomes the disc title, and the artist is used for both disc and track.
  // Comparing the whole output also proves that the untagged second file got no text.
  EXPECT_EQ(shown.out,
            "Disc: Title: Record, Performer: Band\nTrack 1: Title: ? Song, Performer: Band\n"
            "Track 2: (no CD-TEXT)\n");
}

TEST_F(AudioDisc, Model1AndTrackAtOnceRefuseMarksBeforeWriting) {
  const std::vector<std::vector<std::string>> edits = {
      {"cdtext", "a.cdx", "--title", "Album"},
      {"marks", "a.cdx", "--catalog", "4006381333931"},
      {"marks", "a.cdx", "--track", "1", "--isrc", "GBAYE6700012"},
      {"marks", "a.cdx", "--track", "2", "--index", "100"},
      {"marks", "a.cdx", "--track", "2", "--pregap", "00:02:00"},
  };
  for (const auto& edit : edits) {
    // A new layout for each edit, so that a refusal can come from that one mark alone.
    Fresh();
    ASSERT_EQ(Cli(edit).exitCode, 0) << edit[2];
    auto burn = Drive({"burn", "a.cdx"});
    EXPECT_EQ(burn.exitCode, 1) << edit[2];
    EXPECT_TRUE(Has(burn.err, "cannot write CD-TEXT")) << Describe(burn);
    // The exit code alone would not show that the refusal came before the first write.
    EXPECT_TRUE(Blank()) << edit[2];
  }
  // The recorder's own gaps, set explicitly, record as before.
  Fresh();
  ASSERT_EQ(Cli({"marks", "a.cdx", "--gapless"}).exitCode, 0);
  // 150 blocks are 2 seconds, the same length that was refused above as the pre-gap of track 2.
  ASSERT_EQ(Cli({"marks", "a.cdx", "--track", "1", "--pregap", "150"}).exitCode, 0);
  auto burn = Drive({"burn", "a.cdx"});
  EXPECT_EQ(burn.exitCode, 0) << Describe(burn);

  // Track-at-once on the MMC writer: no CD-TEXT there either.
  Fresh({"--model", "mmc"});
  ASSERT_EQ(Cli({"cdtext", "a.cdx", "--title", "Album"}).exitCode, 0);
  // The same model records CD-TEXT without --tao, as the next test shows, so the write mode causes
  // this refusal.
  auto tao = Drive({"burn", "a.cdx", "--tao"});
  EXPECT_EQ(tao.exitCode, 1) << Describe(tao);
  EXPECT_TRUE(Blank());
}

TEST_F(AudioDisc, InfoShowsTheCdTextOfAnMmcDisc) {
  Fresh({"--model", "mmc"});
  ASSERT_EQ(Cli({"cdtext", "a.cdx", "--title", "Caf\xC3\xA9 Album"}).exitCode, 0);
  ASSERT_EQ(Cli({"cdtext", "a.cdx", "--track", "2", "--performer", "Second Band"}).exitCode, 0);
  auto burn = Drive({"burn", "a.cdx"});
  ASSERT_EQ(burn.exitCode, 0) << Describe(burn);
  auto info = Drive({"info"});
  // The accented letter survives the round trip, unlike the Greek one above. The disc line is
  // followed directly by track 2, so a track without text gets no line here.
  EXPECT_TRUE(Has(info.out,
                  "CD-TEXT\n  Disc: Title: Caf\xC3\xA9 Album\n  Track 2: Performer: "
                  "Second Band\n"))
      << info.out;
}

}  // namespace
}  // namespace dwcli_test
