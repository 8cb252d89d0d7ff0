// Disc-at-once recording on the emulated recorder: the cue sheet, the pre-gap and the stream
// as the recorder sees them (SCSI trace), the medium afterwards, test modes and failures.
#include <algorithm>

#include "dwemu/image_io.h"
#include "dwhost/platform.h"
#include "dwtesting/run_command.h"
#include "recording_support.h"

namespace rectest {
namespace {

using dwemu::TrackMode;

// Fixture for whole-disc recordings. A test sets up a layout with zezNew, adds its source files,
// burns, and then checks the trace of commands, the emulated medium and the drive status. The
// order matters: the trace is searched from the cue sheet on, and blocks are read back after
// Reload.
class DiscAtOnce : public RecordingTest {
 protected:
  std::string Image(const std::string& name, std::uint32_t blocks, std::uint32_t blockSize,
                    std::uint32_t seed) {
    // The block count is widened to 64 bits before the multiplication, so a large image cannot
    // overflow the 32-bit product.
    return dir_.MakeFile(name, std::uint64_t{blocks} * blockSize, seed);
  }
  void AddTrack(const std::string& path, eTrackSource source, std::uint8_t mode, eBlockSize size) {
    // ASSERT_EQ in a void helper leaves only the helper. After a rejected track the test is marked
    // as failed but carries on to its burn.
    _zezTrackProp_t t = FileTrack(path, source, mode, size);
    ASSERT_EQ(zezAddTrack(&t), 0) << path;
  }
  // The last argument selects disc-at-once. Burn called without it records track-at-once, as the
  // non-blank medium test does for its first track.
  int BurnDao(unsigned char testMode, int option) { return Burn(testMode, option, 1); }
  // Writes after the cue sheet, as (block count, bytes) pairs.
  std::vector<TraceLine> StreamWrites() {
    std::vector<TraceLine> writes;
    bool afterCue = false;
    for (const TraceLine& t : Trace()) {
      // Trace lines without a command block must be skipped before cdb[0] is read.
      if (t.cdb.empty()) continue;
      // Once the cue sheet command (0xE6) has been seen the flag stays set, so writes sent earlier
      // are left out. Without a cue sheet the result is empty.
      afterCue = afterCue || t.cdb[0] == 0xE6;
      // 0x2A is the SCSI WRITE(10) command. Writes of zero blocks are dropped, so the sizes that
      // the tests compare count only commands that carry blocks.
      if (afterCue && t.cdb[0] == 0x2A && WriteCount(t) > 0) writes.push_back(t);
    }
    return writes;
  }
};

TEST_F(DiscAtOnce, ModeOneImageAndWavTrackByteExact) {
  ASSERT_EQ(zezNew(DM_MIXED, 0), 0);
  const std::string image = Image("data.iso", 10000, 2048, 7);
  const std::string wav = Wav("audio.wav", 20000);
  AddTrack(image, TS_ISO_M1, TM_MODE1, BS_2048);
  AddTrack(wav, TS_WAV, TM_CDDA, BS_2352);
  ASSERT_EQ(BurnDao(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  EXPECT_EQ(details_, 0u);

  const std::vector<TraceLine> cue = TraceOf(0xE6);
  ASSERT_EQ(cue.size(), 1u);
  EXPECT_EQ(cue[0].cdb[2], 0x00);                       // disc format
  // The length is big-endian in bytes 7 and 8. Five entries of 8 bytes make 40: lead-in, pre-gap,
  // track 1, track 2 and lead-out.
  EXPECT_EQ((cue[0].cdb[7] << 8) | cue[0].cdb[8], 40);  // cue sheet length
  // Copy permitted (the request's flag), no pre-emphasis (the track's).
  const std::vector<std::uint8_t> expected = {
      0x61, 0x00, 0x00, 0x02,
      0x00, 0x00, 0x00, 0x00,  // lead-in
      0x61, 0x01, 0x00, 0x02,
      0x00, 0x00, 0x00, 0x00,  // pre-gap of track 1
      0x61, 0x01, 0x01, 0x02,
      0x00, 0x00, 0x02, 0x00,  // track 1 at 00:02:00
      0x21, 0x02, 0x01, 0x00,
      0x00, 0x02, 0x15, 0x25,  // track 2 at 00:02:15:25 (trace shows 32 bytes)
  };
  // Times in the cue sheet include the 150 blocks of the pre-gap. Track 2 starts at block 10000,
  // so 10150 = 2 * 4500 + 15 * 75 + 25 gives 02:15:25.
  EXPECT_EQ(cue[0].out, expected);

  const std::vector<TraceLine> writes = StreamWrites();
  // Must stop the test when it fails, because the loop below indexes the first 15 writes.
  ASSERT_GE(writes.size(), 15u);
  // The pre-gap lasts two seconds, 150 blocks, sent as 15 writes of 10 zeroed blocks in the block
  // size of the first track.
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(WriteCount(writes[i]), 10);
    EXPECT_EQ(writes[i].len, 10u * 2048u);
    EXPECT_TRUE(std::all_of(writes[i].out.begin(), writes[i].out.end(),
                            [](std::uint8_t b) { return b == 0; }));
  }
  std::uint64_t dataBlocks = 0;
  std::uint64_t audioBlocks = 0;
  for (std::size_t i = 15; i < writes.size(); ++i) {
    // A write belongs to the data or the audio track according to its bytes per block. A write
    // that mixed both sizes would match neither product and be reported.
    if (writes[i].len == std::size_t{WriteCount(writes[i])} * 2048)
      dataBlocks += WriteCount(writes[i]);
    else if (writes[i].len == std::size_t{WriteCount(writes[i])} * 2352)
      audioBlocks += WriteCount(writes[i]);
    else
      ADD_FAILURE() << "write of " << writes[i].len << " bytes";
  }
  EXPECT_EQ(dataBlocks, 10000u);
  EXPECT_EQ(audioBlocks, 20000u);
  EXPECT_EQ(TraceOf(0x35).size(), 1u);  // one cache flush
  EXPECT_TRUE(TraceOf(0xE3).empty());   // the recorder closes the disc itself
  EXPECT_TRUE(Status().trayOpen);       // a plain write ejects

  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 2u);
  EXPECT_EQ(info.tracks[0].mode, TrackMode::Mode1);
  EXPECT_EQ(info.tracks[0].start, 0);
  EXPECT_EQ(info.tracks[0].length, 10000u);
  EXPECT_EQ(info.tracks[1].mode, TrackMode::Audio);
  EXPECT_EQ(info.tracks[1].start, 10000);
  EXPECT_EQ(info.tracks[1].length, 20000u);
  // The lead-out entry of the cue sheet (06:42:00, beyond the traced bytes) placed the lead-out.
  ASSERT_EQ(info.sessions.size(), 1u);
  EXPECT_TRUE(info.sessions[0].closed);
  EXPECT_EQ(info.sessions[0].leadOutStart, 30000);
  // The burn left the tray open, so the disc is loaded again before its blocks are read back.
  Reload();
  EXPECT_TRUE(SameBytes(ReadBack(1, 0, 10000), dwtesting::ReadFile(image)));
  EXPECT_TRUE(SameBytes(ReadBack(2, 0, 20000), enginetest::SoundBytes(std::size_t{20000} * 2352)));
}

TEST_F(DiscAtOnce, ModeTwoFormOneFirstTrack) {
  ASSERT_EQ(zezNew(DM_XA, 0), 0);
  const std::string xa = dir_.WriteFile(
      "xa.iso", enginetest::ImageBytes(400, 2056, [](std::size_t, int) { return 0x08; }));
  // A block of 2056 bytes is the 8-byte subheader followed by 2048 bytes of user data.
  AddTrack(xa, TS_IMG_M2F1, TM_M2F1, BS_2056);
  ASSERT_EQ(BurnDao(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  const std::vector<TraceLine> cue = TraceOf(0xE6);
  ASSERT_EQ(cue.size(), 1u);
  EXPECT_EQ(cue[0].cdb[2], 0x20);
  ASSERT_GE(cue[0].out.size(), 24u);
  // The data form is byte 3 of each 8-byte entry, hence offsets 3, 11 and 19. The lead-in differs
  // from the pre-gap and the track here, while in the Mode 1 test all three hold 0x02.
  EXPECT_EQ(cue[0].out[3], 0x08);   // lead-in data form
  EXPECT_EQ(cue[0].out[11], 0x04);  // pre-gap
  EXPECT_EQ(cue[0].out[19], 0x04);  // track 1
  const std::vector<TraceLine> writes = StreamWrites();
  ASSERT_FALSE(writes.empty());
  // The pre-gap comes first in the stream and already uses the 2056-byte blocks of the track.
  EXPECT_EQ(writes[0].len, 10u * 2056u);
  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 1u);
  EXPECT_EQ(info.tracks[0].mode, TrackMode::Mode2Form1);
  EXPECT_EQ(info.tracks[0].length, 400u);
}

TEST_F(DiscAtOnce, NonBlankMediumGives26BeforeTheRecorderIsLocked) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("a.wav", 300), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(0);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);  // one track-at-once track first
  Reload();
  // The first burn left its own commands in the trace. They must go, or the checks for no lock
  // (0x1E) and no cue sheet would see them.
  ClearTrace();
  EXPECT_EQ(BurnDao(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), ZEZ_REC_NOT_BLANK);
  EXPECT_TRUE(TraceOf(0x1E).empty());
  EXPECT_TRUE(TraceOf(0xE6).empty());
}

TEST_F(DiscAtOnce, TracksLongerThanTheTargetSpaceGive11) {
  ASSERT_EQ(zezNew(DM_CDROM, 0), 0);
  AddTrack(Image("data.iso", 400, 2048, 12), TS_ISO_M1, TM_MODE1, BS_2048);
  // The track has 400 blocks, 50 more than this target, so the burn must end before the drive is
  // locked.
  ASSERT_EQ(zezSetTargetSpace(350), 0);
  EXPECT_EQ(BurnDao(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), ZEZ_MEDIUM_NO_SPACE);
  EXPECT_TRUE(TraceOf(0x1E).empty());
}

TEST_F(DiscAtOnce, QuickTestOfALongTrackCountsAndWrites1584Blocks) {
  ASSERT_EQ(zezNew(DM_CDROM, 0), 0);
  AddTrack(Image("long.iso", 5000, 2048, 8), TS_ISO_M1, TM_MODE1, BS_2048);
  ASSERT_EQ(BurnDao(ZEZ_TEST_QUICK, ZEZ_WRITE_AFTER_QUICK_TEST), 0);
  const std::vector<TraceLine> cue = TraceOf(0xE6);
  ASSERT_EQ(cue.size(), 1u);
  // The lead-out entry lies beyond the 32 traced bytes; the track entry is there.
  EXPECT_EQ(cue[0].out[22], 0x02);
  const std::vector<TraceLine> writes = StreamWrites();
  // 15 pre-gap writes come first, then 99 writes that together carry 1584 blocks, 16 per write,
  // out of the 5000 in the track.
  ASSERT_EQ(writes.size(), 15u + 99u);
  std::uint64_t blocks = 0;
  for (std::size_t i = 15; i < writes.size(); ++i) blocks += WriteCount(writes[i]);
  EXPECT_EQ(blocks, 1584u);
  EXPECT_EQ(progress_.upper(), 100);
  EXPECT_FALSE(Status().trayOpen);  // reset for the writing pass
  EXPECT_TRUE(Info().tracks.empty());
}

TEST_F(DiscAtOnce, FailingSecondTrackKeepsTheDiscInTheDrive) {
  ASSERT_EQ(zezNew(DM_MIXED, 0), 0);
  const std::string image = Image("data.iso", 320, 2048, 9);
  const std::string wav = Wav("audio.wav", 400);
  const std::string imageBefore = dwtesting::ReadFile(image);
  AddTrack(image, TS_ISO_M1, TM_MODE1, BS_2048);
  AddTrack(wav, TS_WAV, TM_CDDA, BS_2352);
  // Writes: 15 of the pre-gap, 20 of track 1; the 40th fails in track 2.
  Inject("fail:2A:40:3/0C");
  // The 40th write is the fifth of track 2, since 15 + 20 = 35 precede it. The sense data 3/0C
  // comes back packed in the details as 0x030C.
  EXPECT_EQ(BurnDao(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 240);
  EXPECT_EQ(details_, 0x030Cu);
  EXPECT_FALSE(Status().trayOpen);
  EXPECT_FALSE(Status().removalPrevented);
  EXPECT_EQ(dwtesting::ReadFile(image), imageBefore);
}

TEST_F(DiscAtOnce, FailingPreGapWriteEndsTheStream) {
  ASSERT_EQ(zezNew(DM_CDROM, 0), 0);
  AddTrack(Image("data.iso", 320, 2048, 10), TS_ISO_M1, TM_MODE1, BS_2048);
  Inject("fail:2A:3:3/0C");
  EXPECT_EQ(BurnDao(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 240);
  EXPECT_EQ(details_, 0x030Cu);
  // The failure shows at the fourth pre-gap write, which is not sent; nothing follows.
  EXPECT_EQ(StreamWrites().size(), 3u);
  // The cache is still flushed once after the failed write.
  EXPECT_EQ(TraceOf(0x35).size(), 1u);
  EXPECT_FALSE(Status().trayOpen);
  EXPECT_FALSE(Status().removalPrevented);
}

TEST_F(DiscAtOnce, OnWin32sEachSourceIsOpenedWithItsTrack) {
  setenv("DWRIGHT_PLATFORM", "win32s", 1);
  dwhost::ResetPlatformKind();
  ASSERT_EQ(zezNew(DM_MIXED, 0), 0);
  const std::string image = Image("data.iso", 300, 2048, 11);
  AddTrack(image, TS_ISO_M1, TM_MODE1, BS_2048);
  AddTrack(Wav("audio.wav", 310), TS_WAV, TM_CDDA, BS_2352);
  // The result is checked only after the platform variable is restored, because a failing
  // ASSERT_EQ returns from the test at once.
  const int result = BurnDao(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY);
  unsetenv("DWRIGHT_PLATFORM");
  dwhost::ResetPlatformKind();
  ASSERT_EQ(result, 0);
  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 2u);
  EXPECT_EQ(info.tracks[1].length, 310u);
  Reload();
  EXPECT_TRUE(SameBytes(ReadBack(1, 0, 300), dwtesting::ReadFile(image)));
}

TEST_F(DiscAtOnce, SourceThatCannotBeOpenedIsAskedAboutBeforeTheCueSheet) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  const std::string wav = Wav("gone.wav", 300);
  AddTrack(wav, TS_WAV, TM_CDDA, BS_2352);
  // The file goes away after zezAddTrack has accepted it, so the burn is the first to miss it.
  std::remove(wav.c_str());
  ui_->Answer(IDNO);
  EXPECT_EQ(BurnDao(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), ZEZ_ANSWER_CANCEL);
  ASSERT_EQ(ui_->boxes().size(), 1u);
  EXPECT_EQ(ui_->boxes()[0].text,
            "Fail to read file \"" + wav + "\"\r\rClick YES to retry, otherwise, click NO");
  EXPECT_TRUE(TraceOf(0xE6).empty());
  EXPECT_FALSE(Status().removalPrevented);
}

// A host that answers every retry question Yes is asked a bounded number of times; then the
// source counts as unopened (it retried for ever).
TEST_F(DiscAtOnce, RetryingAMissingSourceIsBounded) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  const std::string wav = Wav("gone.wav", 300);
  AddTrack(wav, TS_WAV, TM_CDDA, BS_2352);
  std::remove(wav.c_str());
  ui_->SetDefaultAnswer(IDYES);
  EXPECT_EQ(BurnDao(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), ZEZ_ANSWER_CANCEL);
  // Ten questions are asked, then the burn ends with the same code as an answer of No.
  EXPECT_EQ(ui_->boxes().size(), 10u);
  EXPECT_FALSE(Status().removalPrevented);
}

