// The MMC module's pure parts: sense data in both formats, and the cue sheet translation from
// the engine's form to SEND CUE SHEET's.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cue_sheet.h"
#include "sense.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MmcSense, FixedAndDescriptorFormats) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::uint8_t key, asc, ascq;
    bool valid;
  };
  const Case cases[] = {
      {"fixed", {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0x01}, 2, 0x3A, 0x01, true},
      {"fixed deferred, flag bits",
       {0x71, 0, 0xE3, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x0C, 0x09},
       3,
       0x0C,
       0x09,
       true},
      {"descriptor", {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0}, 5, 0x24, 0x00, true},
      {"descriptor deferred", {0x73, 0x06, 0x28, 0x00}, 6, 0x28, 0x00, true},
      {"descriptor cut short", {0x72, 0x05, 0x24}, 0, 0, 0, false},
      {"fixed without ASCQ", {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20}, 5, 0x20, 0, false},
      {"unknown response code", {0x7F, 0x05, 0x24, 0x00}, 0, 0, 0, false},
      {"nothing", {}, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    const mmc::Sense sense = mmc::DecodeSense(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(sense.valid, c.valid) << c.name;
    EXPECT_EQ(sense.key, c.key) << c.name;
    EXPECT_EQ(sense.asc, c.asc) << c.name;
    EXPECT_EQ(sense.ascq, c.ascq) << c.name;
  }
}

// The engine's sheet for audio tracks 1 and 2 (150 and 300 blocks): lead-in, pre-gap, two
// tracks, lead-out, times in BCD from the start of the pre-gap.
TEST(MmcCueSheet, AudioTracksBecomeAbsoluteBinaryEntries) {
  const Bytes engine = {
      0x11, 0x00, 0, 0x00, 0, 0x00, 0x00, 0x00,  // lead-in
      0x11, 0x01, 0, 0x00, 0, 0x00, 0x00, 0x00,  // track 1 index 0 (pre-gap)
      0x11, 0x01, 1, 0x00, 0, 0x00, 0x02, 0x00,  // track 1 index 1 at 00:02:00
      0x11, 0x02, 1, 0x00, 0, 0x00, 0x04, 0x00,  // track 2 at 00:04:00
      0x11, 0xAA, 1, 0x00, 0, 0x00, 0x08, 0x00,  // lead-out at 00:08:00
  };
  const Bytes expected = {
      0x11, 0x00, 0, 0x01, 0, 0, 0, 0,  // the drive makes the lead-in
      0x11, 0x01, 0, 0x00, 0, 0, 0, 0, 0x11, 0x01, 1, 0x00, 0, 0, 2, 0,
      0x11, 0x02, 1, 0x00, 0, 0, 4, 0, 0x11, 0xAA, 1, 0x01, 0, 0, 8, 0,
  };
  EXPECT_EQ(mmc::TranslateCueSheet(engine.data(), engine.size()), expected);
}

TEST(MmcCueSheet, DataTrackAndBcdTimesAndTrackNumbers) {
  // Mode 1 track 12 at 12:34:56 (BCD) -- binary 12, 34, 56 on the MMC side.
  const Bytes engine = {
      0x41, 0x00, 0, 0x02, 0, 0x00, 0x00, 0x00, 0x41, 0x12, 0, 0x02, 0, 0x00, 0x00, 0x00,
      0x41, 0x12, 1, 0x02, 0, 0x12, 0x34, 0x56, 0x41, 0xAA, 1, 0x00, 0, 0x20, 0x00, 0x00,
  };
  const Bytes out = mmc::TranslateCueSheet(engine.data(), engine.size());
  ASSERT_EQ(out.size(), engine.size());
  EXPECT_EQ(out[3], 0x14);  // lead-in of a Mode 1 disc
  EXPECT_EQ(out[9], 12);    // track number in binary
  EXPECT_EQ(out[11], 0x10);
  EXPECT_EQ(Bytes(out.begin() + 16, out.begin() + 24), (Bytes{0x41, 12, 1, 0x10, 0, 12, 34, 56}));
  EXPECT_EQ(out[27], 0x14);  // lead-out of a data track
  EXPECT_EQ(out[29], 20);
}

TEST(MmcCueSheet, RefusesWhatItCannotWrite) {
  const Bytes xa = {0x41, 0x00, 0, 0x08, 0, 0, 0, 0, 0x41, 0x01, 1, 0x04, 0, 0, 0x02, 0};
  EXPECT_TRUE(mmc::TranslateCueSheet(xa.data(), xa.size()).empty());
  const Bytes partial = {0x41, 0x00, 0, 0x02, 0, 0, 0};
  EXPECT_TRUE(mmc::TranslateCueSheet(partial.data(), partial.size()).empty());
  const Bytes badTime = {0x41, 0x01, 1, 0x02, 0, 0x00, 0x60, 0x00};  // 60 seconds
  EXPECT_TRUE(mmc::TranslateCueSheet(badTime.data(), badTime.size()).empty());
  const Bytes badTrack = {0x41, 0xA0, 1, 0x02, 0, 0x00, 0x02, 0x00};
  EXPECT_TRUE(mmc::TranslateCueSheet(badTrack.data(), badTrack.size()).empty());
}

}  // namespace
