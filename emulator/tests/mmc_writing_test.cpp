// The emulated MMC writer writing as burning programs drive it: track at once, disc at once from
// the cue sheet, multi-session, test writes, blanking, and what the drive folder keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dwemu/image_io.h"
#include "dwemu/sectors.h"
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
  Answer user = Send(*writer, cdb::ReadCd(0, 40, 2), 40 * 2048);
  EXPECT_EQ(user.data, read.data);
  // Raw: a Mode 1 sector whose EDC and parity agree with the data.
  Answer raw = Send(*writer, cdb::ReadCd(3, 1, 2, 0xF8), 2352);
  ASSERT_TRUE(raw.good());
  EXPECT_TRUE(CheckSector(raw.data.data(), kSectorMode1));
  EXPECT_TRUE(std::equal(raw.data.begin() + 16, raw.data.begin() + 16 + 2048,
                         read.data.begin() + 3 * 2048));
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

TEST(MmcWriting, AudioRunOutAndLeadOutReadAsSilence) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir);
  ASSERT_TRUE(SelectWrite(*writer, 1, 0, 0, 0).good());
  const std::int32_t first = WriteTaoTrack(*writer, 30, 2352, 1);
  const std::int32_t second = WriteTaoTrack(*writer, 20, 2352, 2);
  EXPECT_EQ(second, first + 30 + 2 + 150);
  ASSERT_TRUE(Send(*writer, cdb::Close(2)).good());
  // Rippers read the run-out blocks and past the last track: silence, not an error.
  for (std::int32_t lba : {first + 30, first + 31, second + 20, second + 21, second + 22}) {
    Answer a = Send(*writer, cdb::ReadCd(lba, 1, 1), 2352);
    ASSERT_TRUE(a.good()) << lba;
    EXPECT_EQ(a.data, std::vector<std::uint8_t>(2352, 0)) << lba;
  }
  Answer audio = Send(*writer, cdb::ReadCd(second, 20, 1), 20 * 2352);
  ASSERT_TRUE(audio.good());
  EXPECT_EQ(audio.data, PatternBlocks(0, 20, 2352, 2));
  // Audio is no 2048-byte data.
  EXPECT_EQ(Send(*writer, cdb::Read10(first, 1), 2048).asc(), 0x64);
  // The disc is closed: no next writable address.
  Answer disc = Send(*writer, cdb::DiscInfo(), 34);
  EXPECT_EQ(disc.data[2] & 0x03, 2);
  EXPECT_EQ(Send(*writer, cdb::TrackInfo(1, 0xFF), 36).asc(), 0x24);
}

// Track at once takes the ISRC and catalog number of page 0x05 when they are marked valid.
TEST(MmcWriting, TrackAtOnceRecordsIsrcAndCatalogFromTheWritePage) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir);
  std::vector<std::uint8_t> list(8 + 52, 0);
  std::uint8_t* page = &list[8];
  page[0] = 0x05;
  page[1] = 50;
  page[2] = 0x01;
  page[4] = 0x00;
  page[15] = 150;
  page[16] = 0x80;
  std::memcpy(page + 17, "4006381333931", 13);
  page[32] = 0x80;
  std::memcpy(page + 33, "USABC9900001", 12);
  ASSERT_TRUE(Send(*writer, cdb::ModeSelect10(60), 0, list).good());
  WriteTaoTrack(*writer, 20, 2352, 1);
  ASSERT_TRUE(Send(*writer, cdb::Close(2)).good());
  MediumInfo info;
  ASSERT_TRUE(InspectMedium(dir + "/disc", &info));
  EXPECT_EQ(info.catalog, "4006381333931");
  EXPECT_EQ(info.tracks.at(0).isrc, "USABC9900001");
}

