// dwrecsvc on emulated recorders and a CD-ROM reader: initialisation and drive selection, the
// template arithmetic and hand-over, disc inspection through the drive API and straight through
// the bridge, and audio play.
#include <cstring>
#include <iostream>

#include "audio_test_support.h"
#include "dwemu/image_io.h"
#include "dwdrive.h"
#include "dwhost/fs.h"
#include "dwrecsvc.h"

namespace audio_test {
namespace {

constexpr std::int32_t kRecorder4 = 0x000400FF;
constexpr std::int32_t kRecorder5 = 0x000500FF;

class RecSvc : public AudioBus {
 protected:
  void TearDown() override {
    rbClose();
    AudioBus::TearDown();
  }
};

TEST_F(RecSvc, TwoRecordersGiveSourceAndTarget) {
  Bus({{"recorder", 4, 'D'}, {"recorder", 5, 'F'}, {"cdrom", 3, 'E'}});
  char product[17] = "untouched";
  EXPECT_EQ(rbConGetCDRID(kRecorder4, product), 0);  // before initialisation: nothing written
  EXPECT_STREQ(product, "untouched");
  uint32_t source = 0;
  int32_t target = 0;
  uint8_t speed = 0;
  EXPECT_EQ(rbConGetSysSetting(&source, &target, &speed), RB_WRONG_STATE);
  ASSERT_EQ(rbInitialize(), 0);
  ASSERT_EQ(rbConGetSysSetting(&source, &target, &speed), 0);
  EXPECT_EQ(source, uint32_t(kRecorder4));
  EXPECT_EQ(target, kRecorder5);
  EXPECT_EQ(speed, 2);
  uint8_t count = 0;
  int32_t ids[26];
  ASSERT_EQ(rbConGetAllCDR(&count, ids), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ids[1], kRecorder5);
  ASSERT_EQ(rbConGetCDRID(kRecorder5, product), 0);
  EXPECT_STREQ(product, "KXR7100");
  // Only the reader is a CD-ROM drive that is no recorder (the registry names the others).
  int32_t letters[26];
  ASSERT_EQ(rbConGetAllCD(&count, letters), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(letters[0], 4);
  char disks[26];
  ASSERT_EQ(rbConGetAllHD(&count, disks), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(disks[0], 'C');
  // Selections and their codes.
  EXPECT_EQ(rbConSelSrcDrv(2), RB_CDROM_ERROR);  // C: is a hard disk
  EXPECT_EQ(rbConSelSrcDrv(4), 0);
  EXPECT_EQ(rbConSelSrcDrv(0x000600FF), RB_DRIVE_LAYER);
  EXPECT_EQ(rbConSelTarDrv(kRecorder4), 0);
  EXPECT_EQ(rbConSelCDRSpeed(1), 0);
  ASSERT_EQ(rbConGetSysSetting(&source, &target, &speed), 0);
  EXPECT_EQ(source, 4u);
  EXPECT_EQ(target, kRecorder4);
  EXPECT_EQ(speed, 1);
  uint8_t reported = 0;
  EXPECT_EQ(rbGetWriteSpeed(&reported, 12345), 0);
  EXPECT_EQ(reported, 1);
  uint32_t kb = 7;
  EXPECT_EQ(rbConGetHDSpLeft(2, &kb), 0);
  EXPECT_GT(kb, 0u);
  EXPECT_EQ(rbConGetHDSpLeft(4, &kb), RB_NOT_FIXED_DISK);
  EXPECT_EQ(kb, 0u);
  uint8_t factor = 0;
  uint32_t rate = 0;
  ASSERT_EQ(rbTestSysSpeed(2, &factor, &rate), 0);
  EXPECT_GE(factor, 1);
  EXPECT_FALSE(dwhost::FindFile(disk_ + "/TEMPWAV._$_"));
  EXPECT_EQ(rbTestSysSpeed(4, &factor, &rate), RB_NOT_FIXED_DISK);
  EXPECT_EQ(factor, 0xFF);
  EXPECT_EQ(rbSetMediumLockState(kRecorder4, 2), RB_OTHER);
  EXPECT_EQ(rbSetMediumLockState(kRecorder4, 0), 0);
  EXPECT_EQ(rbSetMediumLockState(kRecorder4, 1), 0);
  EXPECT_EQ(rbTestCDRReady(), 1);
  EXPECT_EQ(rbClose(), 0);
  EXPECT_EQ(rbClose(), RB_WRONG_STATE);
}

TEST_F(RecSvc, OneRecorderIsSourceAndTarget) {
  Bus({{"recorder", 4}});
  ASSERT_EQ(rbInitialize(), 0);
  uint32_t source = 0;
  int32_t target = 0;
  uint8_t speed = 0;
  ASSERT_EQ(rbConGetSysSetting(&source, &target, &speed), 0);
  EXPECT_EQ(source, uint32_t(kRecorder4));
  EXPECT_EQ(target, kRecorder4);
  EXPECT_EQ(rbInitialize(), 0);  // already ready: nothing is done
}

TEST_F(RecSvc, ReaderOnlyGivesCdromOnlyState) {
  Bus({{"cdrom", 3, 'E'}, {"cdrom", 2, 'G'}});
  ASSERT_EQ(rbInitialize(), 0);
  uint32_t source = 0;
  int32_t target = 0;
  uint8_t speed = 0;
  ASSERT_EQ(rbConGetSysSetting(&source, &target, &speed), 0);
  EXPECT_EQ(source, 4u);
  EXPECT_EQ(target, -1);
  EXPECT_EQ(speed, 255);
  uint8_t count = 0;
  int32_t ids[26];
  EXPECT_EQ(rbConGetAllCDR(&count, ids), RB_WRONG_STATE);
  EXPECT_EQ(count, 255);
  EXPECT_EQ(rbConSelSrcDrv(2), RB_CDROM_ERROR);
  EXPECT_EQ(rbConSelSrcDrv(6), 0);
  EXPECT_EQ(rbReInitialize(), RB_WRONG_STATE);
  // A letter the devices file gave keeps its device, whatever the bus order.
  int32_t address = 0;
  ASSERT_EQ(rbGetDrvID(6, &address), 0);
  EXPECT_EQ(address, 0x000200FF);
  ASSERT_EQ(rbGetDrvID(4, &address), 0);
  EXPECT_EQ(address, 0x000300FF);
  EXPECT_EQ(rbGetDrvID(2, &address), RB_CDROM_ERROR);
  int32_t all[26];
  ASSERT_EQ(rbGetAllDrvID(all), 0);
  EXPECT_EQ(all[0], 0x00030004);
  EXPECT_EQ(all[1], 0x00020006);
  EXPECT_EQ(all[2], 0);
  EXPECT_EQ(rbClose(), 0);
}

TEST_F(RecSvc, TemplateArithmeticAndHandOver) {
  Bus({{"recorder", 4}});
  EXPECT_EQ(rbReInitialize(), RB_WRONG_STATE);
  ASSERT_EQ(rbInitialize(), 0);
  rbTemplate tmpl;
  EXPECT_EQ(rbReGetTarTemplate(&tmpl), RB_OTHER);  // no template yet
  ASSERT_EQ(rbReInitialize(), 0);
  EXPECT_EQ(rbReGetTarTemplate(&tmpl), RB_OTHER);  // N is 0
  std::memset(&tmpl, 0, sizeof tmpl);
  tmpl.bTracks = 2;
  std::strcpy(tmpl.strText1, "Disc");
  const uint8_t first[4] = {0, 4, 0, 0}, second[4] = {0, 3, 30, 37};
  std::memcpy(tmpl.tracks[0].bLength, first, 4);
  std::memcpy(tmpl.tracks[1].bLength, second, 4);
  std::strcpy(tmpl.tracks[1].strPath, "/music/two.wav");
  ASSERT_EQ(rbReSetTarTemplate(&tmpl), 0);
  uint8_t need[4];
  ASSERT_EQ(rbReChkTimeNeed(need), 0);
  EXPECT_EQ(std::vector<uint8_t>(need, need + 4), (std::vector<uint8_t>{0, 7, 30, 37}));
  uint32_t kb = 0;
  ASSERT_EQ(rbReChkHDSpNeed(&kb), 0);
  EXPECT_EQ(kb, 41344u);
  rbTemplate back;
  std::memset(&back, 0xEE, sizeof back);
  ASSERT_EQ(rbReGetTarTemplate(&back), 0);
  EXPECT_EQ(back.bTracks, 2);
  EXPECT_STREQ(back.tracks[1].strPath, "/music/two.wav");
  EXPECT_EQ(back.tracks[2].bFlags, 0xEE);  // only N records are copied out
  tmpl.bTracks = 100;
  EXPECT_EQ(rbReSetTarTemplate(&tmpl), RB_OTHER);
  EXPECT_EQ(rbAfterRe(), RB_OTHER);  // no hand-over yet
  ASSERT_EQ(rbBeforeRe(), 0);
  EXPECT_EQ(rbReClose(), RB_WRONG_STATE);
  EXPECT_EQ(ctrlInit(), 0u);  // the layer is free for the mastering library
  ctrlClose();
  ASSERT_EQ(rbAfterRe(), 0);
  EXPECT_EQ(rbReClose(), 0);
  EXPECT_EQ(rbReClose(), RB_OTHER);
}

TEST_F(RecSvc, InspectsRecordersAndReaderDiscs) {
  Bus({{"recorder", 4}, {"recorder", 5}, {"cdrom", 3, 'E'}});
  // A closed CD-R with a data track and two audio tracks in recorder 4, a 63-minute blank in 5.
  ASSERT_TRUE(MakeWrittenCdr(dir_.Path("mixed"), {1000, 600, 450}, true, {1}));
  Insert(4, dir_.Path("mixed"));
  ASSERT_TRUE(dwemu::CreateBlankMedium(dir_.Path("blank63"), dwemu::BlankDisc::Min63));
  Insert(5, dir_.Path("blank63"));
  ASSERT_EQ(rbInitialize(), 0);
  rbCDFormat format;
  rbTrackInfo info;
  uint8_t track = 0;
  EXPECT_EQ(rbDiscGetFirstTrk(&track, &info), RB_OTHER);  // no disc read yet

  ASSERT_EQ(rbDiscChkCD(RB_DISC_TARGET), 0);  // the 63-minute blank
  ASSERT_EQ(rbDiscGetCDFormat(&format), 0);
  EXPECT_EQ(format.bFlags, RB_FORMAT_WRITABLE);
  EXPECT_EQ(format.bTracks, 0);
  EXPECT_GT(format.bFree[1], 60);

  ASSERT_EQ(rbDiscChkCD(RB_DISC_SOURCE), 0);  // the closed mixed disc, through its TOC
  ASSERT_EQ(rbDiscGetCDFormat(&format), 0);
  EXPECT_EQ(format.bFlags & RB_FORMAT_NOT_APPENDABLE, RB_FORMAT_NOT_APPENDABLE);
  EXPECT_EQ(format.bFlags & RB_FORMAT_MIXED, RB_FORMAT_MIXED);
  EXPECT_EQ(format.bTracks, 3);
  ASSERT_EQ(rbDiscGetFirstTrk(&track, &info), 0);
  EXPECT_EQ(track, 2);
  EXPECT_EQ(info.bAudio, 1);
  EXPECT_EQ(+info.dwStart, 1000u + 2 + 150);
  ASSERT_EQ(rbDiscGetNextTrk(&track, &info), 0);
  EXPECT_EQ(track, 3);
  ASSERT_EQ(rbDiscGetNextTrk(&track, &info), 0);
  EXPECT_EQ(track, 3);  // the last one again
  EXPECT_EQ(rbDiscGetTrk(0, &info), RB_BAD_TRACK);
  EXPECT_EQ(rbDiscGetTrk(4, &info), RB_BAD_TRACK);
  ASSERT_EQ(rbDiscGetTrk(1, &info), 0);
  EXPECT_EQ(info.bAudio, 0);

  // A pressed data + audio CD in the reader, read straight through the bridge.
  const std::string iso = WriteBytes("data.iso", Bytes(2048 * 400, 0));
  const std::string wav1 = WriteBytes("a.wav", WavFile(44100, 2, 16, TrackAudio(1, 500)));
  const std::string wav2 = WriteBytes("b.wav", WavFile(44100, 2, 16, TrackAudio(2, 700)));
  std::string error;
  ASSERT_TRUE(dwemu::ImportIsoAndWav(iso, {wav1, wav2}, dir_.Path("pressed"), {}, &error)) << error;
  Insert(3, dir_.Path("pressed"));
  ASSERT_EQ(rbDiscChkCD(4), 0);
  ASSERT_EQ(rbDiscGetCDFormat(&format), 0);
  EXPECT_EQ(format.bFlags, 0xFF);
  EXPECT_EQ(format.bTracks, 3);
  ASSERT_EQ(rbDiscGetFirstTrk(&track, &info), 0);
  EXPECT_EQ(track, 2);
  EXPECT_GE(info.bLength[1] * 4500 + info.bLength[2] * 75 + info.bLength[3],
            500);  // its gap follows
  ASSERT_EQ(rbDiscGetTrk(3, &info), 0);
  // The last track ends with the last block READ CAPACITY reports: all its 700 blocks.
  EXPECT_EQ(info.bLength[1] * 4500 + info.bLength[2] * 75 + info.bLength[3], 700);
  // Without READ CAPACITY the lead-out of the table of contents ends the last track.
  Fault(3, "fail:25:1+:2/4/0");
  ASSERT_EQ(rbDiscChkCD(4), 0);
  ASSERT_EQ(rbDiscGetTrk(3, &info), 0);
  EXPECT_EQ(info.bLength[0], 0);
  EXPECT_EQ(info.bLength[1] * 4500 + info.bLength[2] * 75 + info.bLength[3], 700);
  EXPECT_EQ(rbDiscChkCD(2), RB_CDROM_ERROR);  // C: is no CD-ROM drive
  EXPECT_EQ(rbDiscGetFirstTrk(&track, &info), RB_OTHER);
}

TEST_F(RecSvc, BlankSizesSetTheLongDiscFlag) {
  Bus({{"recorder", 4}});
  ASSERT_EQ(rbInitialize(), 0);
  rbCDFormat format;
  ASSERT_EQ(rbDiscChkCD(RB_DISC_TARGET), 0);  // the fresh 74-minute blank
  ASSERT_EQ(rbDiscGetCDFormat(&format), 0);
  EXPECT_EQ(format.bFlags & RB_FORMAT_LONG_DISC, RB_FORMAT_LONG_DISC);
  ASSERT_TRUE(dwemu::CreateBlankMedium(dir_.Path("blank63"), dwemu::BlankDisc::Min63));
  Insert(4, dir_.Path("blank63"));
  ASSERT_EQ(rbDiscChkCD(RB_DISC_TARGET), 0);
  ASSERT_EQ(rbDiscGetCDFormat(&format), 0);
  EXPECT_EQ(format.bFlags & RB_FORMAT_LONG_DISC, 0);
}

TEST_F(RecSvc, PlaysPausesResumesAndStops) {
  Bus({{"recorder", 4}});
  ASSERT_TRUE(MakeWrittenCdr(dir_.Path("cd"), {800, 900}));
  Insert(4, dir_.Path("cd"));
  EXPECT_EQ(rbAudioPlay(1), RB_AUDIO);  // not initialised
  ASSERT_EQ(rbInitialize(), 0);
  ASSERT_EQ(rbAudioPlay(2), 0);
  _cdrSubChannel_t sub;
  ASSERT_EQ(cdrGetSubChannel(2, &sub), 0u);
  EXPECT_EQ(sub.bAudioStatus, 0x11);
  ASSERT_EQ(rbAudioPause(), 0);
  ASSERT_EQ(cdrGetSubChannel(2, &sub), 0u);
  EXPECT_EQ(sub.bAudioStatus, 0x12);
  ASSERT_EQ(rbAudioResume(), 0);
  ASSERT_EQ(rbAudioStop(), 0);
  ASSERT_EQ(cdrGetSubChannel(2, &sub), 0u);
  EXPECT_NE(sub.bAudioStatus, 0x11);
}

}  // namespace
}  // namespace audio_test
