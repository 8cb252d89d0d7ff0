// Reading blocks back from image files.
#include "recording/block_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "common/file_reads.h"
#include "dwlayout/results.h"

// Reads blocks from an image file or a CD track, with the reader's kind choosing the path: files
// go by byte offset through ReadBytes, tracks through ReadTrackBlocks.
CBlockReader::~CBlockReader() { Close(); }

int CBlockReader::OpenFile(const std::string& path, int flag) {
  // If the open below fails, the reader stays closed; the block size set earlier is kept.
  Close();
  m_file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_file < 0) return 0;
  m_kind = flag != 0 ? kImageFileFlagged : kImageFile;
  return 1;
}

int CBlockReader::ReadBlocks(std::uint32_t first, std::uint32_t count, void* buffer) {
  if (m_kind == kClosed) return 1;
  std::memset(buffer, 0, std::size_t{count} * m_blockSize);
  if (m_kind == kCdTrack) return ReadTrackBlocks(first, count, buffer);
  // Bytes past the end of the file stay zero; a failing read is reported, not taken as data.
  const long got =
      ReadBytes(std::uint64_t{first} * m_blockSize, buffer, std::size_t{count} * m_blockSize);
  return got < 0 ? ZEZ_SOURCE_READ_FAILED : 0;
}

int CBlockReader::ReadBlock(std::uint32_t block, void* buffer) {
  // ReadBlocks takes medium addresses for a track, so block 16 of a track starting at 1000 becomes
  // 1016.
  if (m_kind == kCdTrack) block += m_startAddr;
  return ReadBlocks(block, 1, buffer);
}

long CBlockReader::ReadBytes(std::uint64_t offset, void* buffer, std::size_t size) {
  if (m_kind != kImageFile && m_kind != kImageFileFlagged) return -1;
  return dwengine::ReadUpTo(m_file, offset, buffer, size);
}

void CBlockReader::Close() {
  if (m_file >= 0) {
    ::close(m_file);
    // Keeps a second Close, such as the destructor's, from closing a descriptor number since
    // reused.
    m_file = -1;
  }
  m_kind = kClosed;
}
