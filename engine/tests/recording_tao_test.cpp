// Track-at-once recording on the emulated recorder, driven as the Write CD-R dialog drives it:
// layouts of every disc mode, the write options and close modes, the warnings, and faults.
#include <filesystem>

#include "dwtesting/run_command.h"
#include "recording_support.h"

namespace rectest {
namespace {

using dwemu::TrackMode;

class TrackAtOnce : public RecordingTest {
 protected:
  void AddFile(const std::string& treePath, std::uint64_t size, std::uint32_t seed) {
    const std::string source = dir_.MakeFile("src/" + std::to_string(seed), size, seed);
    ASSERT_EQ(vfsAddFile(0, treePath.c_str(), source.c_str(), 1, 0, 0), 0) << treePath;
    sources_.push_back(source);
  }
  void NewTree(eNamingStd naming) {
    ASSERT_EQ(zezNew(DM_CDROM, 1), 0);
    zezSetNamingStd(naming);
    ResetAutoConvert();
  }
  void AddTrack(const std::string& path, eTrackSource source, std::uint8_t mode, eBlockSize size) {
    _zezTrackProp_t t = FileTrack(path, source, mode, size);
    ASSERT_EQ(zezAddTrack(&t), 0) << path;
  }
  std::vector<std::string> sources_;
};

// Tree layouts under both naming standards: the disc reads back as a volume whose files equal
// their sources, judged by an outside reader.
class TreeLayouts : public TrackAtOnce, public ::testing::WithParamInterface<eNamingStd> {};

TEST_P(TreeLayouts, ReadBackByOutsideReader) {
  const bool joliet = GetParam() == NS_JOLIET;
  NewTree(GetParam());
  const std::string dir = joliet ? "\\Long folder name" : "\\FOLDER";
  ASSERT_EQ(vfsMakeDir(0, dir.c_str(), nullptr, 0), 0);
  AddFile(joliet ? "\\Readme file.txt" : "\\README.TXT", 5000, 1);
  AddFile(dir + (joliet ? "\\Big data file.bin" : "\\BIG.BIN"), 300000, 2);
  SetCloseMode(1);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  EXPECT_EQ(source_.GetWindowText(), "Index Filing System");
  EXPECT_EQ(mode_.GetWindowText(), "Mode 1  (2048 Bytes)");
  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 1u);
  EXPECT_EQ(info.tracks[0].mode, TrackMode::Mode1);
  EXPECT_GE(info.tracks[0].length, 300u);
  const std::string image = Export();
  const std::string readme = joliet ? "/Readme file.txt" : "/README.TXT";
  const std::string big = joliet ? "/Long folder name/Big data file.bin" : "/FOLDER/BIG.BIN";
  EXPECT_TRUE(SameBytes(Extract(image, readme), dwtesting::ReadFile(sources_[0])));
  EXPECT_TRUE(SameBytes(Extract(image, big), dwtesting::ReadFile(sources_[1])));
  const dwtesting::CommandResult listing =
      dwtesting::RunCommand({"isoinfo", joliet ? "-J" : "-R", "-l", "-i", image});
  EXPECT_EQ(listing.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Naming, TreeLayouts, ::testing::Values(NS_ISO9660, NS_JOLIET));

// The pauses between the steps of a track end as soon as the recorder is ready: a ready emulated
// recorder costs none of their five seconds a track, a busy one still gets them.
TEST_F(TrackAtOnce, PausesLastOnlyWhileTheRecorderIsBusy) {
  NewTree(NS_JOLIET);
  AddFile("\\Data.bin", 100000, 3);
  SetCloseMode(1);
  dwhost::ManualClock clock;
  dwhost::ScopedClock installed(clock);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  EXPECT_LT(clock.SleptMs(), 500u);

  InsertBlank(dwemu::kCapacity74Min);
  NewTree(NS_JOLIET);
  AddFile("\\Data.bin", 100000, 4);
  SetCloseMode(1);
  const std::uint64_t before = clock.SleptMs();
  Inject("not-ready:3");
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  EXPECT_GE(clock.SleptMs() - before, 3000u);
  EXPECT_EQ(Info().tracks.size(), 1u);
}

TEST_F(TrackAtOnce, AudioLayoutOfWavTracks) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("a.wav", 400), TS_WAV, TM_CDDA, BS_2352);
  AddTrack(Wav("b.wav", 333), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(1);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  EXPECT_EQ(details_, 0u);
  EXPECT_TRUE(Status().trayOpen);  // ejected
  EXPECT_FALSE(Status().removalPrevented);
  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 2u);
  EXPECT_EQ(info.tracks[0].mode, TrackMode::Audio);
  EXPECT_EQ(info.tracks[0].length, 400u);
  EXPECT_EQ(info.tracks[1].length, 333u);
  Reload();
  EXPECT_TRUE(SameBytes(ReadBack(1, 0, 400), enginetest::SoundBytes(400 * 2352)));
  EXPECT_TRUE(SameBytes(ReadBack(2, 0, 333), enginetest::SoundBytes(333 * 2352)));
}

