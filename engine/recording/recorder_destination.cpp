// The recorder destination of the block writer and the CD-track kind of the block reader.
//
// Towards the recorder the first batch of a track is written synchronously; every later batch
// is written asynchronously from one of two alternating buffers while the caller fills the
// other, so at most one write is in flight. cdrWrite waits for the previous write before it
// starts the next one, so a buffer is never refilled while the drive still reads it.
#include <cstring>

#include "dwdrive.h"
#include "dwhost/controls.h"
#include "dwlayout/recording.h"
#include "dwlayout/results.h"
#include "recording/block_reader.h"
#include "recording/block_writer.h"

namespace {

// The quick test checks the drive's free buffer every tenth batch and stops after this many.
constexpr std::uint16_t kQuickTestBatches = 100;
constexpr std::uint16_t kQuickTestCheckEvery = 10;
// More growths of the free buffer than this mean the drive ran dry between checks.
constexpr std::uint16_t kQuickTestMaxGrowths = 7;

std::uint16_t FreeBufferCount() {
  std::uint16_t freeBlocks = 0;
  if (cdrChkEmptyBuf(&freeBlocks) != CDR_OK) return 0;
  return freeBlocks;
}

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

}  // namespace

CBlockWriter::CBlockWriter(std::uint32_t ownerValue, std::uint8_t mode, CProgressCtrl* progress,
                           CEdit* status)
    : CBlockWriter(progress, status) {
  m_ownerValue = ownerValue;
  m_mode = mode;
}

int CBlockWriter::SelectTrack(std::uint8_t track) {
  m_destination = kToRecorder;
  m_trackNumber = track;
  ShowStatus(dwengine::FormatText(dwengine::StringId::TrackPreparing, {std::to_string(track)}));
  return 1;
}

int CBlockWriter::RecorderBeforeTrack(std::uint32_t blocks) {
  m_firstWrite = 1;
  m_quickVerdict = 0;
  _cdrTrackInfo_t info{};
  info.bTrack = m_trackNumber;
  // For the next, unwritten track the second address is the number of blocks still free.
  if (cdrGetTrackInformation(&info) != CDR_OK || info.dwSecondAddress < blocks) return 0;
  m_lastFreeBuffer = FreeBufferCount();
  m_batchBudget = kQuickTestBatches;
  m_bufferGrew = 0;
  return 1;
}

void CBlockWriter::BeginContinuation(std::uint32_t blocks, int keepBuffers) {
  m_lastFreeBuffer = FreeBufferCount();
  m_batchBudget = kQuickTestBatches;
  m_bufferGrew = 0;
  m_quickVerdict = 0;
  if (keepBuffers == 0) {
    m_firstWrite = 0;
    AllocateBuffers();
    m_fillingA = 1;
    m_fill = m_bufferA.get();
  }
  m_blocksInBatch = 0;
  m_bytesInBlock = 0;
  m_blocksWritten = 0;
  m_fill = FillingBuffer();
  if (m_progress != nullptr) {
    int upper = static_cast<int>((std::uint64_t{blocks} + kBlocksPerBatch - 1) / kBlocksPerBatch);
    if (m_mode == kModeQuickTest && upper > kQuickTestBatches) upper = kQuickTestBatches;
    m_progress->SetRange(0, upper);
    m_progress->SetStep(1);
    m_progress->SetPos(0);
  }
}

int CBlockWriter::QuickTestBatch() {
  // Once the budget is spent nothing more is written; every later batch keeps the verdict.
  if (m_quickVerdict != 0) return m_quickVerdict;
  if (m_batchBudget % kQuickTestCheckEvery == 0) {
    const std::uint16_t freeNow = FreeBufferCount();
    if (freeNow > m_lastFreeBuffer) ++m_bufferGrew;
    m_lastFreeBuffer = freeNow;
  }
  --m_batchBudget;
  if (m_batchBudget == 0) {
    m_quickVerdict =
        m_bufferGrew <= kQuickTestMaxGrowths ? ZEZ_REC_QUICK_TEST_PASSED : ZEZ_REC_UNDERRUN;
    return m_quickVerdict;
  }
  return 0;
}

int CBlockWriter::RecorderTakeBatch(std::uint16_t blocks) {
  if (m_firstWrite != 0) {
    // The first batch opens the track: written synchronously from buffer A.
    const std::uint32_t result = cdrWriteTrack(m_writeTrackBytes[0], m_writeTrackBytes[1],
                                               m_trackNumber, blocks, m_bufferA.get());
    // Whatever the outcome, nothing is in flight after a synchronous write.
    m_writeInFlight = false;
    m_firstWrite = 0;
    m_addressCounter += blocks;
    m_fillingA = 0;
    return static_cast<int>(result);
  }
  if (m_mode == kModeQuickTest) {
    if (const int verdict = QuickTestBatch(); verdict != 0) return verdict;
  }
  std::uint8_t* filled = m_fillingA != 0 ? m_bufferA.get() : m_bufferB.get();
  const std::uint32_t result = cdrWrite(0, blocks, m_addressCounter, filled);
  // A failing cdrWrite has waited for the write before it and sent nothing; a successful one
  // leaves this batch in flight.
  m_writeInFlight = result == CDR_OK;
  m_fillingA = m_fillingA != 0 ? 0 : 1;
  m_addressCounter += blocks;
  return static_cast<int>(result);
}

void CBlockWriter::RecorderAwaitWrite() {
  if (!m_writeInFlight) return;
  // A synchronous write of no blocks waits for the write in flight and transfers nothing; it
  // is the one drive call that settles a write without flushing the cache or changing the
  // write parameters. Its result (the outcome of the earlier write) is already a failure path.
  static const std::uint8_t kNothing[1] = {0};
  cdrWriteTrack(m_writeTrackBytes[0], m_writeTrackBytes[1], m_trackNumber, 0, kNothing);
  m_writeInFlight = false;
}

int CBlockWriter::RecorderEndTrack(int synchronise) {
  if (synchronise == 1) {
    // The cache flush also waits for the last write and reports its failure.
    const int result = static_cast<int>(cdrSyncCache());
    m_writeInFlight = false;
    return result;
  }
  RecorderAwaitWrite();
  return 0;
}

int CBlockWriter::EndContinuation(int last) {
  int result = Flush();
  if (last == 1) {
    const int synced = static_cast<int>(cdrSyncCache());
    m_writeInFlight = false;
    if (result == 0) result = synced;
    FreeBuffers();
    m_destination = kToNone;
  }
  return result;
}

int CBlockReader::OpenTrack(std::uint8_t track) {
  _cdrTrackInfo_t info{};
  info.bTrack = track;
  if (cdrGetTrackInformation(&info) != CDR_OK) return 0;
  std::uint16_t blockSize = 2048;
  switch (info.bDataMode) {
    case 0:
      blockSize = 2336;
      break;
    case 1:
      blockSize = 2048;
      break;
    case 2:
      blockSize = 2056;
      break;
    case 3:
      blockSize = 2332;
      break;
    case 4:
      blockSize = 2352;
      break;
    default:
      break;
  }
  if (cdrSetReadPara(4, info.bDataMode, blockSize) != CDR_OK) return 0;
  Close();
  m_blockSize = blockSize;
  m_startAddr = BigEndian32(info.bStart);
  m_kind = kCdTrack;
  return 1;
}

int CBlockReader::ReadTrackBlocks(std::uint32_t first, std::uint32_t count, void* buffer) {
  // The caller has cleared the buffer.
  return cdrRead(0, first, count, buffer) == CDR_OK ? 0 : ZEZ_SOURCE_READ_FAILED;
}
