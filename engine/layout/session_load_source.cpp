// A data track of the CD in the recorder as a block source for the directory reader.
#include "layout/session_load_source.h"

#include <cstddef>
#include <cstring>

#include "dwdrive.h"
#include "dwlayout/results.h"
#include "layout/disc_layout.h"

namespace {

constexpr std::uint32_t kBlock = 2048;
// Mode 2 blocks (2056, 2332 and 2336 bytes) begin with the 8-byte subheader.
constexpr std::size_t kSubheader = 8;

}  // namespace

bool CCdTrackBlockSource::Open(std::uint8_t track) {
  if (m_reader.OpenTrack(track) == 0) return false;
  _cdrTrackInfo_t info{};
  info.bTrack = track;
  const std::uint32_t length = cdrGetTrackInformation(&info) == CDR_OK ? info.dwLength : 0;
  Describe(m_reader.StartAddress(), length, m_reader.BlockSize());
  return true;
}

void CCdTrackBlockSource::Describe(std::uint32_t start, std::uint32_t length,
                                   std::uint16_t blockSize) {
  m_start = start;
  m_length = length;
  m_blockSize = blockSize;
  m_raw.assign(blockSize < kBlock ? kBlock : blockSize, 0);
}

int CCdTrackBlockSource::ReadRaw(std::uint32_t block, std::uint8_t* buffer) {
  return m_reader.ReadBlocks(block, 1, buffer);
}

int CCdTrackBlockSource::ReadBlock(std::uint32_t block, std::uint8_t* buffer) {
  std::memset(m_raw.data(), 0, m_raw.size());
  if (ReadRaw(block, m_raw.data()) != 0) return ZEZ_CD_UNREADABLE;
  const bool mode2 = m_blockSize == 2056 || m_blockSize == 2332 || m_blockSize == 2336;
  const std::size_t from = mode2 ? kSubheader : 0;
  std::memcpy(buffer, m_raw.data() + from, kBlock);
  return 0;
}

int CCdTrackBlockSource::ReadBytes(std::uint64_t, void*, std::size_t) {
  // Only index files keep source records.
  return ZEZ_CD_UNREADABLE;
}

std::uint64_t CCdTrackBlockSource::BlockLimit() const {
  // Directories of this session and of earlier ones all lie before the end of this track.
  return std::uint64_t{m_start} + m_length;
}

int LoadCdTrackTree(int track, CCdTrackBlockSource& source, CEdit* status) {
  CVfsVolume* tree = CDiscLayout::Instance().TreeOf(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  if (int rc = LoadDirectoryTree(*tree, source, source.Start() + 16, DirReaderMode::Merge, status))
    return rc;
  // The next session keeps the loaded one's volume label unless the user gives another.
  std::uint8_t primary[2048] = {};
  tagIsoVolumeDescriptor& desc = tree->VolDesc();
  if (source.ReadBlock(source.Start() + 16, primary) == 0 && primary[0] == 1 &&
      std::memcmp(primary + 1, "CD001", 5) == 0)
    std::memcpy(desc.szVolumeId, primary + offsetof(tagIsoVolumeDescriptor, szVolumeId),
                sizeof desc.szVolumeId);
  return 0;
}