TEST_F(TrackAtOnce, IsoImageMixedModeAndXaImage) {
  // An ISO image built for block 0, then a mixed-mode disc of it and a WAV track.
  NewTree(NS_ISO9660);
  AddFile("\\A.TXT", 7000, 3);
  const std::string iso = dir_.Path("image.iso");
  ui_->Answer(IDYES);  // blank medium
  ASSERT_EQ(vfsWriteIso(0, iso.c_str(), nullptr, nullptr), 0);
  ASSERT_EQ(zezNew(DM_MIXED, 0), 0);
  AddTrack(iso, TS_ISO_M1, TM_MODE1, BS_2048);
  AddTrack(Wav("m.wav", 300), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(2);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  EXPECT_EQ(source_.GetWindowText(), dir_.Path("m.wav"));
  EXPECT_EQ(mode_.GetWindowText(), "CDDA  (2352 Bytes)");
  dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 2u);
  EXPECT_TRUE(info.finalized);  // close mode 2 closes the disc
  Reload();
  const std::string isoBytes = dwtesting::ReadFile(iso);
  EXPECT_TRUE(
      SameBytes(ReadBack(1, 0, static_cast<std::uint32_t>(isoBytes.size() / 2048)), isoBytes));

  // A CD-ROM/XA layout of a Mode 2 Form 1 image on a fresh disc.
  InsertBlank(dwemu::kCapacity74Min);
  const std::string xa = dir_.WriteFile(
      "xa.iso", enginetest::ImageBytes(
                    320, 2056, [](std::size_t b, int) { return b % 3 == 0 ? 0x08 : 0x09; }));
  ASSERT_EQ(zezNew(DM_XA, 0), 0);
  AddTrack(xa, TS_IMG_M2F1, TM_M2F1, BS_2056);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  info = Info();
  ASSERT_EQ(info.tracks.size(), 1u);
  EXPECT_EQ(info.tracks[0].mode, TrackMode::Mode2Form1);
  EXPECT_EQ(info.tracks[0].length, 320u);
}

// Close modes: 0 leaves the session open (no close command), 1 closes the session, 2 the disc.
class CloseModes : public TrackAtOnce, public ::testing::WithParamInterface<int> {};

TEST_P(CloseModes, SessionAndDiscState) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("a.wav", 300), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(static_cast<std::uint32_t>(GetParam()));
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  const std::vector<TraceLine> closes = TraceOf(0xE3);
  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.sessions.size(), 1u);
  switch (GetParam()) {
    case 0:
      EXPECT_TRUE(closes.empty());
      EXPECT_FALSE(info.sessions[0].closed);
      break;
    case 1:
      ASSERT_EQ(closes.size(), 1u);
      EXPECT_EQ(closes[0].cdb[8], 1);
      EXPECT_TRUE(info.sessions[0].closed);
      EXPECT_FALSE(info.finalized);
      break;
    default:
      ASSERT_EQ(closes.size(), 1u);
      EXPECT_EQ(closes[0].cdb[8], 0);
      EXPECT_TRUE(info.finalized);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CloseModes, ::testing::Values(0, 1, 2));

