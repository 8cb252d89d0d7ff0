// Recording on the emulated recorder: track-at-once tracks, sessions, test writes, disc-at-once.
#include "scsi_helpers.h"

namespace dwemu::testing {
namespace {

// Passed to SetUpTrack as the third CDB byte. The form decides which block length the set-up
// accepts: Mode 1 goes with 2048, audio with 2352.
constexpr std::uint8_t kMode1Form = 0x02;
constexpr std::uint8_t kAudioForm = 0x00;
// A control nibble, which SetUpTrack shifts into the high half of its CDB byte; it comes back in
// the high half of byte 5 of the track information.
constexpr std::uint8_t kDataControl = 0x6;   // data, copy permitted
constexpr std::uint8_t kAudioControl = 0x2;  // audio, copy permitted

// Adds a second view of the disc to the settled recorder: besides asking the device over SCSI, a
// test can inspect the medium folder itself and so tell recorded tracks from merely simulated
// ones.
class Writing : public RecorderTest {
 protected:
  // A failed inspection is recorded without stopping the test, and the info is returned as it
  // stands. Callers that index with at() then throw instead of reading a missing track.
  MediumInfo Info() {
    MediumInfo info;
    EXPECT_TRUE(InspectMedium(dir_ + "/disc", &info));
    return info;
  }
};

// Close(2) ends only the track: the next writable address stays directly behind the run-out, with
// no lead-out or lead-in added.
TEST_F(Writing, TrackAtOnceTrackIsPlacedAfterItsPregap) {
  WriteTrack(*device_, kMode1Form, kDataControl, 1, 2048, 400, 1);
  ASSERT_TRUE(Send(*device_, cdb::Close(2)).good());

  auto track = Send(*device_, cdb::TrackInfo(1), 1984);
  ASSERT_TRUE(track.good());
  EXPECT_EQ(track.data[3], 1);         // tracks on the disc
  EXPECT_EQ(track.data[5] >> 4, 0x6);  // control nibble
  EXPECT_EQ(track.data[6] >> 4, 0x2);  // Mode 1
  EXPECT_EQ(track.be32(8), 0u);        // first user block
  // The next track's pre-gap follows the 2 run-out blocks.
  auto disc = Send(*device_, cdb::DiscInfo(), 12);
  EXPECT_EQ(disc.data[3], 2);
  EXPECT_EQ(disc.be32(4), 402u);
  // Free space is counted from the next track's first user block, so its pre-gap is taken off too:
  // 402 + 150 = 552.
  EXPECT_EQ(disc.be32(8), 333000u - 552u);
  // The PMA gives the track's length.
  auto pma = Send(*device_, cdb::Pma(1), 128);
  ASSERT_TRUE(pma.good());
  EXPECT_EQ(pma.be16(0), 10u);
  EXPECT_EQ(pma.data[4], 0x01);  // point: track 1 (BCD)
  EXPECT_EQ(pma.data[5], 0x00);
  EXPECT_EQ(pma.data[6], 0x07);  // 400 + 150 = 00:07:25
  EXPECT_EQ(pma.data[7], 0x25);
  EXPECT_EQ(pma.data[10], 0x02);  // start 00:02:00
}

TEST_F(Writing, WrittenBlocksReadBackInTheirFormats) {
  WriteTrack(*device_, kMode1Form, kDataControl, 1, 2048, 40, 3);
  ASSERT_TRUE(SelectReadFormat(*device_, 0x00, 2048).good());
  // Starts inside the first 16-block batch. The pattern depends on the block's index in the track,
  // so blocks 5 to 7 can be rebuilt without the ones before them.
  auto a = Send(*device_, cdb::Read6(5, 3), 3 * 2048);
  ASSERT_TRUE(a.good());
  EXPECT_EQ(a.data, PatternBlocks(5, 3, 2048, 3));
  // The raw sector carries the sync pattern and the header with the block's address.
  ASSERT_TRUE(SelectReadFormat(*device_, 0x00, 2352).good());
  auto raw = Send(*device_, cdb::Read6(0, 1), 2352);
  ASSERT_TRUE(raw.good());
  EXPECT_EQ(raw.data[0], 0x00);
  EXPECT_EQ(raw.data[1], 0xFF);
  EXPECT_EQ(raw.data[12], 0x00);
  // Block 0 has the address 00:02:00, because addresses count the 150 pre-gap blocks (2 seconds of
  // 75). Byte 15 is the mode.
  EXPECT_EQ(raw.data[13], 0x02);
  EXPECT_EQ(raw.data[15], 0x01);
  // User data starts at 16, after 12 sync bytes and the 4-byte header.
  EXPECT_TRUE(std::equal(raw.data.begin() + 16, raw.data.begin() + 16 + 2048,
                         PatternBlocks(0, 1, 2048, 3).begin()));
}

// One read that must fail. The length serves both as the selected block length and as the buffer
// size, so a refusal cannot come from a mismatch between the two.
struct BadRead {
  const char* what;
  std::uint32_t lba;
  std::uint8_t density;
  std::uint32_t length;
};
class ReadErrors : public Writing, public ::testing::WithParamInterface<BadRead> {};

// Selecting the format has to succeed even where it does not suit the track; only the read itself
// reports BLANK CHECK (key 8).
TEST_P(ReadErrors, FailAsBlankCheck) {
  WriteTrack(*device_, kMode1Form, kDataControl, 1, 2048, 40, 3);
  ASSERT_TRUE(SelectReadFormat(*device_, GetParam().density, GetParam().length).good());
  auto a = Send(*device_, cdb::Read6(GetParam().lba, 1), GetParam().length);
  EXPECT_EQ(a.key(), 8) << GetParam().what;
  EXPECT_EQ(a.asc(), 0x64) << GetParam().what;
}

// The track fills blocks 0 to 39, so 40 and 41 are its run-out. The last two rows read block 2,
// which is recorded, and fail only because the format does not match a Mode 1 track.
INSTANTIATE_TEST_SUITE_P(All, ReadErrors,
                         ::testing::Values(BadRead{"run-out", 40, 0x00, 2048},
                                           BadRead{"run-out", 41, 0x00, 2048},
                                           BadRead{"past the end", 300, 0x00, 2048},
                                           BadRead{"Form 2 of Mode 1", 2, 0x00, 2332},
                                           BadRead{"audio of data", 2, 0x81, 2352}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique. The index separates the two run-out rows, which become
                           // run_out_0 and run_out_1.
                           std::string name = info.param.what;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name + "_" + std::to_string(info.index);
                         });

// The write mode is valid here, so the missing track set-up is the only reason left for the
// refusal.
TEST_F(Writing, WriteWithoutSetUpIsRefused) {
  ASSERT_TRUE(SelectWriteMode(*device_, 2048, false).good());
  auto a = Send(*device_, cdb::Write(1), 0, std::vector<std::uint8_t>(2048));
  EXPECT_EQ(a.key(), 5);
  EXPECT_EQ(a.asc(), 0xAB);
}

// Each half has one thing wrong: first a 2352-byte block length for a Mode 1 track, then the right
// length with track 2 on a blank disc, where track 1 is due. The different codes show which check
// refused.
TEST_F(Writing, SetUpChecksBlockLengthAndTrackNumber) {
  ASSERT_TRUE(SelectWriteMode(*device_, 2352, false).good());
  auto a = Send(*device_, cdb::SetUpTrack(kMode1Form, kDataControl, 1));
  EXPECT_EQ(a.key(), 5);
  EXPECT_EQ(a.asc(), 0xC1);
  ASSERT_TRUE(SelectWriteMode(*device_, 2048, false).good());
  auto b = Send(*device_, cdb::SetUpTrack(kMode1Form, kDataControl, 2));
  EXPECT_EQ(b.key(), 5);
  EXPECT_EQ(b.asc(), 0x24);
}

TEST_F(Writing, TheWriteAddressFieldIsIgnored) {
  ASSERT_TRUE(SelectWriteMode(*device_, 2048, false).good());
  ASSERT_TRUE(Send(*device_, cdb::SetUpTrack(kMode1Form, kDataControl, 1)).good());
  std::vector<std::uint8_t> write = {0x2A, 0, 0x00, 0x01, 0x00, 0x00, 0, 0, 2, 0};  // address 65536
  ASSERT_TRUE(Send(*device_, write, 0, PatternBlocks(0, 2, 2048, 9)).good());
  ASSERT_TRUE(Send(*device_, cdb::SyncCache()).good());
  // The track starts at 0 despite the address in the CDB. The cdb::Write helper depends on this,
  // since it sends address 0 for each batch.
  EXPECT_EQ(Info().tracks.at(0).start, 0);
  EXPECT_EQ(Info().tracks.at(0).length, 2u);
}

// Close(1) ends the session but leaves the disc open for another, unlike Close(2), which ends a
// track, and Close(0), which ends the disc.
TEST_F(Writing, TwoSessionsFollowTheOrangeBook) {
  WriteTrack(*device_, kMode1Form, kDataControl, 1, 2048, 1000, 1);
  ASSERT_TRUE(Send(*device_, cdb::Close(1)).good());
  // First session: track 0..999, run-out to 1001, lead-out 1002 for 6750 blocks; the next
  // session's lead-in is 4500 blocks, then the pre-gap of 150.
  auto disc = Send(*device_, cdb::DiscInfo(), 12);
  EXPECT_EQ(disc.data[3], 2);
  EXPECT_EQ(disc.be32(4), 1002u + 6750u + 4500u);
  WriteTrack(*device_, kMode1Form, kDataControl, 2, 2048, 500, 2);
  ASSERT_TRUE(Send(*device_, cdb::Close(1)).good());
  // First user block of the second session: 12252, where its pre-gap begins, plus 150 gives 12402.
  const std::uint32_t second = 1002 + 6750 + 4500 + 150;

  auto toc = Send(*device_, cdb::Toc(0), 804);
  ASSERT_TRUE(toc.good());
  EXPECT_EQ(toc.data[2], 1);
  EXPECT_EQ(toc.data[3], 2);
  EXPECT_EQ(toc.be32(8), 0u);
  EXPECT_EQ(toc.be32(16), second);
  // The TOC has a 4-byte header and 8-byte entries, so the lead-out entry starts at 20, with its
  // number at 22 and its address at 24. It lies 500 blocks and 2 run-out blocks after the start of
  // track 2.
  EXPECT_EQ(toc.data[22], 0xAA);
  EXPECT_EQ(toc.be32(24), second + 502);

  auto sessions = Send(*device_, cdb::SessionInfo(), 12);
  ASSERT_TRUE(sessions.good());
  EXPECT_EQ(sessions.data[3], 2);
  EXPECT_EQ(sessions.be32(8), second);

  auto full = Send(*device_, cdb::FullToc(2), 1093);
  ASSERT_TRUE(full.good());
  EXPECT_EQ(full.data[3], 2);
  EXPECT_EQ(full.data[4], 2);      // session of the first entry
  EXPECT_EQ(full.data[7], 0xA0);   // point
  EXPECT_EQ(full.data[12], 0x02);  // PMIN: first track 2
  // Session 1's lead-out in BCD: 1002 + 150 = 00:15:27.
  auto first = Send(*device_, cdb::FullToc(1), 1104);
  ASSERT_TRUE(first.good());
  // Without this flag the test would pass when no lead-out entry is present, as the checks in the
  // loop would never run.
  bool found = false;
  // The length field does not count its own two bytes, hence the + 2. Entries are 11 bytes long
  // and follow a 4-byte header; the condition admits only whole ones.
  for (std::size_t at = 4; at + 11 <= first.be16(0) + 2u; at += 11) {
    if (first.data[at] == 1 && first.data[at + 3] == 0xA2) {
      EXPECT_EQ(first.data[at + 8], 0x00);
      EXPECT_EQ(first.data[at + 9], 0x15);
      EXPECT_EQ(first.data[at + 10], 0x27);
      found = true;
    }
  }
  EXPECT_TRUE(found);

  auto status = Send(*device_, cdb::ModeSense(0x25, 16), 16);
  EXPECT_EQ(status.data[14] & 0x03, 2);  // more than one session
  EXPECT_EQ(status.data[14] & 0x0C, 4);  // still appendable
}

TEST_F(Writing, ClosingTheDiscEndsWriting) {
  WriteTrack(*device_, kAudioForm, kAudioControl, 1, 2352, 300, 1);
  ASSERT_TRUE(Send(*device_, cdb::Close(0)).good());
  auto disc = Send(*device_, cdb::DiscInfo(), 12);
  // 0xFF stands where an open disc gives the number of the next track.
  EXPECT_EQ(disc.data[3], 0xFF);
  ASSERT_TRUE(SelectWriteMode(*device_, 2352, false).good());
  auto a = Send(*device_, cdb::SetUpTrack(kAudioForm, kAudioControl, 2));
  EXPECT_EQ(a.key(), 3);
  EXPECT_EQ(a.asc(), 0xCA);
  auto status = Send(*device_, cdb::ModeSense(0x25, 16), 16);
  EXPECT_EQ(status.data[14] & 0x0C, 8);
  EXPECT_TRUE(Info().finalized);
}

// No read format is selected first: READ CD-DA returns 2352-byte blocks right after the recording.
TEST_F(Writing, AudioReadsBackThroughReadCdda) {
  WriteTrack(*device_, kAudioForm, kAudioControl, 1, 2352, 50, 4);
  auto a = Send(*device_, cdb::ReadCdda(10, 5), 5 * 2352);
  ASSERT_TRUE(a.good());
  EXPECT_EQ(a.data, PatternBlocks(10, 5, 2352, 4));
}

// The device answers as if the track existed while the medium folder stays empty, so both views
// are checked before and after the reset.
TEST_F(Writing, TestWriteLeavesTheMediumBlankAfterReset) {
  WriteTrack(*device_, kMode1Form, kDataControl, 1, 2048, 200, 1, /*test=*/true);
  // The simulated track is visible until the medium is reset...
  EXPECT_EQ(Send(*device_, cdb::DiscInfo(), 12).be32(4), 202u);
  EXPECT_TRUE(Info().tracks.empty());
  ASSERT_TRUE(Send(*device_, cdb::ResetMedium()).good());
  EXPECT_TRUE(Send(*device_, cdb::TestUnitReady()).good());
  // ...and nothing reached it.
  EXPECT_EQ(Send(*device_, cdb::DiscInfo(), 12).be32(4), 0xFFFFFF6Au);
  // Starts at 1 so that the 0 expected below can only come from InspectMedium.
  std::uint64_t written = 1;
  MediumInfo info;
  ASSERT_TRUE(InspectMedium(dir_ + "/disc", &info, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(info.tracks.empty());
}

TEST_F(Writing, EjectDropsTheTestWriteState) {
  WriteTrack(*device_, kMode1Form, kDataControl, 1, 2048, 20, 1, /*test=*/true);
  ASSERT_TRUE(Send(*device_, cdb::UnloadDisc()).good());
  ASSERT_TRUE(Send(*device_, cdb::LoadDisc()).good());
  // Loading the disc raises a medium change again, which must be taken before DISC INFO can
  // answer.
  Settle(*device_);
  // This is -150 in two's complement, the blank disc's next address: the pre-gap of track 1 begins
  // 150 blocks before block 0.
  EXPECT_EQ(Send(*device_, cdb::DiscInfo(), 12).be32(4), 0xFFFFFF6Au);
}

// The cue sheet of a Mode 1 track of 10000 blocks and an audio track of 20000 blocks, as the
// disc-at-once recording builds it.
std::vector<std::uint8_t> TwoTrackCueSheet() {
  // Five entries of 8 bytes, the last three bytes being a BCD time that includes the 150-block
  // pre-gap. Track 2 at 02:15:25 is 9000 + 1125 + 25 = 10150, so block 10000; the lead-out at
  // 06:42:00 is 30150, so block 30000.
  return {0x41, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x41, 0x01, 0x00, 0x02, 0x00, 0x00,
          0x00, 0x00, 0x41, 0x01, 0x01, 0x02, 0x00, 0x00, 0x02, 0x00, 0x11, 0x02, 0x01, 0x00,
          0x00, 0x02, 0x15, 0x25, 0x11, 0xAA, 0x01, 0x00, 0x00, 0x06, 0x42, 0x00};
}

TEST_F(Writing, DiscAtOnceWritesTheAnnouncedStream) {
  // The cue sheet takes the place of mode select and track set-up. Byte 8 of the CDB is the
  // sheet's size, 40.
  auto cue = Send(*device_, {0xE6, 0, 0x00, 0, 0, 0, 0, 0, 40, 0}, 0, TwoTrackCueSheet());
  ASSERT_TRUE(cue.good()) << int(cue.key()) << "/" << int(cue.asc());
  std::vector<std::uint8_t> zeros(10 * 2048, 0);
  // 15 writes of 10 blocks supply the 150 pre-gap blocks, which the host must send itself in
  // disc-at-once.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(Send(*device_, cdb::Write(10), 0, zeros).good());
  for (std::uint32_t done = 0; done < 10000; done += 16) {
    const std::uint32_t n = std::min<std::uint32_t>(16, 10000 - done);
    ASSERT_TRUE(Send(*device_, cdb::Write(static_cast<std::uint16_t>(n)), 0,
                     PatternBlocks(done, n, 2048, 1))
                    .good());
  }
  // Blocks are now 2352 bytes, as the sheet announces for track 2. 20000 is not a multiple of 64,
  // so the 313th and last write carries 32 blocks.
  for (std::uint32_t done = 0; done < 20000; done += 64) {
    const std::uint32_t n = std::min<std::uint32_t>(64, 20000 - done);
    ASSERT_TRUE(Send(*device_, cdb::Write(static_cast<std::uint16_t>(n)), 0,
                     PatternBlocks(done, n, 2352, 2))
                    .good());
  }
  // One block more than announced does not fit the cue sheet.
  auto extra = Send(*device_, cdb::Write(1), 0, std::vector<std::uint8_t>(2352));
  EXPECT_EQ(extra.key(), 5);
  EXPECT_EQ(extra.asc(), 0xCD);
  // Still succeeds after the refused extra block, and closes the session without a Close command.
  ASSERT_TRUE(Send(*device_, cdb::SyncCache()).good());

  const MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 2u);
  EXPECT_EQ(info.tracks[0].start, 0);
  EXPECT_EQ(info.tracks[0].length, 10000u);
  EXPECT_EQ(info.tracks[1].start, 10000);
  EXPECT_EQ(info.tracks[1].length, 20000u);
  EXPECT_TRUE(info.sessions.at(0).closed);
  // No run-out blocks here: the lead-out follows the last audio block directly, unlike after a
  // track-at-once track.
  EXPECT_EQ(info.sessions[0].leadOutStart, 30000);
  auto toc = Send(*device_, cdb::Toc(0), 804);
  ASSERT_TRUE(toc.good());
  EXPECT_EQ(toc.be32(16), 10000u);
  EXPECT_EQ(toc.be32(24), 30000u);
  // The pattern index restarts with each track, so disc block 10007 holds pattern block 7.
  auto audio = Send(*device_, cdb::ReadCdda(10000 + 7, 2), 2 * 2352);
  EXPECT_EQ(audio.data, PatternBlocks(7, 2, 2352, 2));
}

TEST_F(Writing, DiscAtOnceStreamThatStopsIsReported) {
  ASSERT_TRUE(Send(*device_, {0xE6, 0, 0x00, 0, 0, 0, 0, 0, 40, 0}, 0, TwoTrackCueSheet()).good());
  std::vector<std::uint8_t> zeros(10 * 2048, 0);
  // 200 blocks are the pre-gap and only 50 of the 10000 announced for track 1. The shortfall is
  // reported at the cache sync, not by the writes.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Send(*device_, cdb::Write(10), 0, zeros).good());
  auto a = Send(*device_, cdb::SyncCache());
  EXPECT_EQ(a.key(), 3);
  EXPECT_EQ(a.asc(), 0xCB);
  EXPECT_FALSE(Info().sessions.at(0).closed);
}

TEST_F(Writing, MalformedCueSheetRefused) {
  auto sheet = TwoTrackCueSheet();
  // Byte 25 is the track number in the fourth entry (24 to 31), so the numbering jumps from 1 to
  // 5.
  sheet[25] = 0x05;  // the audio track numbered 5
  auto a = Send(*device_, {0xE6, 0, 0x00, 0, 0, 0, 0, 0, 40, 0}, 0, sheet);
  EXPECT_EQ(a.key(), 5);
  EXPECT_EQ(a.asc(), 0xCC);
}

TEST_F(Writing, ReservedTrackCountsAsATrack) {
  // Bytes 7 and 8 hold the reserved length, 0x03E8 = 1000 blocks.
  ASSERT_TRUE(Send(*device_, {0xE7, 0, 0x06, 0, 0, 0, 0, 0x03, 0xE8, 0}).good());
  auto info = Send(*device_, cdb::TrackInfo(1), 1984);
  ASSERT_TRUE(info.good());
  EXPECT_EQ(info.data[3], 1);
  // Writing the reserved track uses its own number, 1, and fills the reservation exactly.
  WriteTrack(*device_, kMode1Form, kDataControl, 1, 2048, 1000, 1);
  EXPECT_EQ(Info().tracks.at(0).length, 1000u);
}

}  // namespace
}  // namespace dwemu::testing
