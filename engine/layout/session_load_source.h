// A data track of the CD in the recorder as a source of 2048-byte blocks for the directory
// reader: blocks are read in the track's own block size and the user data is taken from them,
// after the 8-byte subheader of a Mode 2 track's blocks.
// Exported only so the engine's tests and fuzz targets can drive it.
#pragma once

#include <cstdint>
#include <vector>

#include "dwlayout/export.h"
#include "layout/dir_reader.h"
#include "recording/block_reader.h"

class DWLAYOUT_API CCdTrackBlockSource : public IDirBlockSource {
 public:
  CCdTrackBlockSource() = default;
  ~CCdTrackBlockSource() override = default;

  // Opens a track of the medium (track information and read format). False when it cannot.
  bool Open(std::uint8_t track);
  // Takes a track already described: its start, length and the block size it is read in.
  void Describe(std::uint32_t start, std::uint32_t length, std::uint16_t blockSize);

  int ReadBlock(std::uint32_t block, std::uint8_t* buffer) override;
  int ReadBytes(std::uint64_t offset, void* buffer, std::size_t size) override;
  std::uint64_t BlockLimit() const override;

  std::uint32_t Start() const { return m_start; }
  std::uint16_t BlockSize() const { return m_blockSize; }

 protected:
  // Reads one block of the track's block size at an address of the medium. 0, or non-zero
  // when it cannot be read.
  virtual int ReadRaw(std::uint32_t block, std::uint8_t* buffer);

 private:
  CBlockReader m_reader;
  std::uint32_t m_start = 0;
  std::uint32_t m_length = 0;
  std::uint16_t m_blockSize = 2048;
  std::vector<std::uint8_t> m_raw;
};

// Reads the directory of the data session that starts at the source's track into the tree of
// a layout track in merge mode (the tree keeps its own entries; the medium's become entries of
// an earlier session). Returns 0; 1 when the layout track has no tree; 103, 199, 201 or 299.
DWLAYOUT_API int LoadCdTrackTree(int track, CCdTrackBlockSource& source, CEdit* status);