// A disc-at-once audio disc: pre-gaps, an index 2, ISRC, catalog number and CD-TEXT in the
// lead-in.
TEST(MmcWriting, DiscAtOnceWithPregapsIndexesIsrcCatalogAndCdText) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir);
  ASSERT_TRUE(SelectWrite(*writer, 2, 0, 0, 0).good());
  std::vector<std::uint8_t> cue = Cat({
      CueEntry(0x01, 0, 0, 0x41, -150),  // lead-in with CD-TEXT
      {0x02, '0', '1', '2', '3', '4', '5', '6'},
      {0x02, '7', '8', '9', '0', '1', '2', 0},
      {0x03, 1, 'D', 'E', 'A', 'B', 'C', '1'},
      {0x03, 1, '2', '0', '0', '0', '0', '1'},
      CueEntry(0x01, 1, 0, 0x00, -150),
      CueEntry(0x01, 1, 1, 0x00, 0),
      CueEntry(0x01, 2, 0, 0x01, 300),  // a pre-gap the drive generates
      CueEntry(0x01, 2, 1, 0x00, 375),
      CueEntry(0x01, 2, 2, 0x00, 475),
      CueEntry(0x01, 0xAA, 1, 0x01, 575),
  });
  ASSERT_TRUE(Send(*writer, cdb::CueSheet(static_cast<std::uint32_t>(cue.size())), 0, cue).good());

  // Eight packs, repeated through the lead-in from its ATIP start.
  std::vector<std::uint8_t> packs(8 * 18);
  for (std::size_t i = 0; i < packs.size(); ++i) packs[i] = static_cast<std::uint8_t>(i * 3 + 1);
  for (int k = 0; k < 8; ++k) {
    packs[18 * k] = 0x80;
    packs[18 * k + 2] = static_cast<std::uint8_t>(k);
  }
  Answer atip = Send(*writer, cdb::Toc(4), 28);
  ASSERT_TRUE(atip.good());
  const std::int32_t leadIn = (atip.data[8] * 60 + atip.data[9]) * 75 + atip.data[10] - 450150;
  std::vector<std::uint8_t> leadInBlocks;
  for (std::int32_t lba = leadIn, k = 0; lba < -150; ++lba) {
    std::uint8_t block[96];
    for (int j = 0; j < 4; ++j, ++k) PackToSymbols(&packs[18 * (k % 8)], block + 24 * j);
    leadInBlocks.insert(leadInBlocks.end(), block, block + 96);
  }
  ASSERT_TRUE(WriteStream(*writer, leadIn, leadInBlocks, 96, 200).good());
  ASSERT_TRUE(WriteStream(*writer, -150, PatternBlocks(0, 450, 2352, 1), 2352).good());
  // The drive writes 300..374 itself: the host goes on at 375.
  ASSERT_TRUE(WriteStream(*writer, 375, PatternBlocks(0, 200, 2352, 2), 2352).good());
  ASSERT_TRUE(Send(*writer, cdb::SyncCache()).good());

  Answer toc = Send(*writer, cdb::Toc(0), 2048);
  ASSERT_TRUE(toc.good());
  EXPECT_EQ(toc.be32(8), 0u);
  EXPECT_EQ(toc.be32(16), 375u);
  EXPECT_EQ(toc.be32(24), 575u);
  Answer text = Send(*writer, cdb::Toc(5), 4096);
  ASSERT_TRUE(text.good());
  EXPECT_EQ(std::vector<std::uint8_t>(text.data.begin() + 4, text.data.begin() + 4 + 144), packs);
  EXPECT_EQ(text.be16(0), 2u + 144);
  Answer isrc = Send(*writer, Cat({{0x42, 0, 0x40, 3, 0, 0, 1}, Be16(24), {0}}), 24);
  ASSERT_TRUE(isrc.good());
  EXPECT_EQ(std::string(isrc.data.begin() + 9, isrc.data.begin() + 21), "DEABC1200001");
  Answer mcn = Send(*writer, Cat({{0x42, 0, 0x40, 2, 0, 0, 0}, Be16(24), {0}}), 24);
  ASSERT_TRUE(mcn.good());
  EXPECT_EQ(std::string(mcn.data.begin() + 9, mcn.data.begin() + 22), "0123456789012");
  // Q sub-channel: track 2's pre-gap is index 0, its third part index 2.
  Answer q = Send(*writer, cdb::ReadCd(301, 1, 1, 0x10, 2), 2352 + 16);
  ASSERT_TRUE(q.good());
  EXPECT_EQ(q.data[2352 + 1], 0x02);
  EXPECT_EQ(q.data[2352 + 2], 0x00);
  q = Send(*writer, cdb::ReadCd(480, 1, 1, 0x10, 2), 2352 + 16);
  EXPECT_EQ(q.data[2352 + 2], 0x02);
  Answer gap = Send(*writer, cdb::ReadCd(300, 75, 1), 75 * 2352);
  ASSERT_TRUE(gap.good());
  EXPECT_EQ(gap.data, std::vector<std::uint8_t>(75 * 2352, 0));
  Answer audio = Send(*writer, cdb::ReadCd(375, 200, 1), 200 * 2352);
  EXPECT_EQ(audio.data, PatternBlocks(0, 200, 2352, 2));

  // The index point survives in the folder and in exported descriptions.
  writer.reset();
  auto medium = Medium::Open(dir + "/disc");
  ASSERT_TRUE(medium);
  ASSERT_EQ(medium->Info().tracks.at(1).indexes, std::vector<std::int32_t>{475});
  RawImagePaths paths{dir + "/image.bin", dir + "/image.cue", dir + "/image.toc"};
  ASSERT_TRUE(ExportRawImage(*medium, paths));
  std::string cueText, tocText;
  ASSERT_TRUE(dwemu::testing::ReadText(paths.cue, &cueText));
  ASSERT_TRUE(dwemu::testing::ReadText(paths.toc, &tocText));
  EXPECT_NE(cueText.find("INDEX 02 00:06:25"), std::string::npos) << cueText;  // block 475
  EXPECT_NE(tocText.find("INDEX 00:01:25"), std::string::npos) << tocText;     // 100 after START
}

