// Copying an audio track of the CD in the recorder to a WAV file or a raw file of 2352-byte
// blocks. Reads overlap: each batch of 24 blocks starts 22 blocks after the previous one and is
// aligned on it (track_copy_align.cpp), so drive read offsets do not show in the file.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "dwdrive.h"
#include "dwhost/controls.h"
#include "dwlayout/recording.h"
#include "dwlayout/results.h"
#include "recording/track_copy_align.h"
#include "recording/track_copy_common.h"

namespace {

using trackcopy::kBatchBlocks;
using trackcopy::kBatchBytes;

constexpr std::uint32_t kAudioBlock = 2352;
constexpr std::uint32_t kWavHeaderBytes = 44;
constexpr std::uint32_t kFirstStep = 22;
// The drive reports a read beyond the audio area: the normal end of a track whose length came
// from the table of contents.
constexpr std::uint32_t kBeyondAudio = 34;

void PutLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The 44-byte header of a 44.1 kHz 16-bit stereo PCM file with dataBytes of samples.
void MakeWavHeader(std::uint8_t* h, std::uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  PutLe32(h + 4, dataBytes + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);
  PutLe16(h + 20, 1);
  PutLe16(h + 22, 2);
  PutLe32(h + 24, 44100);
  PutLe32(h + 28, 176400);
  PutLe16(h + 32, 4);
  PutLe16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, dataBytes);
}

class AudioTrackCopy {
 public:
  AudioTrackCopy(std::uint32_t start, std::uint32_t blocks, bool wav, CProgressCtrl* progress)
      : m_start(start), m_blocks(blocks), m_wav(wav), m_progress(progress) {}

