// The emulated MMC writer writing as burning programs drive it: track at once, disc at once from
// the cue sheet, multi-session, test writes, blanking, and what the drive folder keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "mmc_helpers.h"

namespace dwemu::testing::mmc {
namespace {

TEST(MmcWriting, TrackAtOnceDataTrackReadsBack) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir);
  ASSERT_TRUE(SelectWrite(*writer, 1, 4, 8, 3).good());
  Answer disc = Send(*writer, cdb::DiscInfo(), 34);
  ASSERT_TRUE(disc.good());
  EXPECT_EQ(disc.data[2] & 0x03, 0);  // blank
  const std::int32_t start = WriteTaoTrack(*writer, 40, 2048, 1);
  EXPECT_EQ(start, 0);
  ASSERT_TRUE(Send(*writer, cdb::Close(2)).good());

  Answer read = Send(*writer, cdb::Read10(0, 40), 40 * 2048);
  ASSERT_TRUE(read.good());
  EXPECT_EQ(read.data, PatternBlocks(0, 40, 2048, 1));
  Answer toc = Send(*writer, cdb::Toc(0), 2048);
  ASSERT_TRUE(toc.good());
  EXPECT_EQ(toc.data[2], 1);
  EXPECT_EQ(toc.data[3], 1);
  EXPECT_EQ(toc.be32(8), 0u);    // track 1 at 0
  EXPECT_EQ(toc.be32(16), 42u);  // lead-out after the two run-out blocks
  // The run-out of a data track is unreadable, as on real discs.
  Answer runOut = Send(*writer, cdb::Read10(40, 1), 2048);
  EXPECT_EQ(runOut.key(), 3);
  EXPECT_EQ(runOut.asc(), 0x11);
  // Multi-session was asked for: the disc stays appendable with the next track 11400 on.
  disc = Send(*writer, cdb::DiscInfo(), 34);
  EXPECT_EQ(disc.data[2] & 0x03, 1);
  Answer next = Send(*writer, cdb::TrackInfo(1, 0xFF), 36);
  ASSERT_TRUE(next.good());
  EXPECT_EQ(next.be32(12), 42u + 6750 + 4500 + 150);
}

}  // namespace
}  // namespace dwemu::testing::mmc
