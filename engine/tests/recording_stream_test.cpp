// The recorder destination of the block writer and the CD-track kind of the block reader:
// synchronous first batch, double-buffered asynchronous batches, the quick test, and the wait
// for the write in flight before the buffers go.
#include <chrono>
#include <cstring>
#include <thread>

#include "recording/block_reader.h"
#include "recording/block_writer.h"
#include "recording_support.h"

namespace rectest {
namespace {

class RecorderStream : public RecordingTest {
 protected:
  // Sets the recorder up for a Mode 1 track 1, as the track-at-once sequence does.
  void PrepareTrack(std::uint8_t testWrite) {
    ASSERT_EQ(cdrSetTestMode(testWrite), 0u);
    _cdrWritePara_t para{};
    para.bTrack = 1;
    para.bType = 1;
    para.dwBlockLength = 2048;
    ASSERT_EQ(cdrSetWritePara(&para), 0u);
    ClearTrace();
  }
  static int AppendBlocks(CBlockWriter& writer, std::uint32_t blocks) {
    std::uint8_t block[2048];
    for (std::uint32_t b = 0; b < blocks; ++b) {
      std::memset(block, static_cast<int>(b & 0xFF), sizeof block);
      if (const int result = writer.Append(block, sizeof block, true); result != 0) return result;
    }
    return 0;
  }
  std::vector<std::uint16_t> WriteCounts() {
    std::vector<std::uint16_t> counts;
    for (const TraceLine& t : TraceOf(0x2A)) counts.push_back(WriteCount(t));
    return counts;
  }
};

TEST_F(RecorderStream, SeventeenBlocksAreOneSynchronousAndOneAsynchronousWrite) {
  PrepareTrack(0);
  CBlockWriter writer(0, CBlockWriter::kModeWrite, &progress_, &status_);
  EXPECT_EQ(status_.GetWindowText(), "Preparing ...");
  ASSERT_EQ(writer.SelectTrack(1), 1);
  EXPECT_EQ(status_.GetWindowText(), "Track 1: Preparing ...");
  ASSERT_EQ(writer.BeginTrack(17), 1);
  writer.SetTrackFormat(2048, 1, 0, 0);
  ASSERT_EQ(AppendBlocks(writer, 17), 0);
  EXPECT_EQ(WriteCounts(), (std::vector<std::uint16_t>{16}));
  ASSERT_EQ(writer.EndTrack(1), 0);
  EXPECT_EQ(WriteCounts(), (std::vector<std::uint16_t>{16, 1}));
  // The cache flush follows the last write.
  std::vector<std::uint8_t> opcodes;
  for (const TraceLine& line : Trace())
    if (line.cdb[0] == 0x2A || line.cdb[0] == 0x35) opcodes.push_back(line.cdb[0]);
  EXPECT_EQ(opcodes, (std::vector<std::uint8_t>{0x2A, 0x2A, 0x35}));
  EXPECT_EQ(writer.AddressCounter(), 17u);
  EXPECT_EQ(Info().tracks.at(0).length, 17u);
}

TEST_F(RecorderStream, EndTrackWithoutSyncWaitsForTheWriteInFlight) {
  PrepareTrack(0);
  {
    CBlockWriter writer(0, CBlockWriter::kModeWrite, nullptr, nullptr);
    writer.SelectTrack(1);
    ASSERT_EQ(writer.BeginTrack(40), 1);
    writer.SetTrackFormat(2048, 1, 0, 0);
    ASSERT_EQ(AppendBlocks(writer, 40), 0);
    ASSERT_EQ(writer.EndTrack(0), 0);
    // The last batch went out asynchronously; a write of no blocks waited for it before
    // the buffers were freed, and no cache flush was sent.
    EXPECT_EQ(WriteCounts(), (std::vector<std::uint16_t>{16, 16, 8, 0}));
    EXPECT_TRUE(TraceOf(0x35).empty());
  }
  EXPECT_EQ(Info().tracks.at(0).length, 40u);
}

TEST_F(RecorderStream, QuickTestStopsAtTheHundredthBatch) {
  PrepareTrack(1);
  CBlockWriter writer(0, CBlockWriter::kModeQuickTest, &progress_, nullptr);
  writer.SelectTrack(1);
  ASSERT_EQ(writer.BeginTrack(5000), 1);
  EXPECT_EQ(progress_.upper(), 100);
  writer.SetTrackFormat(2048, 1, 0, 0);
  EXPECT_EQ(AppendBlocks(writer, 5000), ZEZ_REC_QUICK_TEST_PASSED);
  // The last batch is written asynchronously: on a loaded machine it may still be on its way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (TraceOf(0x2A).size() < 100u && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(TraceOf(0x2A).size(), 100u);
  // The drive's free buffer was asked at the start and at every tenth counted batch.
  EXPECT_EQ(TraceOf(0xEA).size(), 11u);
  EXPECT_EQ(writer.EndTrack(1), 0);
  EXPECT_TRUE(Info().tracks.empty());  // a test write leaves the medium blank
}

TEST_F(RecorderStream, TrackWithTooFewRemainingBlocksIsRefused) {
  InsertBlank(1000);
  PrepareTrack(0);
  CBlockWriter writer(0, CBlockWriter::kModeWrite, nullptr, nullptr);
  writer.SelectTrack(1);
  EXPECT_EQ(writer.BeginTrack(5000), 0);
  EXPECT_TRUE(TraceOf(0x2A).empty());
}

TEST_F(RecorderStream, CdTrackReaderReadsWhatWasWritten) {
  ASSERT_EQ(zezNew(DM_AUDIO, 0), 0);
  const std::string wav = Wav("a.wav", 300);
  _zezTrackProp_t t = FileTrack(wav, TS_WAV, TM_CDDA, BS_2352);
  ASSERT_EQ(zezAddTrack(&t), 0);
  SetCloseMode(1);
  ASSERT_EQ(Burn(ZEZ_TEST_OFF, ZEZ_WRITE_ONLY), 0);
  Reload();
  CBlockReader reader;
  ASSERT_EQ(reader.OpenTrack(1), 1);
  EXPECT_EQ(reader.Kind(), CBlockReader::kCdTrack);
  EXPECT_EQ(reader.BlockSize(), 2352);
  std::string block(2352, '\0');
  ASSERT_EQ(reader.ReadBlock(5, block.data()), 0);
  EXPECT_EQ(block, enginetest::SoundBytes(6 * 2352).substr(5 * 2352));
  std::string two(2 * 2352, '\0');
  EXPECT_EQ(reader.ReadBlocks(299, 2, two.data()), ZEZ_SOURCE_READ_FAILED);  // past the track
}

}  // namespace
}  // namespace rectest
