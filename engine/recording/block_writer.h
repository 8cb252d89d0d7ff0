// The engine's block output stream: bytes are grouped into blocks of the track's block size,
// 16 blocks make a batch, and each full batch is handed on to the destination (an image or
// index file here; the recorder destination lives in recorder_destination.cpp).
// Exported only so the engine's own tests can drive it; it is not part of the public header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/read_ahead.h"
#include "common/source_folder.h"
#include "common/strings.h"
#include "dwlayout/export.h"

class CProgressCtrl;
class CEdit;

class DWLAYOUT_API CBlockWriter {
 public:
  enum : std::uint8_t { kToNone = 0, kToRecorder = 1, kToFile = 2, kToSink = 3 };
  enum : std::uint8_t { kModeWrite = 0, kModeFullTest = 1, kModeQuickTest = 2 };
  static constexpr std::uint16_t kBlocksPerBatch = 16;
  static constexpr std::uint16_t kMaxBlockSize = 2352;
  static constexpr std::size_t kBatchBytes = 0x9300;  // 16 blocks of up to 2352 bytes
  static constexpr std::uint32_t kMinTrackBlocks = 300;

  // File form. Either control may be null; a status control shows "Preparing ...".
  CBlockWriter(CProgressCtrl* progress, CEdit* status);
  // Recorder form (recorder_destination.cpp): the owner value is kept, not used; mode is
  // kModeWrite, kModeFullTest or kModeQuickTest.
  CBlockWriter(std::uint32_t ownerValue, std::uint8_t mode, CProgressCtrl* progress, CEdit* status);
  ~CBlockWriter();
  CBlockWriter(const CBlockWriter&) = delete;
  CBlockWriter& operator=(const CBlockWriter&) = delete;

  // Creates or truncates the file (mode 0666 less the umask); the destination becomes that
  // file. Returns 1, or 0 when it cannot be opened.
  int OpenFile(const std::string& path);
  // Whole batches go to take (its data, its byte count: whole blocks) instead of a file; a
  // non-zero result of take is the writer's result. Used to read a track's stream without
  // recording it.
  using BatchSink = std::function<int(const std::uint8_t* data, std::size_t bytes)>;
  void OpenSink(BatchSink take);
  // Block size (1 to 2352; other values leave it unchanged), the two write-track bytes and the
  // start address for the recorder. Returns the chunk size, 16 × block size.
  std::uint32_t SetTrackFormat(std::uint16_t blockSize, std::uint8_t trackType,
                               std::uint8_t emphasis, std::uint32_t startAddr);
  // Prepares for a track or file of the given length. Returns 1 (the recorder may return 0
  // when the medium has too little room).
  int BeginTrack(std::uint32_t blocks);
  // Adds bytes. With runOn they continue into the next block; without it, a record that does
  // not fit into the rest of the current block starts the next one and the rest is zeroed.
  // Returns the result of a hand-on it caused, else 0.
  int Append(const void* bytes, std::size_t length, bool runOn);
  // Zero-fills the rest of the current block; hands the batch on when full, or at once with
  // flushNow.
  int CloseBlock(bool flushNow);
  // Hands on the collected batch (an incomplete last block is zero-filled first, so no byte
  // given to the writer is lost). Nothing happens when the batch is empty.
  int Flush();
  // Adds a whole file, asking the user to retry when it cannot be opened (20 when declined)
  // or read (110 when declined). kind 2 is a WAV file: only its sound data is taken.
  int AppendFile(const std::string& path, int kind);
  // The same for an open file, without prompts: a read error gives 110.
  int AppendFromHandle(int fd, int kind);
  // Adds exactly length bytes of a file whose size the caller has already laid out (a file
  // of a data track's tree): a file that grew since is cut, one that shrank is padded with
  // zeros, so every later extent stays where it was placed. Asks to retry as AppendFile
  // does. The bytes are read straight into the batch buffer, one read per batch, so a small
  // file costs one open, one read and one close.
  int AppendFileExactly(const std::string& path, std::uint64_t length);
  // From now on a source that Verify Source would report (it cannot be opened, is no regular
  // file, or its size is not the laid-out one) ends the append with ZEZ_SOURCE_UNVERIFIED,
  // without a box and without asking to retry: the caller runs Verify Source for the report.
  void CheckSourcesQuietly() { m_quietSources = true; }
  // The files AppendFileExactly will be given next, in order: they are read ahead.
  void ExpectFiles(std::vector<std::pair<const std::string*, std::uint64_t>> files) {
    m_readAhead.Expect(std::move(files));
  }
  // While checking sources: 0 when a folder entered as a file can still be read, else
  // ZEZ_SOURCE_UNVERIFIED. Otherwise always 0 (its bytes are zeros whatever it holds).
  int CheckFolderSource(const std::string& path);
  // While checking sources: 0 when the source of an empty file can be read and is still an
  // empty regular file, else ZEZ_SOURCE_UNVERIFIED. Otherwise always 0.
  int CheckEmptySource(const std::string& path);
  // Hands on the batch and pads the output with zero blocks to 300 blocks in all.
  int Finish();
  // Flushes, closes the file, frees the batch buffers; the destination becomes none.
  int EndTrack(int synchronise);

