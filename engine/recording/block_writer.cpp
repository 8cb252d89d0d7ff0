// The block writer: blocks, 16-block batches, the file destination and source-file streaming.
#include "recording/block_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "common/file_reads.h"
#include "common/source_files.h"
#include "dwhost/controls.h"
#include "dwhost/fs.h"
#include "dwhost/ui.h"
#include "dwlayout/layout.h"
#include "dwlayout/recording.h"
#include "common/decoded_audio.h"
#include "layout/wav_file.h"

CBlockWriter::CBlockWriter(CProgressCtrl* progress, CEdit* status)
    : m_progress(progress), m_status(status) {
  if (m_status != nullptr) ShowStatus(dwengine::EngineString(dwengine::StringId::Preparing));
}

CBlockWriter::~CBlockWriter() {
  // A recorder write may still be reading one of the buffers that are about to go.
  if (m_writeInFlight) RecorderAwaitWrite();
  if (m_file >= 0) ::close(m_file);
}

void CBlockWriter::ShowStatus(const std::string& text) {
  m_statusText = text;
  if (m_status != nullptr) m_status->SetWindowText(text);
}

int CBlockWriter::OpenFile(const std::string& path) {
  if (m_file >= 0) {
    ::close(m_file);
    m_file = -1;
  }
  // Like every Linux tool: read and write for all, filtered by the user's umask. An existing
  // file is emptied only when it holds something: truncating an empty one (the temporary file
  // of a replacing write) makes ext4 flush all the data written to it when it is closed.
  m_file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (m_file < 0) return 0;
  struct stat st {};
  if (::fstat(m_file, &st) != 0 ||
      (st.st_size != 0 && S_ISREG(st.st_mode) && ::ftruncate(m_file, 0) != 0)) {
    ::close(m_file);
    m_file = -1;
    return 0;
  }
  m_destination = kToFile;
  return 1;
}

void CBlockWriter::OpenSink(BatchSink take) {
  m_sink = std::move(take);
  m_destination = kToSink;
}

std::uint32_t CBlockWriter::SetTrackFormat(std::uint16_t blockSize, std::uint8_t trackType,
                                           std::uint8_t emphasis, std::uint32_t startAddr) {
  // A batch buffer holds 16 blocks of at most 2352 bytes; a larger size (a damaged index file
  // can carry any number) would write past it.
  if (blockSize > 0 && blockSize <= kMaxBlockSize) m_blockSize = blockSize;
  m_chunkSize = std::uint32_t{kBlocksPerBatch} * m_blockSize;
  m_writeTrackBytes[0] = trackType;
  m_writeTrackBytes[1] = emphasis;
  m_addressCounter = startAddr;
  return m_chunkSize;
}

std::uint8_t* CBlockWriter::FillingBuffer() {
  AllocateBuffers();
  return m_fillingA != 0 ? m_bufferA.get() : m_bufferB.get();
}

void CBlockWriter::AllocateBuffers() {
  if (!m_bufferA) {
    m_bufferA = std::make_unique<std::uint8_t[]>(kBatchBytes);
    m_fillingA = 1;
    m_fill = m_bufferA.get() + std::size_t{m_blocksInBatch} * m_blockSize + m_bytesInBlock;
  }
  if (!m_bufferB) m_bufferB = std::make_unique<std::uint8_t[]>(kBatchBytes);
}

void CBlockWriter::FreeBuffers() {
  m_bufferA.reset();
  m_bufferB.reset();
  m_fill = nullptr;
}

int CBlockWriter::BeginTrack(std::uint32_t blocks) {
  if (m_destination == kToRecorder && RecorderBeforeTrack(blocks) == 0) return 0;
  AllocateBuffers();
  m_blocksInBatch = 0;
  m_bytesInBlock = 0;
  m_blocksWritten = 0;
  m_fillingA = 1;
  m_fill = m_bufferA.get();
  if (m_progress != nullptr) {
    int upper = static_cast<int>((std::uint64_t{blocks} + kBlocksPerBatch - 1) / kBlocksPerBatch);
    // The quick test stops after 100 batches, so a long track's bar counts those.
    if (m_destination == kToRecorder && m_mode == kModeQuickTest && blocks > 1584) upper = 100;
    // One step per batch: the writer sets the bar's scale, so it sets its step too.
    m_progress->SetRange(0, upper);
    m_progress->SetStep(1);
    m_progress->SetPos(0);
  }
  return 1;
}

