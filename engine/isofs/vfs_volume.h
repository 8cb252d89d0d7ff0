// The data-track volume: one directory tree with its naming standard, volume descriptors and
// positions, laid out and written as an ISO 9660 image (with a Joliet hierarchy when the naming
// standard asks), or as the index image that the index file keeps.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dwlayout/layout.h"
#include "dwlayout/vfs.h"
#include "isofs/el_torito.h"
#include "isofs/iso_records.h"
#include "isofs/vfs_node.h"

class CIsoSink;
namespace isofs {
class Relocation;
class RockRidgeWriter;
}  // namespace isofs

class CVfsVolume {
 public:
  CVfsVolume();
  ~CVfsVolume();
  CVfsVolume(const CVfsVolume&) = delete;
  CVfsVolume& operator=(const CVfsVolume&) = delete;

  // Lays the image out from startAddr and returns its length in blocks (at least 300).
  std::uint32_t LayOut(std::uint32_t startAddr);
  // Number of entries directly below the root.
  int RootEntryCount() const;

  // --- Tree ---
  CVfsDirNode* Root() { return m_root.get(); }
  CVfsDirNode* Current() { return m_current; }
  void SetCurrent(CVfsDirNode* dir) { m_current = dir; }
  // Destroys every node below the root and resets the root to a fresh local directory.
  void ResetTree();
  // The directory a path names (components compared with case), or nullptr.
  CVfsDirNode* ResolveDirectory(const std::string& path);
  // Splits off the last component: its directory and the entry it names among the children
  // (ignoring case; "", "." and ".." name the directory itself and its parent). dir is
  // nullptr when the directory part does not resolve; entry nullptr when no such entry.
  void ResolveEntry(const std::string& path, CVfsDirNode*& dir, CVfsNode*& entry,
                    std::string& name);
  // Level of a directory: the root is 1.
  static int LevelOf(const CVfsDirNode* dir);
  std::deque<CVfsNode*>& WorkList() { return m_workList; }

  // Sets strIsoName from strName by the derivation rules (creation from the front end when
  // fromFrontEnd, else re-derivation) and keeps it unique among its siblings.
  void DeriveIsoName(CVfsNode* node, bool fromFrontEnd, const std::string& shortAlias = {});
  // Sets strJolietName for a name longer than Joliet holds: shortened, unique among its
  // siblings' Joliet names.
  static void DeriveJolietName(CVfsNode* node);
  // Marks a non-local directory and its non-local ancestors as modified.
  static void Mark(CVfsNode* node);

  // --- Layout ---
  // dwImageStart := start; the root's dwExtent := its position; returns that position.
  std::uint32_t SetStart(std::uint32_t start);
  std::uint32_t ImageStart() const { return m_imageStart; }
  // Lays out the whole tree from the current start; returns max(300, end - start).
  std::uint32_t Length();
  // Re-lays out the subtree of dir from its current extent (the root position when 0).
  void LayOutFrom(CVfsDirNode* dir);
  // Index image size in blocks.
  std::uint32_t IndexImageBlocks();

  // --- Writing ---
  // Writes the full image (full) or the index image to the sink; volumeSpace is recorded in
  // the primary descriptor. Returns 0 or the sink's first error.
  int Write(std::uint32_t volumeSpace, CIsoSink& sink, bool full);

  tagIsoVolumeDescriptor& VolDesc() { return m_volDesc; }
  std::uint8_t* JolietDesc() { return m_jolietDesc; }

  // The naming standard of the running operation (read from the layout).
  static eNamingStd CurrentNaming();

 private:
  struct Geometry {
    bool joliet = false;
    std::uint32_t R = 1;            // blocks of each path table region
    std::uint32_t primarySize = 0;  // bytes of the primary tables
    std::uint32_t jolietSize = 0;   // bytes of the Joliet tables
    bool index = false;             // the index image
    std::uint32_t boot = 0;         // 1: a boot record and a boot catalog
  };

  Geometry ComputeGeometry(bool joliet, bool index) const;
  std::uint32_t RootPosition(const Geometry& g, std::int64_t start) const;
  // Bytes of one copy of a directory, from its records in their order.
  static std::uint32_t CopySize(const CVfsDirNode* dir, bool joliet, isofs::RecordCopy copy);
  // A directory's size: the bytes of its longer copy.
  std::uint32_t ComputeDirSize(const CVfsDirNode* dir, bool joliet, bool index) const;
  void AssignPositions(CVfsDirNode* from, std::uint32_t counter, bool joliet);

  int WriteDescriptors(CIsoSink& sink, const Geometry& g, std::int64_t start,
                       std::uint32_t volumeSpace);
  int WritePathTables(CIsoSink& sink, const Geometry& g);
  int WriteDirectory(CIsoSink& sink, const CVfsDirNode* dir, bool joliet, bool jolietCopy,
                     bool index);
  int WriteFileData(CIsoSink& sink, const CVfsNode* file);
  std::uint32_t BootCatalogBlock(const Geometry& g, std::int64_t start) const;
  int WriteBootImage(CIsoSink& sink, const CVfsNode* file);
  // The image on the medium: system area, descriptors, tables, directories and files.
  int WriteFull(CIsoSink& sink, const Geometry& g, std::uint32_t volumeSpace);
  // The sources WriteFull copies, in its order, with their laid-out lengths.
  std::vector<std::pair<const std::string*, std::uint64_t>> FilesInWriteOrder(bool joliet) const;
  void AssignIndexPositions(const Geometry& g, std::uint32_t rootPos);
  // Plans the relocation of deep folders for the tree as it is now and makes it the active one.
  void PlanRelocation();
  static bool IsRelocationFolder(const CVfsDirNode* dir);

  std::unique_ptr<CVfsDirNode> m_root;
  CVfsDirNode* m_current = nullptr;
  std::deque<CVfsNode*> m_workList;
  tagIsoVolumeDescriptor m_volDesc{};
  std::uint8_t m_jolietDesc[2048]{};
  std::uint32_t m_imageStart = 0;
  std::uint32_t m_imageEnd = 0;
  std::unique_ptr<isofs::Relocation> m_relocation;  // deep folders of the primary hierarchy
  isofs::RockRidgeWriter* m_rockRidge = nullptr;  // set while an image with its entries is written
  std::optional<std::int32_t> m_latestTime;       // the image's date while one is written
  isofs::BootImages m_bootImages;                 // while a bootable image is written
  std::int32_t RecordTime(std::int32_t t) const {
    return m_latestTime && t > *m_latestTime ? *m_latestTime : t;
  }
};