TEST_F(TrackAtOnce, TwoAudioTracksAfterThreeRecordedBecomeFourAndFive) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  for (int i = 0; i < 3; ++i)
    AddTrack(Wav("r" + std::to_string(i) + ".wav", 300), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(0);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  Reload();
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("n1.wav", 300), TS_WAV, TM_CDDA, BS_2352);
  AddTrack(Wav("n2.wav", 310), TS_WAV, TM_CDDA, BS_2352);
  ClearTrace();
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  std::vector<int> setupTracks;
  for (const TraceLine& t : TraceOf(0xE2)) setupTracks.push_back(t.cdb[4]);
  EXPECT_EQ(setupTracks, (std::vector<int>{4, 5}));
  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 5u);
  EXPECT_EQ(info.tracks[4].length, 310u);
}

// Write options 3 and 4: the test pass leaves the medium blank and in the drive, the writing
// pass records without asking the last-session question again.
class TestThenWrite : public TrackAtOnce, public ::testing::WithParamInterface<int> {};

TEST_P(TestThenWrite, TestPassResetsThenWritingPassRecords) {
  const int option = GetParam();
  const unsigned char testMode =
      option == ZEZ_WRITE_AFTER_FULL_TEST ? ZEZ_TEST_FULL : ZEZ_TEST_QUICK;
  // A disc that already holds an open session: the tree track is asked about once.
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("first.wav", 300), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(0);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  Reload();
  NewTree(NS_JOLIET);
  AddFile("\\Data file.bin", 4000000, 9);  // longer than a quick test writes
  SetCloseMode(1);
  ui_->Answer(IDYES);
  ClearTrace();
  ASSERT_EQ(Burn(testMode, option), 0);
  ASSERT_EQ(ui_->boxes().size(), 1u);
  EXPECT_EQ(ui_->boxes()[0].caption, "Write CD-R");
  EXPECT_FALSE(Status().trayOpen);  // reset, not ejected
  EXPECT_EQ(Info().tracks.size(), 1u);
  EXPECT_TRUE(TraceOf(0xE3).empty());  // nothing closed in the test pass
  if (testMode == ZEZ_TEST_QUICK) {
    // 1 synchronous and 99 asynchronous batches, the 100th not written.
    EXPECT_EQ(TraceOf(0x2A).size(), 100u);
    EXPECT_EQ(status_.GetWindowText(),
              "Quick Test completed successfully. Reset Medium, please wait ...");
  } else {
    EXPECT_EQ(status_.GetWindowText(),
              "Full Test completed successfully. Reset Medium, please wait ...");
  }
  vcdrTestUnitReady();
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, option), 0);
  EXPECT_EQ(ui_->boxes().size(), 1u);  // no second warning
  EXPECT_TRUE(Status().trayOpen);
  const dwemu::MediumInfo info = Info();
  ASSERT_EQ(info.tracks.size(), 2u);
  EXPECT_EQ(info.tracks[1].mode, TrackMode::Mode1);
  EXPECT_TRUE(info.sessions.back().closed);
}

INSTANTIATE_TEST_SUITE_P(Options, TestThenWrite,
                         ::testing::Values(ZEZ_WRITE_AFTER_FULL_TEST, ZEZ_WRITE_AFTER_QUICK_TEST));

// A test-only option runs the whole sequence, the close included, with the test-write switch on
// and ejects the disc; the medium stays blank.
class TestOnly : public TrackAtOnce, public ::testing::WithParamInterface<int> {};

TEST_P(TestOnly, LeavesTheMediumBlankAndEjects) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("a.wav", 2000), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(1);
  const unsigned char testMode = GetParam() == ZEZ_WRITE_FULL_TEST ? ZEZ_TEST_FULL : ZEZ_TEST_QUICK;
  ASSERT_EQ(Burn(testMode, GetParam()), 0);
  EXPECT_TRUE(Status().trayOpen);
  EXPECT_TRUE(Info().tracks.empty());
  EXPECT_EQ(TraceOf(0x2A).size(), testMode == ZEZ_TEST_QUICK ? 100u : 125u);
}