int CBlockWriter::CountBlock() {
  m_bytesInBlock = 0;
  ++m_blocksInBatch;
  if (m_blocksInBatch >= kBlocksPerBatch) return Flush();
  return 0;
}

void CBlockWriter::ZeroRestOfBlock() {
  const std::size_t rest = m_blockSize - m_bytesInBlock;
  std::memset(m_fill, 0, rest);
  m_fill += rest;
}

int CBlockWriter::Append(const void* bytes, std::size_t length, bool runOn) {
  FillingBuffer();
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  // A record that does not fit into the rest of the current block starts the next block
  // (a directory record never crosses a block boundary).
  if (!runOn && m_bytesInBlock > 0 && length > std::size_t{m_blockSize} - m_bytesInBlock) {
    ZeroRestOfBlock();
    if (const int result = CountBlock(); result != 0) return result;
  }
  int result = 0;
  while (length > 0) {
    const std::size_t room = std::size_t{m_blockSize} - m_bytesInBlock;
    const std::size_t n = std::min(room, length);
    std::memcpy(m_fill, in, n);
    m_fill += n;
    in += n;
    length -= n;
    m_bytesInBlock = static_cast<std::uint16_t>(m_bytesInBlock + n);
    if (m_bytesInBlock == m_blockSize) {
      result = CountBlock();
      if (result != 0) return result;
    }
  }
  return result;
}

int CBlockWriter::CloseBlock(bool flushNow) {
  FillingBuffer();
  int result = 0;
  if (m_bytesInBlock > 0) {
    ZeroRestOfBlock();
    result = CountBlock();
    if (result != 0) return result;
  }
  if (flushNow) result = Flush();
  return result;
}

int CBlockWriter::Flush() {
  // An incomplete block is completed with zeros rather than dropped, so that the tail of
  // the data reaches the destination whatever the caller closed.
  if (m_bytesInBlock > 0 && m_fill != nullptr) {
    ZeroRestOfBlock();
    m_bytesInBlock = 0;
    ++m_blocksInBatch;
  }
  const std::uint16_t blocks = m_blocksInBatch;
  if (blocks == 0) return 0;
  int result = 0;
  if (m_destination == kToRecorder)
    result = RecorderTakeBatch(blocks);
  else if (m_destination == kToFile)
    result = WriteBatchToFile(blocks);
  else if (m_destination == kToSink)
    result = m_sink(m_bufferA.get(), std::size_t{blocks} * m_blockSize);
  m_bytesInBlock = 0;
  m_blocksInBatch = 0;
  m_blocksWritten += blocks;
  m_fill = FillingBuffer();
  if (m_progress != nullptr) m_progress->StepIt();
  return result;
}

int CBlockWriter::WriteBatchToFile(std::uint16_t blocks) {
  const std::uint8_t* data = m_bufferA.get();
  std::size_t left = std::size_t{blocks} * m_blockSize;
  while (left > 0) {
    const ssize_t done = ::write(m_file, data, left);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0)
      return errno == ENOSPC || done == 0 ? ZEZ_DEST_NO_SPACE : ZEZ_OUTPUT_WRITE_FAILED;
    data += done;
    left -= static_cast<std::size_t>(done);
  }
  return 0;
}

bool CBlockWriter::AskRetry(dwengine::StringId text, const std::string& path) {
  const int answer = dwhost::MessageBox(dwengine::FormatText(text, {path}),
                                        dwengine::EngineString(dwengine::StringId::Caption),
                                        MB_YESNO | MB_ICONQUESTION);
  // Without a UI host nobody can put the source right, and the box's default Yes would
  // retry for ever: the text has gone to standard error, the answer is No.
  if (dwhost::InstalledUiHost() == nullptr) return false;
  return answer == IDYES;
}

int CBlockWriter::OpenSource(const std::string& path, int& failure, std::uint64_t* size,
                             bool keepNonBlock) {
  for (int retries = 0;; ++retries) {
    const dwengine::OpenedSource source =
        dwengine::OpenRegularSource(path, &m_sourceFolder, keepNonBlock);
    if (source.fd >= 0) {
      if (size != nullptr) *size = source.size;
      return source.fd;
    }
    if (m_quietSources) {
      failure = ZEZ_SOURCE_UNVERIFIED;
      return -1;
    }
    if (source.notRegular) {
      failure = ZEZ_NOT_REGULAR_FILE;
      dwengine::ReportSourceFailure(failure, path);
      return -1;
    }
    failure = ZEZ_SOURCE_NOT_OPENED;
    if (retries == dwengine::kSourceRetries) {
      dwengine::ReportSourceFailure(failure, path, source.error);
      return -1;
    }
    const bool onCdrom = dwhost::GetDriveType(path) == dwhost::DriveType::CdRom;
    const dwengine::StringId text =
        onCdrom ? dwengine::StringId::SourceReadRetryCdrom : dwengine::StringId::SourceReadRetry;
    if (!AskRetry(text, path)) return -1;
    _DelaySec(dwengine::kSourceRetryPauseSeconds);
  }
}