// A track whose index 1 is at LBA 0 with no index 0 entry: the drive makes the pre-gap.
TEST(MmcWriting, CueSheetWithTheFirstTrackAtZeroIsTaken) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir);
  ASSERT_TRUE(SelectWrite(*writer, 2, 4, 8, 0).good());
  std::vector<std::uint8_t> cue =
      Cat({CueEntry(0x41, 0, 0, 0x14, -150), CueEntry(0x41, 1, 1, 0x10, 0),
           CueEntry(0x41, 0xAA, 1, 0x14, 100)});
  ASSERT_TRUE(Send(*writer, cdb::CueSheet(static_cast<std::uint32_t>(cue.size())), 0, cue).good());
  ASSERT_TRUE(WriteStream(*writer, 0, PatternBlocks(0, 100, 2048, 3), 2048).good());
  ASSERT_TRUE(Send(*writer, cdb::SyncCache()).good());
  Answer read = Send(*writer, cdb::Read10(0, 100), 100 * 2048);
  ASSERT_TRUE(read.good());
  EXPECT_EQ(read.data, PatternBlocks(0, 100, 2048, 3));
  EXPECT_EQ(Send(*writer, cdb::DiscInfo(), 34).data[2] & 0x03, 2);
}

TEST(MmcWriting, TestWriteLeavesTheDiscBlank) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir);
  ASSERT_TRUE(SelectWrite(*writer, 1, 4, 8, 0, true).good());
  WriteTaoTrack(*writer, 20, 2048, 1);
  ASSERT_TRUE(Send(*writer, cdb::Close(2)).good());
  EXPECT_EQ(Send(*writer, cdb::DiscInfo(), 34).data[2] & 0x03, 0);
  MediumInfo info;
  ASSERT_TRUE(InspectMedium(dir + "/disc", &info));
  EXPECT_TRUE(info.IsBlank());
}

TEST(MmcWriting, BlankingACdRwAndWritingItAgain) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir, 20000, true);
  Answer disc = Send(*writer, cdb::DiscInfo(), 34);
  EXPECT_TRUE(disc.data[2] & 0x10);  // erasable
  for (std::uint8_t type : {1, 0}) {
    ASSERT_TRUE(SelectWrite(*writer, 1, 4, 8, 3).good());
    WriteTaoTrack(*writer, 20, 2048, type);
    ASSERT_TRUE(Send(*writer, cdb::Close(2)).good());
    EXPECT_EQ(Send(*writer, cdb::DiscInfo(), 34).data[2] & 0x03, 1);
    ASSERT_TRUE(Send(*writer, cdb::Blank(type, true)).good());
    EXPECT_TRUE(Send(*writer, cdb::Tur()).good());  // at instant speed the blank is over
    EXPECT_EQ(Send(*writer, cdb::DiscInfo(), 34).data[2] & 0x03, 0);
  }
  // A CD-R cannot be blanked.
  auto cdr = OpenWriter(TempFolder("cdr"));
  Answer refused = Send(*cdr, cdb::Blank(1));
  EXPECT_EQ(refused.key(), 5);
  EXPECT_EQ(refused.asc(), 0x30);
}

// The last track of an open session can be blanked and written again at the same place.
TEST(MmcWriting, BlankingTheLastTrackOfACdRw) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir, 20000, true);
  ASSERT_TRUE(SelectWrite(*writer, 1, 4, 8, 3).good());
  WriteTaoTrack(*writer, 20, 2048, 1);
  const std::int32_t second = WriteTaoTrack(*writer, 20, 2048, 2);
  EXPECT_EQ(Send(*writer, cdb::Blank(2, false, 1)).asc(), 0x24);  // not the last track
  ASSERT_TRUE(Send(*writer, cdb::Blank(2, false, 2)).good());
  Answer next = Send(*writer, cdb::TrackInfo(1, 0xFF), 36);
  ASSERT_TRUE(next.good());
  EXPECT_EQ(next.data[2], 2);
  EXPECT_EQ(static_cast<std::int32_t>(next.be32(12)), second);
  EXPECT_EQ(WriteTaoTrack(*writer, 10, 2048, 3), second);
  ASSERT_TRUE(Send(*writer, cdb::Close(2)).good());
  Answer read = Send(*writer, cdb::Read10(second, 10), 10 * 2048);
  EXPECT_EQ(read.data, PatternBlocks(0, 10, 2048, 3));
}