INSTANTIATE_TEST_SUITE_P(Options, TestOnly,
                         ::testing::Values(ZEZ_WRITE_QUICK_TEST, ZEZ_WRITE_FULL_TEST));

TEST_F(TrackAtOnce, LastSessionQuestionAnsweredNoCancels) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("first.wav", 300), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(1);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  Reload();
  NewTree(NS_ISO9660);
  AddFile("\\A.BIN", 1000, 4);
  ui_->Answer(IDNO);
  EXPECT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), ZEZ_ANSWER_CANCEL);
  EXPECT_FALSE(Status().removalPrevented);
  EXPECT_FALSE(Status().trayOpen);
  EXPECT_EQ(Info().tracks.size(), 1u);
}

TEST_F(TrackAtOnce, TrackThatDoesNotFitGivesTen) {
  InsertBlank(1000);
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("long.wav", 2000), TS_WAV, TM_CDDA, BS_2352);
  EXPECT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), ZEZ_REC_TRACK_NO_ROOM);
  EXPECT_TRUE(TraceOf(0x2A).empty());
  EXPECT_TRUE(Info().tracks.empty());
}

TEST_F(TrackAtOnce, IsoImageBuiltForAnotherAddressIsRefused) {
  // An image laid out for block 0, offered to a disc whose next track starts further on.
  NewTree(NS_ISO9660);
  AddFile("\\A.TXT", 3000, 5);
  const std::string iso = dir_.Path("zero.iso");
  ui_->Answer(IDYES);
  ASSERT_EQ(vfsWriteIso(0, iso.c_str(), nullptr, nullptr), 0);
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("first.wav", 300), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(1);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  Reload();
  ASSERT_EQ(zezNew(DM_CDROM, 0), 0);
  AddTrack(iso, TS_ISO_M1, TM_MODE1, BS_2048);
  ui_->Clear();
  EXPECT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), ZEZ_ANSWER_CANCEL);
  ASSERT_EQ(ui_->boxes().size(), 1u);
  EXPECT_EQ(ui_->boxes()[0].text,
            "Warning : Start address not correct. User may wrongly insert another CD-R medium.");
  EXPECT_EQ(Info().tracks.size(), 1u);
}

TEST_F(TrackAtOnce, TreeContinuingASessionMustStartAtTheFirstWritableAddress) {
  // A tree with an entry from a medium's last session, laid out at that disc's next address
  // (made by marking the entry's source record in a saved index file as not local), offered
  // to a blank disc.
  NewTree(NS_ISO9660);
  AddFile("\\OLD.TXT", 3000, 6);
  _zezSessionProp_t session{};
  ASSERT_EQ(zezGetSessionProp(0, &session), 0);
  session.dwStartAddr = 11400;
  ASSERT_EQ(zezSetSessionProp(0, &session), 0);
  const std::string cdx = dir_.Path("continued.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  std::string bytes = dwtesting::ReadFile(cdx);
  const std::size_t at = bytes.find(sources_[0]);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(static_cast<unsigned char>(bytes[at - 1]), sources_[0].size());
  ASSERT_EQ(bytes[at - 6], 1);  // bLocal of its source record
  bytes[at - 6] = 0;
  dir_.WriteFile("continued.cdx", bytes);
  ASSERT_EQ(zezOpen(cdx.c_str(), nullptr), 0);
  EXPECT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), ZEZ_ANSWER_CANCEL);
  ASSERT_EQ(ui_->boxes().size(), 1u);
  EXPECT_EQ(ui_->boxes()[0].text,
            "Warning : Start address not correct. User may wrongly insert another CD-R medium.");
  EXPECT_TRUE(Info().tracks.empty());
  EXPECT_TRUE(TraceOf(0x2A).empty());
}