  int Run(const char* path) {
    if (int rc = m_file.Create(path, std::uint64_t{m_blocks} * kAudioBlock + kAudioBlock))
      return rc;
    int rc = Copy();
    // The sizes in the header describe the samples the file really holds, however the
    // copy ended.
    if (m_wav && m_headerWritten) {
      const std::uint64_t data = m_file.Written() - kWavHeaderBytes;
      std::uint8_t header[kWavHeaderBytes];
      MakeWavHeader(header,
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(data, 0xFFFFFFFFu - 36)));
      if (m_file.WriteAt(0, header, sizeof header) != 0 && rc == 0) rc = ZEZ_COPY_WRITE_FAILED;
    }
    // A stopped copy keeps what it read, in the output's place; a killed one leaves the
    // earlier file.
    if (m_file.Close() != 0 && rc == 0) rc = ZEZ_COPY_WRITE_FAILED;
    return rc;
  }

 private:
  int Copy() {
    if (m_wav) {
      std::uint8_t header[kWavHeaderBytes];
      MakeWavHeader(header, m_blocks * kAudioBlock);
      if (m_file.Write(header, sizeof header) != 0) return ZEZ_COPY_WRITE_FAILED;
      m_headerWritten = true;
    }
    cdrSetRdSp(2);
    if (cdrSetReadPara(4, 4, kAudioBlock) != CDR_OK) return ZEZ_COPY_READ_FORMAT_FAILED;
    m_previous.reset(new (std::nothrow) std::uint8_t[kBatchBytes]);
    m_next.reset(new (std::nothrow) std::uint8_t[kBatchBytes]);
    if (!m_previous || !m_next) return ZEZ_COPY_NO_MEMORY;
    if (m_progress != nullptr) {
      m_progress->SetRange(0, static_cast<int>(m_blocks / kFirstStep));
      m_progress->SetPos(0);
    }
    if (m_blocks == 0) return 0;

    if (int rc = zezBkgroundRefresh()) return rc;
    // A track shorter than one batch is read and written as it is.
    std::memset(m_previous.get(), 0, kBatchBytes);
    if (cdrReadCDDA(m_start, std::min(kBatchBlocks, m_blocks), m_previous.get()) != CDR_OK)
      return ZEZ_COPY_READ_FAILED;
    const std::uint32_t first = std::min(kFirstStep, m_blocks);
    if (int rc = WriteBlocks(first)) return rc;
    Step(1);

    const std::uint32_t end = m_start + m_blocks;
    std::uint32_t position = m_start + first;
    int step = static_cast<int>(kFirstStep);
    while (position < end) {
      if (int rc = zezBkgroundRefresh()) return rc;
      if (end - position < kBatchBlocks) return LastBatch(position, end, step);
      std::memset(m_next.get(), 0, kBatchBytes);
      const std::uint32_t read = cdrReadCDDA(position, kBatchBlocks, m_next.get());
      if (read == kBeyondAudio) {
        Step(static_cast<int>((end - position) / static_cast<std::uint32_t>(step) + 1));
        return ReadableRest(position, step);
      }
      if (read != CDR_OK) {
        // An unreadable block is skipped; the alignment keeps what the previous batch
        // holds of it.
        ++position;
        continue;
      }
      const int next = m_aligner.Align(m_previous.get(), m_next.get(), step);
      if (next == CAudioAligner::kReadAgain) {
        // Move the drive away from the place and read it again.
        std::memset(m_next.get(), 0, kBatchBytes);
        cdrReadCDDA(m_start, kBatchBlocks, m_next.get());
        continue;
      }
      step = next;
      if (int rc = WriteBlocks(static_cast<std::uint32_t>(step))) return rc;
      Step(1);
      position += static_cast<std::uint32_t>(step);
    }
    return 0;
  }

  // The last, shorter batch: aligned whatever the outcome, then the blocks still owed are
  // written and the copy ends.
  int LastBatch(std::uint32_t position, std::uint32_t end, int step) {
    return ShortBatch(position, end - position, step, true);
  }

  // The batch at position reaches beyond the audio: the track ends inside it. The blocks
  // before that end are read in one shorter batch, so that the end of the track is not lost
  // with the blocks that cannot be read. Always ends the copy successfully.
  int ReadableRest(std::uint32_t position, int step) {
    ShortBatch(position, kBatchBlocks - 1, step, false);
    return 0;
  }

  // Reads up to count blocks at position, one more when there is room (a batch that arrives
  // early then still covers the last blocks), fewer while the drive reports reading beyond
  // the audio; aligns them and writes the blocks still owed that they cover.
  int ShortBatch(std::uint32_t position, std::uint32_t count, int step, bool failHard) {
    for (std::uint32_t n = std::min(count + 1, kBatchBlocks); n > 0; --n) {
      std::memset(m_next.get(), 0, kBatchBytes);
      const std::uint32_t read = cdrReadCDDA(position, n, m_next.get());
      if (read == kBeyondAudio) continue;
      if (read != CDR_OK) return failHard ? ZEZ_COPY_READ_FAILED : 0;
      // Without a match the batch is taken as it was read, the best guess left.
      if (m_aligner.Align(m_previous.get(), m_next.get(), step) == CAudioAligner::kReadAgain)
        std::memcpy(m_previous.get(), m_next.get(), kBatchBytes);
      const std::uint32_t owed = m_blocks - m_blocksWritten;
      if (int rc = WriteBlocks(std::min({owed, n, count}))) return rc;
      Step(1);
      return 0;
    }
    return 0;
  }

  int WriteBlocks(std::uint32_t count) {
    if (m_file.Write(m_previous.get(), std::size_t{count} * kAudioBlock) != 0)
      return ZEZ_COPY_WRITE_FAILED;
    m_blocksWritten += count;
    return 0;
  }

  void Step(int steps) {
    if (m_progress != nullptr) m_progress->OffsetPos(steps);
  }

  std::uint32_t m_start;
  std::uint32_t m_blocks;
  bool m_wav;
  CProgressCtrl* m_progress;
  bool m_headerWritten = false;
  std::uint32_t m_blocksWritten = 0;
  trackcopy::OutputFile m_file;
  std::unique_ptr<std::uint8_t[]> m_previous;
  std::unique_ptr<std::uint8_t[]> m_next;
  CAudioAligner m_aligner;
};

}  // namespace

int vcdrCopyCDDA(std::uint32_t* errorDetails, std::uint32_t start, std::uint32_t blocks,
                 char const* path, int wavFlag, CProgressCtrl* progress) {
  trackcopy::BackgroundScope background;
  if (errorDetails != nullptr) *errorDetails = 0;
  if (path == nullptr) return ZEZ_COPY_NOT_CREATED;
  AudioTrackCopy copy(start, blocks, wavFlag == 1, progress);
  const int rc = copy.Run(path);
  if (rc != 0 && errorDetails != nullptr) *errorDetails = GetCDRError();
  return rc;
}