// Raw writing: whole sectors with raw P-W; tracks, modes and index points come from the Q.
TEST(MmcWriting, RawWritingTakesTracksFromTheSubChannel) {
  const std::string dir = TempFolder("drive");
  auto writer = OpenWriter(dir);
  ASSERT_TRUE(SelectWrite(*writer, 3, 0, 3).good());
  auto bcd = [](int v) { return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10)); };
  std::vector<std::uint8_t> stream;
  const std::vector<std::uint8_t> audio = PatternBlocks(0, 150, 2352, 5);
  const std::vector<std::uint8_t> data = PatternBlocks(0, 100, 2048, 6);
  for (std::int32_t lba = -160; lba < 330; ++lba) {
    int tno = 1, index = 0;
    std::uint8_t control = 0;
    std::uint8_t sector[2352] = {};
    if (lba >= 0 && lba < 150) {
      index = lba < 100 ? 1 : 2;
      std::memcpy(sector, &audio[static_cast<std::size_t>(lba) * 2352], 2352);
    } else if (lba >= 150 && lba < 325) {
      tno = 2;
      control = 4;
      index = lba < 225 ? 0 : 1;
      std::vector<std::uint8_t> user(2048, 0);
      if (lba >= 225)
        std::memcpy(user.data(), &data[static_cast<std::size_t>(lba - 225) * 2048], 2048);
      SynthesizeRawSector(lba, kSectorMode1, user.data(), 2048, sector);
    } else if (lba >= 325) {
      tno = 0xAA;
      index = 1;
    } else if (lba < -150) {
      tno = 0;  // lead-in
    }
    std::uint8_t q[12] = {static_cast<std::uint8_t>(control << 4 | 1),
                          static_cast<std::uint8_t>(tno == 0xAA ? 0xAA : bcd(tno)), bcd(index)};
    stream.insert(stream.end(), sector, sector + 2352);
    for (int b = 0; b < 96; ++b)
      stream.push_back(static_cast<std::uint8_t>(((q[b / 8] >> (7 - b % 8)) & 1) << 6));
  }
  // The lead-in blocks before -150 are taken and not kept.
  ASSERT_TRUE(WriteStream(*writer, -160, stream, 2448, 20).good());
  ASSERT_TRUE(Send(*writer, cdb::SyncCache()).good());
  Answer toc = Send(*writer, cdb::Toc(0), 2048);
  ASSERT_TRUE(toc.good());
  EXPECT_EQ(toc.be32(8), 0u);
  EXPECT_EQ(toc.be32(16), 225u);
  EXPECT_EQ(toc.data[13] & 0x04, 0x04);  // track 2 is data
  EXPECT_EQ(toc.be32(24), 325u);
  EXPECT_EQ(Send(*writer, cdb::ReadCd(0, 150, 1), 150 * 2352).data, audio);
  EXPECT_EQ(Send(*writer, cdb::Read10(225, 100), 100 * 2048).data, data);
  Answer q = Send(*writer, cdb::ReadCd(120, 1, 1, 0x10, 2), 2352 + 16);
  EXPECT_EQ(q.data[2352 + 2], 0x02);  // index 2 kept
}

TEST(MmcWriting, TheFolderRemembersItsModel) {
  const std::string dir = TempFolder("drive");
  {
    auto writer = OpenWriter(dir);
    ASSERT_TRUE(SelectWrite(*writer, 1, 4, 8, 3).good());
    WriteTaoTrack(*writer, 20, 2048, 1);
  }
  EXPECT_EQ(DriveFolderModel(dir), DriveModel::Mmc);
  DeviceSpec spec;
  spec.mediumDir = dir;  // a plain recorder spec, as --virtual DIR gives it
  auto again = OpenDevice(spec);
  EXPECT_EQ(again->Kind(), DeviceKind::MmcWriter);
  Answer inquiry = Send(*again, {0x12, 0, 0, 0, 96, 0}, 96);
  ASSERT_TRUE(inquiry.good());
  EXPECT_EQ(std::string(inquiry.data.begin() + 16, inquiry.data.begin() + 24), "DW-R4852");
  // A model-1 folder made before models opens as model 1.
  const std::string old = TempFolder("old");
  spec.mediumDir = old;
  EXPECT_EQ(OpenDevice(spec)->Kind(), DeviceKind::Recorder);
  EXPECT_EQ(DriveFolderModel(old), DriveModel::Model1);
}

}  // namespace
}  // namespace dwemu::testing::mmc
