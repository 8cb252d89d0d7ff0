// POSIX attributes of the primary hierarchy: system use entries (SP, ER, PX, TF, NM, SL, CE) in
// the records of the image on the medium, so that Linux readers see modes, owners, times, the
// full names and symbolic links. The index image and the Joliet copy never carry them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/source_folder.h"
#include "isofs/rock_ridge_kind.h"
#include "isofs/vfs_node.h"

class CIsoSink;

namespace isofs {

// Values of the layout's setting (stored with the layout).
enum class RockRidge : std::uint8_t {
  Off = 0,
  Rationalised = 1,  // files 0444 (0555 with an execute bit), folders 0555, owner 0:0
  Real = 2,          // the source's mode, owner and times
};

// The setting of the running operation, read from the layout.
RockRidge RockRidgeNow();
inline bool RockRidgeOn() { return RockRidgeNow() != RockRidge::Off; }

// A symbolic link as the primary hierarchy keeps it.
struct LinkFacts {
  std::string target;
  std::int32_t modified = 0;
};
// The link at path (not followed), or none when path is no symbolic link. With a folder, path
// is looked at relative to its folder's descriptor.
std::optional<LinkFacts> ReadLink(const std::string& path,
                                  dwengine::SourceFolder* folder = nullptr);

// Length of a primary record on the medium with its entries: base is the record without a
// system use area (33 + identifier + padding).
std::uint32_t RockRidgeRecordLength(const CVfsNode* node, RecordKind kind, std::uint32_t base);
// Blocks of a directory's continuation area (written right after its copies); 0 when every
// entry fits in its record.
std::uint32_t ContinuationBlocks(const CVfsDirNode* dir, bool jolietVolume);

// The entries of one image being written: serial numbers handed out in record order, and the
// continuation area of the directory being written.
class RockRidgeWriter {
 public:
  // latest: no time after it is written (the volume date of a reproducible image).
  RockRidgeWriter(RockRidge mode, std::optional<std::int32_t> latest);

  // Starts the records of a directory whose continuation area begins at block extent.
  void BeginDirectory(std::uint32_t extent);
  // Writes the entries of node into rec after its first base bytes; returns the record length.
  std::uint32_t Fill(std::uint8_t* rec, std::uint32_t base, const CVfsNode* node, RecordKind kind);
  // Writes the continuation area of the directory begun last (nothing when it has none).
  int WriteContinuation(CIsoSink& sink);

 private:
  struct Attributes {
    std::uint32_t mode = 0, links = 1, uid = 0, gid = 0, serial = 0;
    std::int32_t modified = 0, accessed = 0, changed = 0;
  };
  Attributes AttributesOf(const CVfsNode* node);
  std::uint32_t Serial(const CVfsNode* node);
  std::int32_t Clamp(std::int64_t t) const;

  RockRidge m_mode;
  dwengine::SourceFolder m_sourceFolder;  // the sources' attributes are looked up relative
  std::optional<std::int32_t> m_latest;
  std::unordered_map<const CVfsNode*, std::uint32_t> m_serials;
  std::uint32_t m_nextSerial = 1;
  std::uint32_t m_extent = 0;
  std::vector<std::uint8_t> m_area;
};

}  // namespace isofs