// Faults of the drive: each ends in its code with the sense in the error details, and the
// sources are untouched.
struct DriveFault {
  const char* name;
  const char* fault;
  int result;
  std::uint32_t details;
};

void PrintTo(const DriveFault& fault, std::ostream* os) { *os << fault.name; }

class DriveFaults : public TrackAtOnce, public ::testing::WithParamInterface<DriveFault> {};

TEST_P(DriveFaults, EndInTheirCodes) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  const std::string wav = Wav("a.wav", 700);
  const std::string before = dwtesting::ReadFile(wav);
  AddTrack(wav, TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(1);
  const std::string cdx = dir_.Path("layout.cdx");
  ASSERT_EQ(zezSave(cdx.c_str()), 0);
  const std::string saved = dwtesting::ReadFile(cdx);
  Inject(GetParam().fault);
  ClearTrace();
  EXPECT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), GetParam().result);
  EXPECT_EQ(details_, GetParam().details);
  EXPECT_EQ(dwtesting::ReadFile(wav), before);
  EXPECT_EQ(dwtesting::ReadFile(cdx), saved);
  EXPECT_FALSE(Status().removalPrevented);
  const bool underRun = GetParam().result == ZEZ_REC_UNDERRUN;
  EXPECT_EQ(TraceOf(0x5F).size(), underRun ? 1u : 0u);  // the recover command
  if (underRun) {
    EXPECT_EQ(TraceOf(0x5F)[0].cdb[5], 1);  // for track 1
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DriveFaults,
    ::testing::Values(
        DriveFault{"WriteFailure", "fail:2A:5:3/0C", 240, 0x030C},
        // 700 blocks are 44 writes: the failure of the last one shows at the cache flush.
        DriveFault{"LastWriteFailure", "fail:2A:44:3/0C", 240, 0x030C},
        DriveFault{"UnderRun", "fail:2A:8:4/C5", ZEZ_REC_UNDERRUN, 0x04C5},
        DriveFault{"CloseFailure", "fail:E3:1:3/0C", ZEZ_REC_CLOSE_FAILED, 0x030C}),
    [](const ::testing::TestParamInfo<DriveFault>& info) { return std::string(info.param.name); });

TEST_F(TrackAtOnce, ClosedDiscIsNotAppendableAndUnreadableMediumGives199) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("a.wav", 300), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(2);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  Reload();
  EXPECT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), ZEZ_REC_NOT_APPENDABLE);
  InsertBlank(dwemu::kCapacity74Min);
  Inject("fail:1A:1+:3/02");  // the medium status page cannot be read
  ClearTrace();
  EXPECT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), ZEZ_CD_UNREADABLE);
  EXPECT_TRUE(TraceOf(0x1E).empty());  // never locked
}

// A recording broken off mid-track leaves its track open. The next recording refuses such a
// disc, naming the close, rather than appending to the session whose first track is broken;
// once the session is closed the next one is recorded after it and reads back whole.
TEST_F(TrackAtOnce, RecordingAfterAnInterruptedOneNeedsTheSessionClosed) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  AddTrack(Wav("a.wav", 400), TS_WAV, TM_CDDA, BS_2352);
  SetCloseMode(0);
  Inject("remove-at:200");
  EXPECT_NE(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  ASSERT_TRUE(dwemu::InsertMedium(*device_, mediumDir_));
  vcdrTestUnitReady();
  ASSERT_EQ(Info().tracks.size(), 1u);
  ASSERT_FALSE(Info().tracks[0].closed);

  const std::size_t before = ui_->boxes().size();
  EXPECT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 111);
  ASSERT_GT(ui_->boxes().size(), before);
  EXPECT_NE(ui_->boxes().back().text.find("Close CD-R"), std::string::npos);
  ASSERT_EQ(Info().tracks.size(), 1u);  // nothing was appended
  EXPECT_FALSE(Info().tracks[0].closed);
}

}  // namespace
}  // namespace rectest