// The control bits of an audio track follow the track's emphasis and the request's copy flag
// in both recording ways; cdrdao reads them back from the recorded disc's description.
struct AudioFlags {
  bool dao;
  bool emphasis;
  bool copyPermitted;
  bool trackCopy = false;  // the track's own copy permission (zezSetTrackCopy)
};

class Flags : public RecordingTest, public ::testing::WithParamInterface<AudioFlags> {};

TEST_P(Flags, AudioTrackControlBits) {
  const AudioFlags f = GetParam();
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  const std::string wav = Wav("a.wav", 300);
  _zezTrackProp_t t = FileTrack(wav, TS_WAV, TM_CDDA, BS_2352);
  t.dwEmphasis = f.emphasis ? 1 : 0;
  ASSERT_EQ(zezAddTrack(&t), 0);
  ASSERT_EQ(zezSetTrackCopy(0, f.trackCopy ? 1 : 0), 0);
  // Either permission is enough: the request's flag or the track's own sets the copy bit.
  const bool copy = f.copyPermitted || f.trackCopy;
  SetCloseMode(1);
  details_ = 0;
  // zezBurnIt is called directly so that the copy flag of the request can vary with the case.
  ASSERT_EQ(
      zezBurnIt(nullptr, &details_, EndBlock(), 2, ZEZ_TEST_OFF, f.dao ? 1 : 0, 0, ZEZ_WRITE_ONLY,
                f.copyPermitted ? 1 : 0, &progress_, &status_, &source_, &mode_),
      0);
  if (f.dao) {
    const std::vector<TraceLine> cue = TraceOf(0xE6);
    ASSERT_EQ(cue.size(), 1u);
    // Examples: emphasis without copy gives 0x11, copy without emphasis gives 0x21. The lead-in,
    // pre-gap and track entries must all carry the same value.
    const std::uint8_t control = 0x01 | (copy ? 0x20 : 0) | (f.emphasis ? 0x10 : 0);
    for (std::size_t entry = 0; entry < 3; ++entry) EXPECT_EQ(cue[0].out[8 * entry], control);
  }
  Reload();
  std::unique_ptr<dwemu::Medium> medium = dwemu::Medium::Open(mediumDir_);
  ASSERT_NE(medium, nullptr);
  dwemu::RawImagePaths paths{dir_.Path("disc.bin"), {}, dir_.Path("disc.toc")};
  std::string error;
  ASSERT_TRUE(dwemu::ExportRawImage(*medium, paths, &error)) << error;
  const dwtesting::CommandResult shown =
      dwtesting::RunCommand({"cdrdao", "show-toc", dir_.Path("disc.toc")});
  // Both output streams are searched, so it does not matter which one cdrdao prints the
  // description to.
  const std::string toc = shown.out + shown.err;
  EXPECT_NE(toc.find(copy ? "COPY PERMITTED" : "COPY NOT PERMITTED"), std::string::npos) << toc;
  EXPECT_NE(toc.find(f.emphasis ? " PRE-EMPHASIS" : "NO PRE-EMPHASIS"), std::string::npos) << toc;
  // " PRE-EMPHASIS" is also found inside "NO PRE-EMPHASIS", so the check above cannot fail for a
  // track wrongly recorded without emphasis. This one tells the two apart.
  EXPECT_EQ(toc.find("NO PRE-EMPHASIS") != std::string::npos, !f.emphasis) << toc;
}

INSTANTIATE_TEST_SUITE_P(
    BothWays, Flags,
    ::testing::Values(AudioFlags{true, false, false}, AudioFlags{true, false, true},
                      AudioFlags{true, true, false}, AudioFlags{false, false, true},
                      AudioFlags{false, true, false}, AudioFlags{true, false, false, true},
                      AudioFlags{false, false, false, true}),
    [](const auto& info) {
      // Test names must be unique. Without the last suffix, {true, false, false, true} would be
      // named DaoPlainNoCopy, just like {true, false, false}.
      return std::string(info.param.dao ? "Dao" : "Tao") +
             (info.param.emphasis ? "Emphasis" : "Plain") +
             (info.param.copyPermitted ? "Copy" : "NoCopy") +
             (info.param.trackCopy ? "TrackCopy" : "");
    });

}  // namespace
}  // namespace rectest
