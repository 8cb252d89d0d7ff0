// Copying a data track of the CD in the recorder to an image file: 24-block batches in the
// track's own format, Mode 2 forms read as formless Mode 2 and repacked (with a check of the
// first batch that the blocks really have the chosen form), and the end of the track read in
// three steps whose failures are taken as the unreadable run-out of a track-at-once track.
#include <algorithm>
#include <cstring>
#include <memory>

#include "common/strings.h"
#include "dwdrive.h"
#include "dwhost/controls.h"
#include "dwhost/ui.h"
#include "dwhost/window.h"
#include "dwlayout/recording.h"
#include "dwlayout/results.h"
#include "recording/track_copy_common.h"

namespace {

using trackcopy::kBatchBlocks;
using trackcopy::kBatchBytes;

constexpr std::uint32_t kMode2Block = 2336;
constexpr std::uint32_t kForm1Block = 2056;
constexpr std::uint32_t kForm2Block = 2332;
// The end of a track is read in three steps after the main part: 75, 150 and 2 blocks.
constexpr std::uint32_t kTailBlocks = 227;
constexpr std::uint32_t kTailSteps[] = {75, 150, 2};
// Subheader bytes 2 and 6 carry the submode; its bit 5 says Form 2.
constexpr std::uint8_t kForm2Bit = 0x20;

enum class Repack { None, Form1, Form2 };

// Shows the wait cursor and captures the mouse for the owner window until it ends.
class BusyOwner {
 public:
  explicit BusyOwner(HWND owner) : m_window(dwhost::WindowFromHandle(owner)) {}
  ~BusyOwner() {
    if (!m_active) return;
    dwhost::EndWaitCursor();
    if (m_window != nullptr) m_window->SetCapture(false);
  }
  BusyOwner(const BusyOwner&) = delete;
  BusyOwner& operator=(const BusyOwner&) = delete;
  void Begin() {
    if (m_active) return;
    m_active = true;
    dwhost::BeginWaitCursor();
    if (m_window != nullptr) m_window->SetCapture(true);
  }

 private:
  dwhost::Window* m_window;
  bool m_active = false;
};

class DataTrackCopy {
 public:
  DataTrackCopy(std::uint32_t* errorDetails, std::uint32_t start, std::uint32_t blocks,
                std::uint32_t outBlock, Repack repack, CProgressCtrl* progress, HWND owner)
      : m_errorDetails(errorDetails),
        m_start(start),
        m_blocks(blocks),
        m_outBlock(outBlock),
        m_repack(repack),
        m_progress(progress),
        m_busy(owner) {}

  int Run(const char* path, std::uint32_t readType, std::uint32_t readSize) {
    if (int rc = m_file.Create(path, std::uint64_t{m_outBlock} * (std::uint64_t{m_blocks} + 1)))
      return rc;
    int rc = Copy(readType, readSize);
    if (rc == 0) rc = m_file.Close();
    if (rc != 0) m_file.Discard();
    return rc;
  }

 private:
  int Copy(std::uint32_t readType, std::uint32_t readSize) {
    cdrSetRdSp(2);
    if (cdrSetReadPara(4, readType, readSize) != CDR_OK) return ZEZ_COPY_READ_FORMAT_FAILED;
    cdrLockUnit();
    int rc = MainPart();
    if (rc == kRestartAsMode2) {
      // Nothing has been written yet: the whole track is read again as formless Mode 2.
      rc = cdrSetReadPara(4, 0, kMode2Block) == CDR_OK ? MainPart() : ZEZ_COPY_READ_FORMAT_FAILED;
    }
    if (rc == 0 && m_blocks > kTailBlocks) rc = Tail();
    cdrUnlockUnit();
    return rc;
  }

  static constexpr int kRestartAsMode2 = -1;

  std::uint32_t MainEnd() const {
    return m_start + (m_blocks > kTailBlocks ? m_blocks - kTailBlocks : m_blocks);
  }

  int MainPart() {
    if (m_progress != nullptr) {
      const std::uint32_t main = m_blocks > kTailBlocks ? m_blocks - kTailBlocks : 0;
      m_progress->SetRange(0, static_cast<int>(std::max<std::uint32_t>(1, main / kBatchBlocks)));
      m_progress->SetPos(0);
    }
    const std::uint32_t end = MainEnd();
    bool firstBatch = true;
    for (std::uint32_t block = m_start; block < end;) {
      const std::uint32_t count = std::min(kBatchBlocks, end - block);
      if (int rc = zezBkgroundRefresh()) return rc;
      m_batch = m_file.Space(kBatchBytes);  // the drive reads into the file's buffer
      if (cdrRead(0, block, count, m_batch) != CDR_OK) {
        if (m_errorDetails != nullptr) *m_errorDetails = GetCDRError();
        return ZEZ_COPY_READ_FAILED;
      }
      if (firstBatch && m_repack != Repack::None && FormMismatch(count)) {
        WarnAndSwitchToMode2();
        return kRestartAsMode2;
      }
      firstBatch = false;
      if (int rc = WriteBatch(count)) return rc;
      if (m_progress != nullptr) m_progress->OffsetPos(1);
      block += count;
    }
    return 0;
  }

