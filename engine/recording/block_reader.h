// Reads blocks back from an image file (kinds 0 and 1); kind 2 reads a track of the CD in the
// drive (recorder_destination.cpp).
// Exported only so the engine's own tests can drive it; it is not part of the public header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dwlayout/export.h"

class DWLAYOUT_API CBlockReader {
 public:
  enum : std::uint8_t { kImageFile = 0, kImageFileFlagged = 1, kCdTrack = 2, kClosed = 3 };

  CBlockReader() = default;
  ~CBlockReader();
  CBlockReader(const CBlockReader&) = delete;
  CBlockReader& operator=(const CBlockReader&) = delete;

  // Opens the file read-only; kind 1 when flag is non-zero, else 0. Returns 1, or 0.
  int OpenFile(const std::string& path, int flag);
  // CD-track kind (recorder_destination.cpp): reads the track information of the CD in the
  // drive, sets the read format for its data mode and becomes kind 2. Returns 1, or 0.
  int OpenTrack(std::uint8_t track);
  // Clears count × block size bytes of buffer, then reads from block first. Bytes past the
  // end of the file stay zero. Returns 0; 1 when closed (nothing read); 110 on a read error.
  int ReadBlocks(std::uint32_t first, std::uint32_t count, void* buffer);
  // One block as above; for a CD track the track's start address is added first.
  int ReadBlock(std::uint32_t block, void* buffer);
  // File kinds: reads up to size bytes from a byte offset. Returns the byte count, or -1.
  long ReadBytes(std::uint64_t offset, void* buffer, std::size_t size);
  // Closes the file; the reader becomes closed.
  void Close();

  std::uint8_t Kind() const { return m_kind; }
  std::uint16_t BlockSize() const { return m_blockSize; }
  void SetBlockSize(std::uint16_t blockSize) { m_blockSize = blockSize; }
  std::uint32_t StartAddress() const { return m_startAddr; }

 private:
  int ReadTrackBlocks(std::uint32_t first, std::uint32_t count, void* buffer);  // kind 2

  std::uint8_t m_kind = kClosed;
  int m_file = -1;
  std::uint32_t m_startAddr = 0;  // kind 2
  std::uint16_t m_blockSize = 2048;
};
