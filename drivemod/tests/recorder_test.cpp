// The command module against the emulated model-1 recorder: the records it makes of real drive
// answers for blank, written and pressed discs, and a track recorded through it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dwemu/media.h"
#include "dwemu/medium.h"
#include "module_fixture.h"

namespace drive_test {
namespace {

// Drives the loaded module against an emulated recorder, so the answers come from media recorded
// on disk instead of from scripted bytes. The fixture attaches the device, loads the module and
// selects the drive; helpers record media in the test folder and Insert swaps them in. After each
// swap Settle uses up the medium change and empties the trace, so a test sees just its own
// commands. The tests then compare the module's records with what was recorded, write a track and
// read it back, and follow injected write faults to the call that reports them.
#define CALL(fixture, name) ((fixture).template Entry<decltype(&::name)>(#name))

uint32_t Be32(const uint8_t* p) {
  // Each byte is widened before the shift. As a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Holds the emulated device and the loaded module for one test. Whatever a test records lies under
// the base fixture's folder and goes with it.
class Recorder : public BusFixture {
 public:
  template <class Function>
  Function Entry(const char* name) {
    void* address = module_->Symbol(name);
    EXPECT_NE(address, nullptr) << name;
    // The cast is unchecked, so the type must come from the entry's own declaration, as CALL
    // arranges.
    return reinterpret_cast<Function>(address);
  }

 protected:
  // The order matters: the base creates the folder and the bus configuration, the device must be
  // on the bus before it is selected, and Settle needs a selected drive.
  void SetUp() override {
    BusFixture::SetUp();
    dwemu::DeviceSpec spec;
    spec.mediumDir = (folder_ / "drive").string();
    device_ = dwemu::OpenDevice(spec);
    // Adapter 0, target 4, unit 0 must match the address passed to cdrSelDrive below.
    dwbridge::AttachDevice(0, 4, 0, device_);
    module_ = dwhost::Module::Load("KX710032");
    ASSERT_TRUE(module_);
    ASSERT_EQ(CALL(*this, cdrSelDrive)(0, 4, 0), 0u);
    Settle();
  }
  // Undoes SetUp in reverse: the module goes first, while the device is still there, and the
  // folder goes last.
  void TearDown() override {
    module_.reset();
    device_.reset();
    BusFixture::TearDown();
  }
  // The drive reports a new medium once.
  void Settle() {
    // The first call after a change may fail, and asking again clears that. Three tries at most,
    // so a drive that keeps failing cannot hang the test.
    for (int i = 0; i < 3 && CALL(*this, _cdrTestUnitReady)() != 0; ++i) {
    }
    ClearTrace();
  }
  void Insert(const std::string& dir) {
    std::string error;
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_TRUE(dwemu::InsertMedium(*device_, dir, &error)) << error;
    Settle();
  }
  std::string MediumDir(const char* name) { return (folder_ / name).string(); }

  // A CD-R with a Mode 1 track and four audio tracks of 300 blocks each, the session closed;
  // optionally a second session with one more data track.
  std::string DataPlusAudio(uint8_t discType, bool secondSession = false) {
    // The directory depends only on the type. XaDataPlusAudioDisc calls this twice with 0x20, and
    // both discs are made in "xa".
    const std::string dir = MediumDir(discType ? "xa" : "mixed");
    auto medium = dwemu::Medium::CreateBlank(dir, dwemu::kCapacity74Min);
    EXPECT_TRUE(medium);
    for (int t = 0; t < 5; ++t)
      AddTrack(*medium, t == 0 ? dwemu::TrackMode::Mode1 : dwemu::TrackMode::Audio, 300);
    // The disc must stay open after this close: a second session may follow, and TrackInformation
    // looks for a writable track 6.
    EXPECT_TRUE(medium->CloseSession(false, discType));
    if (secondSession) {
      AddTrack(*medium, dwemu::TrackMode::Mode1, 300);
      EXPECT_TRUE(medium->CloseSession(false, discType));
    }
    return dir;
  }
  // Two closed sessions of one data track each; the disc stays appendable.
  std::string TwoSessions() {
    const std::string dir = MediumDir("sessions");
    auto medium = dwemu::Medium::CreateBlank(dir, dwemu::kCapacity74Min);
    EXPECT_TRUE(medium);
    AddTrack(*medium, dwemu::TrackMode::Mode1, 300);
    EXPECT_TRUE(medium->CloseSession(false, 0x00));
    AddTrack(*medium, dwemu::TrackMode::Mode1, 300);
    EXPECT_TRUE(medium->CloseSession(false, 0x00));
    return dir;
  }
  // Returns void because the ASSERT macros return without a value; the callers go on after a
  // failure here. A track must be begun, filled and closed in that order.
  static void AddTrack(dwemu::Medium& medium, dwemu::TrackMode mode, uint32_t blocks) {
    dwemu::TrackRecord track;
    track.mode = mode;
    // The block size follows from the mode, and the buffer below is sized from it, so AppendBlocks
    // finds as many bytes as it is told to take.
    track.blockSize = dwemu::UserBlockSize(mode);
    track.copyPermitted = true;
    std::string error;
    ASSERT_TRUE(medium.BeginTrack(track, false, &error)) << error;
    std::vector<uint8_t> data(static_cast<std::size_t>(blocks) * track.blockSize, 0x5A);
    ASSERT_TRUE(medium.AppendBlocks(data.data(), blocks, &error)) << error;
    ASSERT_TRUE(medium.CloseTrack(2, &error)) << error;
  }
  bool SentVendorInfo() const {
    for (const auto& line : Trace()) {
      // rfind with position 0 matches at the start alone, so an E9 further along in the CDB does
      // not count.
      if (line.cdb.rfind("E9", 0) == 0) return true;
    }
    return false;
  }

  std::shared_ptr<dwemu::Device> device_;
  // Declared after device_, so it is also destroyed before it.
  std::unique_ptr<dwhost::Module> module_;
};

TEST_F(Recorder, BlankDisc) {
  _cdrMedium_t medium;
  ASSERT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  EXPECT_EQ(medium.bDataKind, 0);
  EXPECT_EQ(medium.bAudioKind, 0);
  EXPECT_EQ(medium.bAppendable, 1);
  EXPECT_EQ(medium.bNotCdr, 0);
  EXPECT_EQ(medium.bDiscSize, 1);
  EXPECT_EQ(medium.bMultiSession, 0);
  // The mode page is enough to recognise a blank disc, so no track information is asked for.
  EXPECT_FALSE(SentVendorInfo());
  // Filled with nines so that a zero address must have been written by the call.
  uint8_t address[4] = {9, 9, 9, 9};
  ASSERT_EQ(CALL(*this, _cdrGetFirstWritableAddr)(0, 0, 1, address), 0u);
  EXPECT_EQ(Be32(address), 0u);
  uint32_t capacity = 0, second = 0;
  ASSERT_EQ(CALL(*this, _cdrGetCapacity)(&capacity, &second), 0u);
  // 74 minutes are 74 * 60 * 75 = 333000 blocks; less the first 150 that leaves 332850.
  EXPECT_EQ(capacity, 332850u);
  EXPECT_EQ(second, 255u);
}

TEST_F(Recorder, DataPlusAudioDisc) {
  Insert(DataPlusAudio(0x00));
  _cdrMedium_t medium;
  ASSERT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  EXPECT_EQ(medium.bDiscType, 0x00);
  EXPECT_EQ(medium.bDataKind, 1);
  EXPECT_EQ(medium.bAudioKind, 1);
}

TEST_F(Recorder, XaDataPlusAudioDisc) {
  // One CD-ROM XA session: the medium status alone tells XA data.
  Insert(DataPlusAudio(0x20));
  _cdrMedium_t medium;
  ASSERT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  EXPECT_EQ(medium.bDiscType, 0x20);
  EXPECT_EQ(medium.bDataKind, 2);
  // Audio kind 0 in spite of four audio tracks: for one session of this type the tracks are not
  // looked at.
  EXPECT_EQ(medium.bAudioKind, 0);
  // With a second session the track information is counted.
  Insert(DataPlusAudio(0x20, true));
  ASSERT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  EXPECT_EQ(medium.bMultiSession, 1);
  EXPECT_EQ(medium.bDataKind, 4);
  EXPECT_EQ(medium.bAudioKind, 2);
  // Insert emptied the trace, so the vendor command found here belongs to the second disc.
  EXPECT_TRUE(SentVendorInfo());
}

TEST_F(Recorder, PressedAudioCd) {
  ASSERT_TRUE(dwemu::CreatePressedAudioMedium(MediumDir("album"), std::vector<uint32_t>(12, 300)));
  Insert(MediumDir("album"));
  _cdrMedium_t medium;
  ASSERT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  EXPECT_EQ(medium.bDataKind, 0);
  EXPECT_EQ(medium.bAudioKind, 2);
  uint8_t first = 0, last = 0;
  _cdrTocEntry_t toc[99];
  ASSERT_EQ(CALL(*this, _cdrGetTOC)(&first, &last, toc), 0u);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 12);
  // Index 1 is track 2, which starts after the 300 blocks of track 1.
  EXPECT_EQ(Be32(toc[1].bStart), 300u);

  ASSERT_TRUE(dwemu::CreatePressedAudioMedium(MediumDir("single"), {600}));
  Insert(MediumDir("single"));
  ASSERT_EQ(CALL(*this, _cdrGetMedium)(&medium), 0u);
  EXPECT_EQ(medium.bDataKind, 0);
  EXPECT_EQ(medium.bAudioKind, 0);
}

TEST_F(Recorder, TrackInformation) {
  const std::string dir = DataPlusAudio(0x00);
  Insert(dir);
  // bTrack is an input and the other fields are results. Clearing the record before each call
  // keeps old values from satisfying the checks.
  _cdrTrackInfo_t info = {};
  info.bTrack = 1;
  ASSERT_EQ(CALL(*this, _cdrGetTrackInformation)(&info), 0u);
  EXPECT_EQ(info.bTrackCount, 5);
  EXPECT_EQ(Be32(info.bStart), 0u);
  EXPECT_EQ(info.bDataMode, 1);
  EXPECT_EQ(+info.dwLength, 300u);
  EXPECT_EQ(info.bCopyProhibited, 0);
  info = {};
  info.bTrack = 3;
  ASSERT_EQ(CALL(*this, _cdrGetTrackInformation)(&info), 0u);
  EXPECT_EQ(info.bDataMode, 4);
  EXPECT_EQ(info.bTrackKind, 0);
  EXPECT_EQ(+info.dwLength, 300u);

  // The next writable track.
  auto medium = dwemu::Medium::Open(dir);
  ASSERT_TRUE(medium);
  info = {};
  // One past the five recorded tracks.
  info.bTrack = 6;
  ASSERT_EQ(CALL(*this, _cdrGetTrackInformation)(&info), 0u);
  // The module's address is 150 blocks above the medium's own count; the first writable address
  // below carries the same offset.
  EXPECT_EQ(Be32(info.bStart), static_cast<uint32_t>(medium->NextWritableAddress() + 150));
  EXPECT_EQ(+info.dwLength, 0u);
  EXPECT_EQ(info.bRecordingState, 4);
  EXPECT_EQ(+info.dwSecondAddress, medium->RemainingBlocks());
  uint8_t address[4] = {};
  ASSERT_EQ(CALL(*this, _cdrGetFirstWritableAddr)(0, 0, 1, address), 0u);
  EXPECT_EQ(Be32(address), Be32(info.bStart));
}

TEST_F(Recorder, SessionsWithAnOpenOneFollowing) {
  Insert(TwoSessions());
  uint8_t lastSession = 0, count = 0, firstTrack = 0, start[4] = {};
  ASSERT_EQ(CALL(*this, _cdrGetTOCSession)(2, &lastSession, &count, &firstTrack, start), 0u);
  EXPECT_EQ(lastSession, 2);
  // Two closed sessions and the open one after them.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(firstTrack, 2);
  uint8_t firstSession = 0;
  _cdrLastSession_t last = {};
  ASSERT_EQ(CALL(*this, _cdrGetTOCLastSession)(&firstSession, &lastSession, &last), 0u);
  EXPECT_EQ(firstSession, 1);
  EXPECT_EQ(lastSession, 2);
  EXPECT_EQ(last.bTrack, 2);
  // Bit 0x04 marks a data track; the other control bits are left open.
  EXPECT_EQ(last.bControl & 0x04, 0x04);
  // Both session calls must agree on where the last session starts.
  EXPECT_EQ(Be32(last.bStart), Be32(start));
}

TEST_F(Recorder, RecordsATrackThroughTheModule) {
  _cdrWritePara_t para = {};
  para.bTrack = 0;
  para.bType = 1;
  para.dwBlockLength = 2048;
  ASSERT_EQ(CALL(*this, _cdrSetWritePara)(&para), 0u);
  // Two buffers with different bytes, so that the order of the batches shows when reading back.
  // They stay unchanged until the flush, since a write may still be under way when _cdrWrite
  // returns.
  std::vector<uint8_t> batches[2] = {std::vector<uint8_t>(16 * 2048, 0x11),
                                     std::vector<uint8_t>(16 * 2048, 0x22)};
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(CALL(*this, _cdrWrite)(0, 16, 0, batches[i % 2].data()), 0u) << i;
  // The flush comes before the track is finished, so that every batch is on the disc when the
  // track is closed.
  ASSERT_EQ(CALL(*this, _cdrSyncCache)(), 0u);
  ASSERT_EQ(CALL(*this, _cdrFinishTrk)(), 0u);
  _cdrTrackInfo_t info = {};
  info.bTrack = 1;
  ASSERT_EQ(CALL(*this, _cdrGetTrackInformation)(&info), 0u);
  EXPECT_EQ(info.bTrackCount, 1);
  EXPECT_EQ(info.bDataMode, 1);
  // 20 batches of 16 blocks.
  EXPECT_EQ(+info.dwLength, 320u);
  // The blocks read back as written.
  ASSERT_EQ(CALL(*this, _cdrSetReadPara)(2, 1, 2048), 0u);
  std::vector<uint8_t> read(2 * 2048);
  // Blocks 15 and 16 straddle a batch border: the last of the 0x11 batch and the first of the 0x22
  // batch.
  ASSERT_EQ(CALL(*this, _cdrRead)(0, 15, 2, read.data()), 0u);
  EXPECT_EQ(read[0], 0x11);
  EXPECT_EQ(read[2048], 0x22);
}

TEST_F(Recorder, FailedAsynchronousWriteIsReportedByTheNextCall) {
  _cdrWritePara_t para = {};
  para.bType = 1;
  para.dwBlockLength = 2048;
  ASSERT_EQ(CALL(*this, _cdrSetWritePara)(&para), 0u);
  std::string error;
  // Makes the second WRITE (opcode 2A) fail with sense key 5, code 21.
  ASSERT_TRUE(dwemu::InjectFault(*device_, "fail:2A:2:5/21", &error)) << error;
  std::vector<uint8_t> batch(16 * 2048, 0x33);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 16, 0, batch.data()), 0u);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 16, 0, batch.data()), 0u);   // the failing write goes out
  // Sense 05/21 maps to 33. The second call had already returned 0 when its command failed, so a
  // caller must not take that 0 as proof of a written batch.
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 16, 0, batch.data()), 33u);  // and is reported here
  uint8_t key = 0, asc = 0;
  ASSERT_EQ(CALL(*this, _cdrGetLastError)(&key, &asc), 0u);
  EXPECT_EQ(key, 5);
  EXPECT_EQ(asc, 0x21);
}

TEST_F(Recorder, FailedLastWriteIsReportedByTheCacheFlush) {
  _cdrWritePara_t para = {};
  para.bType = 1;
  para.dwBlockLength = 2048;
  ASSERT_EQ(CALL(*this, _cdrSetWritePara)(&para), 0u);
  std::string error;
  // The first write fails and no second one follows, so the flush is the one call left that can
  // report it.
  ASSERT_TRUE(dwemu::InjectFault(*device_, "fail:2A:1:3/0C", &error)) << error;
  std::vector<uint8_t> batch(16 * 2048, 0x33);
  EXPECT_EQ(CALL(*this, _cdrWrite)(0, 16, 0, batch.data()), 0u);
  EXPECT_NE(CALL(*this, _cdrSyncCache)(), 0u);
}

}  // namespace
}  // namespace drive_test