  // The three steps at the end of the track. A step whose read fails is taken as the end of
  // the readable track: the rest of the track is written as zero blocks (227 or 152 when the
  // step's first read fails, so the image keeps the track's length), and the last two blocks,
  // the run-out of a track-at-once track, are left out.
  int Tail() {
    std::uint32_t block = MainEnd();
    const std::uint32_t trackEnd = m_start + m_blocks;
    for (std::uint32_t step : kTailSteps) {
      const std::uint32_t stepEnd = std::min(trackEnd, block + step);
      while (block < stepEnd) {
        const std::uint32_t count = std::min(kBatchBlocks, stepEnd - block);
        if (int rc = zezBkgroundRefresh()) return rc;
        m_batch = m_file.Space(kBatchBytes);
        if (cdrRead(0, block, count, m_batch) != CDR_OK) {
          if (step == kTailSteps[2]) return 0;
          return WriteZeroBlocks(trackEnd - block);
        }
        if (int rc = WriteBatch(count)) return rc;
        block += count;
      }
    }
    return 0;
  }

  // A block of the other form in the first batch: Form 2 in a Form 1 copy, Form 1 in a Form 2
  // copy, judged by bit 5 of subheader bytes 2 and 6.
  bool FormMismatch(std::uint32_t count) const {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* sub = m_batch + std::size_t{i} * kMode2Block;
      const bool form2Seen = (sub[2] & kForm2Bit) != 0 || (sub[6] & kForm2Bit) != 0;
      const bool form1Seen = (sub[2] & kForm2Bit) == 0 || (sub[6] & kForm2Bit) == 0;
      if (m_repack == Repack::Form1 ? form2Seen : form1Seen) return true;
    }
    return false;
  }

  void WarnAndSwitchToMode2() {
    const dwengine::StringId text = m_repack == Repack::Form1
                                        ? dwengine::StringId::FoundForm2InForm1
                                        : dwengine::StringId::FoundForm1InForm2;
    dwhost::MessageBox(dwengine::EngineString(text),
                       dwengine::EngineString(dwengine::StringId::Caption),
                       MB_OK | MB_ICONQUESTION);
    m_repack = Repack::None;
    m_outBlock = kMode2Block;
    m_busy.Begin();
  }

  // Repacks the batch in place when needed and writes it.
  int WriteBatch(std::uint32_t count) {
    if (m_repack != Repack::None) {
      for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* from = m_batch + std::size_t{i} * kMode2Block;
        std::uint8_t* to = m_batch + std::size_t{i} * m_outBlock;
        std::memmove(to, from, m_outBlock);
        if (m_repack == Repack::Form1) {
          to[2] &= static_cast<std::uint8_t>(~kForm2Bit);
          to[6] &= static_cast<std::uint8_t>(~kForm2Bit);
        } else {
          to[2] |= kForm2Bit;
          to[6] |= kForm2Bit;
        }
      }
    }
    return m_file.Commit(std::size_t{count} * m_outBlock);
  }

  int WriteZeroBlocks(std::uint32_t count) {
    while (count > 0) {
      const std::uint32_t n = std::min(kBatchBlocks, count);
      std::memset(m_file.Space(kBatchBytes), 0, std::size_t{n} * m_outBlock);
      if (int rc = m_file.Commit(std::size_t{n} * m_outBlock)) return rc;
      count -= n;
    }
    return 0;
  }

  std::uint32_t* m_errorDetails;
  std::uint32_t m_start;
  std::uint32_t m_blocks;
  std::uint32_t m_outBlock;
  Repack m_repack;
  CProgressCtrl* m_progress;
  BusyOwner m_busy;
  trackcopy::OutputFile m_file;
  std::uint8_t* m_batch = nullptr;  // the batch being read, in the output file's buffer
};

}  // namespace

int zezRetryRead(std::uint32_t block) {
  const int answer = dwhost::MessageBox(dwengine::EngineString(dwengine::StringId::RetryRead),
                                        dwengine::EngineString(dwengine::StringId::Caption),
                                        MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES) return 0;
  cdrSeek(block);
  return 1;
}

int vcdrCopy(HWND owner, CDC* /*dc*/, std::uint32_t* errorDetails, std::uint32_t start,
             std::uint32_t blocks, std::uint32_t blockSize, unsigned char mode, char const* path,
             int imageFlag, CProgressCtrl* progress) {
  trackcopy::BackgroundScope background;
  if (errorDetails != nullptr) *errorDetails = 0;
  if (path == nullptr) return ZEZ_COPY_NOT_CREATED;

  Repack repack = Repack::None;
  std::uint32_t readType = mode;
  std::uint32_t readSize = blockSize;
  std::uint32_t outBlock = blockSize;
  if (imageFlag != 0 && (mode == 2 || mode == 3)) {
    // Forms are read as formless Mode 2 and cut down to the form's block; the batch
    // buffer holds 24 blocks of at most 2352 bytes, so the output block is the form's own.
    repack = mode == 2 ? Repack::Form1 : Repack::Form2;
    readType = 0;
    readSize = kMode2Block;
    outBlock = mode == 2 ? kForm1Block : kForm2Block;
  } else if (imageFlag == 0) {
    readType = 5;
  }
  // The batch buffer holds 24 blocks of 2352 bytes; no larger block can be read into it.
  if (readSize == 0 || readSize > 2352) return ZEZ_COPY_READ_FORMAT_FAILED;

  DataTrackCopy copy(errorDetails, start, blocks, outBlock, repack, progress, owner);
  return copy.Run(path, readType, readSize);
}