  // --- Recorder destination (recorder_destination.cpp) ---
  // The destination becomes the recorder, writing track number track; shows
  // "Track %1: Preparing ...". Returns 1.
  int SelectTrack(std::uint8_t track);
  // Further data of a disc-at-once recording: no synchronous first write. The first part
  // (keepBuffers 0) allocates the buffers; later parts keep them and the write in flight.
  void BeginContinuation(std::uint32_t blocks, int keepBuffers);
  // Hands on the last partial batch; with last set also flushes the drive cache, waits for
  // every write, frees the buffers and the destination becomes none.
  int EndContinuation(int last);

  std::uint8_t Destination() const { return m_destination; }
  std::uint8_t Mode() const { return m_mode; }
  std::uint8_t TrackNumber() const { return m_trackNumber; }
  std::uint32_t AddressCounter() const { return m_addressCounter; }
  std::uint16_t BlockSize() const { return m_blockSize; }
  std::uint16_t BlocksInBatch() const { return m_blocksInBatch; }
  std::uint16_t BytesInBlock() const { return m_bytesInBlock; }
  std::uint32_t BlocksWritten() const { return m_blocksWritten; }
  std::uint32_t ChunkSize() const { return m_chunkSize; }
  const std::string& StatusText() const { return m_statusText; }

  // Shows a status text in the status control and keeps it.
  void ShowStatus(const std::string& text);

 private:
  std::uint8_t* FillingBuffer();
  void AllocateBuffers();
  void FreeBuffers();
  // Counts the block just completed and hands a full batch on.
  int CountBlock();
  void ZeroRestOfBlock();
  int WriteBatchToFile(std::uint16_t blocks);
  // Streams the source from fd; promptPath set means failures are asked about.
  // exactLength set: exactly that many bytes, zeros past the end of the file.
  int AppendSource(int fd, int kind, const std::string* promptPath,
                   std::optional<std::uint64_t> exactLength = std::nullopt);
  // Streams an audio file through the decoder as CD audio (a TS_DECODED track).
  int AppendDecoded(int fd, const std::string* promptPath);
  // Opens a source, asking to retry; -1 when the user declines.
  // Opens a regular source, asking to try again at most kSourceRetries times. On failure
  // returns -1 with the result in failure (a box named the file where nobody declined).
  // keepNonBlock: the writer reads the file itself and hands the descriptor to nobody.
  int OpenSource(const std::string& path, int& failure, std::uint64_t* size = nullptr,
                 bool keepNonBlock = false);
  bool AskRetry(dwengine::StringId text, const std::string& path);

  // Recorder destination (recorder_destination.cpp).
  int RecorderBeforeTrack(std::uint32_t blocks);  // 1 go on, 0 too little room
  int RecorderTakeBatch(std::uint16_t blocks);    // hands a batch to the recorder
  int RecorderEndTrack(int synchronise);
  // Waits for an asynchronous write still in flight, so that no buffer it reads is freed or
  // refilled under it.
  void RecorderAwaitWrite();
  int QuickTestBatch();  // 0 write it, else the quick test's verdict

  dwengine::SourceFolder m_sourceFolder;  // the folder of the last source, held open
  dwengine::ReadAhead m_readAhead;
  bool m_quietSources = false;
  std::uint32_t m_ownerValue = 0;  // recorder form only
  std::uint8_t m_destination = kToNone;
  std::uint8_t m_trackNumber = 0;  // recorder: the track being written
  int m_file = -1;
  BatchSink m_sink;
  std::unique_ptr<std::uint8_t[]> m_bufferA;
  std::unique_ptr<std::uint8_t[]> m_bufferB;
  std::uint8_t* m_fill = nullptr;  // where the next byte goes
  std::uint8_t m_fillingA = 1;     // recorder: 1 while buffer A is filled, 0 for B
  std::uint16_t m_blocksInBatch = 0;
  std::uint16_t m_blockSize = 2048;
  std::uint16_t m_bytesInBlock = 0;
  std::uint32_t m_blocksWritten = 0;
  std::uint32_t m_chunkSize = 0x8000;
  std::uint8_t m_firstWrite = 0;  // recorder: the next batch opens the track
  std::uint8_t m_writeTrackBytes[2] = {0, 0};
  std::uint32_t m_addressCounter = 0;  // recorder: next block address on the disc
  CProgressCtrl* m_progress = nullptr;
  CEdit* m_status = nullptr;
  std::string m_statusText;
  std::uint16_t m_lastFreeBuffer = 0;  // quick test
  std::uint16_t m_bufferGrew = 0;      // quick test
  std::uint16_t m_batchBudget = 0;     // quick test
  std::uint8_t m_mode = kModeWrite;
  bool m_writeInFlight = false;  // recorder: an asynchronous write not yet settled
  int m_quickVerdict = 0;        // quick test: 120 or 21 once the budget is spent
};
