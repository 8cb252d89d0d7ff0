// The directory reader shared by the index file and session loading: it rebuilds a tree from
// ISO 9660 (and Joliet) directory records read block by block from a source, checking every
// length, offset, extent and count it reads against the block and the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dwlayout/export.h"

class CEdit;
class CVfsVolume;

// A source of 2048-byte blocks: an index file, or a data track on a CD.
class IDirBlockSource {
 public:
  virtual ~IDirBlockSource() = default;
  // Reads one block. Returns 0, or 199 when it cannot be read.
  virtual int ReadBlock(std::uint32_t block, std::uint8_t* buffer) = 0;
  // Reads bytes at a byte offset (index files: the source records). Returns 0, or 199 when
  // they cannot all be read.
  virtual int ReadBytes(std::uint64_t offset, void* buffer, std::size_t size) = 0;
  // How many blocks the source can hold at most: no directory count or extent beyond it is
  // believed.
  virtual std::uint64_t BlockLimit() const = 0;
};

// An index file (or any file of 2048-byte blocks) as a block source.
class CFileBlockSource : public IDirBlockSource {
 public:
  CFileBlockSource() = default;
  ~CFileBlockSource() override;
  CFileBlockSource(const CFileBlockSource&) = delete;
  CFileBlockSource& operator=(const CFileBlockSource&) = delete;

  bool Open(const std::string& path);
  // Reads the whole file into memory in one go, so that the many small reads of a tree's
  // records cost no system call each (index files). False when it cannot be read whole.
  bool ReadWhole();
  int ReadBlock(std::uint32_t block, std::uint8_t* buffer) override;
  int ReadBytes(std::uint64_t offset, void* buffer, std::size_t size) override;
  std::uint64_t BlockLimit() const override;
  std::uint64_t Size() const { return m_size; }

 private:
  int m_fd = -1;
  std::uint64_t m_size = 0;
  std::vector<std::uint8_t> m_whole;  // the file's bytes once ReadWhole has read them
  bool m_inMemory = false;
};

enum class DirReaderMode {
  Index,  // index file: the tree is replaced, nodes are local, source records are read
  Merge,  // CD track: the medium's entries join the existing tree as entries of an earlier session
};

// Loads a tree from the volume descriptor at descriptorBlock (1 in an index file, the track's
// start + 16 on a CD). Sets the layout's naming standard from what it finds. Returns 0, 103
// (not an ISO 9660 volume, or damaged records) or 199 (a block could not be read).
int LoadDirectoryTree(CVfsVolume& volume, IDirBlockSource& source, std::uint32_t descriptorBlock,
                      DirReaderMode mode, CEdit* status);

// Loads the tree of a layout track from a file of 2048-byte blocks (an index file, or a data
// track's image): the seam through which the engine's tests and fuzz targets drive the reader.
// 1 when the track has no tree, 9 when the file cannot be opened, else LoadDirectoryTree's.
DWLAYOUT_API int LoadTreeFromBlockFile(int track, const std::string& path,
                                       std::uint32_t descriptorBlock, bool indexMode);