int CBlockWriter::AppendFile(const std::string& path, int kind) {
  int failure = 0;
  const int fd = OpenSource(path, failure);
  if (fd < 0) return failure;
  const int result = AppendSource(fd, kind, &path);
  ::close(fd);
  return result;
}

int CBlockWriter::AppendFileExactly(const std::string& path, std::uint64_t length) {
  if (length == 0) {
    // An empty file stays empty only while its source does. One look at it, relative to its
    // folder: only a regular file that has grown is opened, to tell as before whether it can
    // be read at all.
    struct stat st {};
    if (m_quietSources) return CheckEmptySource(path);
    if (!m_sourceFolder.Stat(path, &st) || !S_ISREG(st.st_mode) || st.st_size == 0) return 0;
    const dwengine::OpenedSource source = dwengine::OpenRegularSource(path, &m_sourceFolder);
    if (source.fd >= 0) ::close(source.fd);
    if (source.fd < 0 || source.size == 0) return 0;
    dwengine::ReportSourceFailure(ZEZ_SOURCE_SIZE_CHANGED, path);
    return ZEZ_SOURCE_SIZE_CHANGED;
  }
  int failure = 0;
  std::uint64_t size = 0;
  // Opened ahead when the write said it would come; checked as an open here would check it.
  int fd = m_readAhead.Take(path);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      size = static_cast<std::uint64_t>(st.st_size);
    } else {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) fd = OpenSource(path, failure, &size, true);
  if (fd < 0) return failure;
  // The layout placed every later extent after this file's laid-out size: a file that grew or
  // shrank since would be recorded cut or padded, so the recording stops instead.
  if (size != length) {
    ::close(fd);
    if (m_quietSources) return ZEZ_SOURCE_UNVERIFIED;
    dwengine::ReportSourceFailure(ZEZ_SOURCE_SIZE_CHANGED, path);
    return ZEZ_SOURCE_SIZE_CHANGED;
  }
  const int result = AppendSource(fd, 0, &path, length);
  ::close(fd);
  return result;
}

int CBlockWriter::CheckFolderSource(const std::string& path) {
  if (!m_quietSources) return 0;
  const dwengine::SourceFolder::Place at = m_sourceFolder.Locate(path);
  return ::faccessat(at.folder, at.name, R_OK, 0) == 0 ? 0 : ZEZ_SOURCE_UNVERIFIED;
}

int CBlockWriter::CheckEmptySource(const std::string& path) {
  if (!m_quietSources) return 0;
  // What Verify Source checks: the file can be read, and its size is still none.
  const dwengine::SourceFolder::Place at = m_sourceFolder.Locate(path);
  struct stat st {};
  const bool same = ::faccessat(at.folder, at.name, R_OK, 0) == 0 &&
                    ::fstatat(at.folder, at.name, &st, 0) == 0 && S_ISREG(st.st_mode) &&
                    st.st_size == 0;
  return same ? 0 : ZEZ_SOURCE_UNVERIFIED;
}

int CBlockWriter::AppendFromHandle(int fd, int kind) { return AppendSource(fd, kind, nullptr); }

