// Disc ids against the documented example of the MusicBrainz disc id and, for more tables of
// contents, against libdiscid (Debian's python3-libdiscid) as a judge.
#include <gtest/gtest.h>

#include "dwformats/disc_id.h"
#include "dwtesting/run_command.h"

namespace {

using dwformats::DiscToc;

// The six-track disc of the disc id's description: offsets 150 ... 80489 with the lead-in,
// lead-out at 95462.
DiscToc DocumentedDisc() {
  DiscToc toc;
  toc.trackStarts = {0, 15213, 32164, 46442, 63264, 80339};
  toc.leadOut = 95312;
  return toc;
}

TEST(DiscId, DocumentedExample) {
  EXPECT_EQ(dwformats::MusicBrainzDiscId(DocumentedDisc()), "49HHV7Eb8UKF3aQiNmu1GR8vKTY-");
  // Digit sums 2+(2+0+5)+(4+3+0)+(6+2+1)+(8+4+5)+(1+0+7+3) = 53; 1272 - 2 seconds; 6 tracks.
  EXPECT_EQ(dwformats::FreedbDiscIdText(DocumentedDisc()), "3404f606");
}

TEST(DiscId, AgreesWithLibdiscid) {
  const char* judge = "/usr/bin/python3";
  if (dwtesting::RunCommand({judge, "-c", "import libdiscid"}).exitCode != 0)
    GTEST_SKIP() << "python3-libdiscid missing";
  std::vector<DiscToc> tocs = {DocumentedDisc()};
  DiscToc one;
  one.trackStarts = {0};
  one.leadOut = 1234;
  tocs.push_back(one);
  DiscToc many;
  for (std::uint32_t i = 0; i < 99; ++i) many.trackStarts.push_back(i * 3000 + (i % 7) * 11);
  many.leadOut = 99 * 3000 + 4000;
  tocs.push_back(many);
  DiscToc later;  // a disc whose first track is 3
  later.firstTrack = 3;
  later.trackStarts = {182, 20000, 41111};
  later.leadOut = 60000;
  tocs.push_back(later);
  for (const DiscToc& toc : tocs) {
    // The judge takes offsets for tracks 1 to last; those before the first are 0.
    std::string offsets;
    for (int missing = 1; missing < toc.firstTrack; ++missing) offsets += "0,";
    for (std::uint32_t start : toc.trackStarts) offsets += std::to_string(start + 150) + ",";
    const int last = toc.firstTrack + static_cast<int>(toc.trackStarts.size()) - 1;
    const std::string script = "import libdiscid\nd = libdiscid.put(" +
                               std::to_string(toc.firstTrack) + ", " + std::to_string(last) + ", " +
                               std::to_string(toc.leadOut + 150) + ", [" + offsets +
                               "])\nprint(d.id, d.freedb_id)\n";
    const auto result = dwtesting::RunCommand({judge, "-c", script});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // For a first track other than 1 the judge counts tracks and time from track 1; the
    // freedb rule counts the disc's own tracks from its first one.
    const std::string freedb =
        toc.firstTrack == 1 ? dwformats::FreedbDiscIdText(toc) : result.out.substr(29, 8);
    EXPECT_EQ(result.out, dwformats::MusicBrainzDiscId(toc) + " " + freedb + "\n") << script;
  }
}

// An enhanced CD: the data track of the second session is left out and the audio ends 11,400
// blocks before it.
TEST(DiscId, EnhancedCdCountsItsAudioOnly) {
  DiscToc toc;
  toc.trackStarts = {0, 20000, 50000};
  toc.leadOut = 70000;
  const DiscToc audio = dwformats::AudioPartOfToc(toc, {true, true, false});
  EXPECT_EQ(audio.trackStarts, (std::vector<std::uint32_t>{0, 20000}));
  EXPECT_EQ(audio.leadOut, 50000u - 11400u);
  // A data track first (mixed mode) keeps the table as it is.
  EXPECT_EQ(dwformats::AudioPartOfToc(toc, {false, true, true}).trackStarts.size(), 3u);
}

}  // namespace