int CBlockWriter::AppendSource(int fd, int kind, const std::string* promptPath,
                               std::optional<std::uint64_t> exactLength) {
  // The bytes to take: a whole file, or for a WAV file the sound of its data chunk (without
  // a data chunk, everything after the 44-byte header). Reading stops at the end of the data
  // chunk, so trailing chunks are never recorded as sound.
  if (kind == TS_DECODED && !exactLength) return AppendDecoded(fd, promptPath);
  std::uint64_t pos = 0;
  std::optional<std::uint64_t> remaining = exactLength;
  if (kind == TS_WAV && !exactLength) {
    if (const std::optional<dwengine::WavInfo> info = dwengine::ReadWavInfoFromHandle(fd)) {
      const dwengine::WavAudioRange range = dwengine::AudioRangeOf(*info);
      pos = range.offset;
      remaining = range.size;
    } else {
      pos = dwengine::kCanonicalWavHeader;
    }
  }

  FillingBuffer();
  int result = 0;
  const std::size_t batchBytes = std::size_t{kBlocksPerBatch} * m_blockSize;
  for (;;) {
    const std::size_t used = std::size_t{m_blocksInBatch} * m_blockSize + m_bytesInBlock;
    std::size_t want = batchBytes - used;
    if (remaining) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, *remaining));
    if (want == 0) break;
    // A source that cannot seek (a pipe) is read from where it stands.
    constexpr auto kUnseekable = dwengine::OnUnseekable::ReadInPlace;
    long got = dwengine::ReadUpTo(fd, pos, m_fill, want, kUnseekable);
    for (int retries = 0; got < 0; ++retries) {
      const int error = errno;
      if (promptPath == nullptr) return ZEZ_SOURCE_READ_FAILED;
      // A lasting read error is given up on after the retries, naming the source.
      if (retries == dwengine::kSourceRetries) {
        dwengine::ReportSourceFailure(ZEZ_SOURCE_READ_FAILED, *promptPath, error);
        return ZEZ_SOURCE_READ_FAILED;
      }
      if (!AskRetry(dwengine::StringId::SourceReadRetry, *promptPath))
        return ZEZ_SOURCE_READ_FAILED;
      _DelaySec(dwengine::kSourceRetryPauseSeconds);
      got = dwengine::ReadUpTo(fd, pos, m_fill, want, kUnseekable);
    }
    const std::size_t n = static_cast<std::size_t>(got);
    pos += n;
    m_fill += n;
    if (remaining) *remaining -= n;
    const std::size_t filled = used + n;
    m_blocksInBatch = static_cast<std::uint16_t>(filled / m_blockSize);
    m_bytesInBlock = static_cast<std::uint16_t>(filled % m_blockSize);
    if (m_blocksInBatch >= kBlocksPerBatch) {
      result = Flush();
      if (result != 0) return result;
    }
    if (n < want) break;  // the end of the file
  }
  // A file that ended before its laid-out length (it shrank while being read) is refused.
  if (exactLength && *remaining > 0) {
    if (promptPath != nullptr) dwengine::ReportSourceFailure(ZEZ_SOURCE_SIZE_CHANGED, *promptPath);
    return ZEZ_SOURCE_SIZE_CHANGED;
  }
  if (m_bytesInBlock > 0) result = CloseBlock(false);
  return result;
}

int CBlockWriter::AppendDecoded(int fd, const std::string* promptPath) {
  std::string why;
  const std::unique_ptr<dwengine::DecodedAudio> audio = dwengine::DecodedAudio::OpenFd(fd, &why);
  auto failed = [&] {
    if (promptPath != nullptr) dwengine::ReportSourceFailure(ZEZ_SOURCE_READ_FAILED, *promptPath);
    return ZEZ_SOURCE_READ_FAILED;
  };
  if (!audio) return failed();
  // The frame count laid out is the decoder's; the last block is padded with silence.
  constexpr std::size_t kFrames = 4096;
  std::uint8_t pcm[kFrames * dwengine::kCdFrameBytes];
  for (;;) {
    const long got = audio->Read(pcm, kFrames);
    if (got < 0) return failed();
    if (got == 0) break;
    const int result = Append(pcm, static_cast<std::size_t>(got) * dwengine::kCdFrameBytes, true);
    if (result != 0) return result;
  }
  return m_bytesInBlock > 0 ? CloseBlock(false) : 0;
}

int CBlockWriter::Finish() {
  int result = Flush();
  if (result != 0 || m_blocksWritten >= kMinTrackBlocks) return result;
  static const std::uint8_t kZeroBlock[kMaxBlockSize] = {};
  while (m_blocksWritten + m_blocksInBatch < kMinTrackBlocks) {
    result = Append(kZeroBlock, m_blockSize, false);
    if (result != 0) return result;
  }
  return Flush();
}

int CBlockWriter::EndTrack(int synchronise) {
  int result = Flush();
  if (m_destination == kToRecorder) {
    const int ended = RecorderEndTrack(synchronise);
    if (result == 0) result = ended;
  }
  if (m_file >= 0) {
    if (::close(m_file) != 0 && result == 0) result = ZEZ_OUTPUT_WRITE_FAILED;
    m_file = -1;
  }
  FreeBuffers();
  m_destination = kToNone;
  return result;
}
