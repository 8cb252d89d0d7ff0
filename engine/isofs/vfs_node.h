// Nodes of a data track's directory tree. A directory keeps its children in insertion order
// (the order in which new entries are laid out) and, beside them, case-insensitive indexes of
// the names and the ISO names so that lookups and unique ISO names stay cheap in folders of
// many thousand entries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dwlayout/layout.h"
#include "dwlayout/vfs.h"

class CVfsDirNode;

class CVfsNode {
 public:
  virtual ~CVfsNode();
  virtual bool IsDirectory() const { return false; }
  // Fills a find record; buffers of size 0 are left alone.
  void FillFindData(_vfsfinddata_t* data, int nameSize, int sourceSize) const;
  // Bytes of data: a file's dwSize, a directory's records.
  virtual std::uint32_t SizeInBytes() const { return dwSize; }
  bool NameAcceptable() const { return strName != "\\"; }

  std::string strName;
  std::string strIsoName;
  std::string strSource;
  std::uint8_t bFlags = 0;
  std::int32_t tmTime = 0;
  std::uint32_t dwSize = 0;
  std::uint32_t dwExtent = 0;
  std::uint32_t dwJolietExtent = 0;
  bool bLocal = true;
  bool bModified = false;
  std::uint32_t dwIndexExtent = 0;
  std::uint32_t dwIndexRecOff = 0;
  eNamingStd eCreated = NS_ISO9660;
  // Target of a symbolic link kept as a link (added while POSIX attributes were on): the
  // primary hierarchy records it as a link, the Joliet hierarchy leaves it out.
  std::string strLink;
  // The Joliet name of an entry whose name is longer than Joliet holds (Rock Ridge keeps the
  // full name): shortened and unique among its siblings; empty when the name itself fits.
  std::string strJolietName;
  const std::string& JolietName() const { return strJolietName.empty() ? strName : strJolietName; }
  // POSIX attributes that an earlier session's Rock Ridge entries gave the entry (mode with its
  // type bits): the next session writes them again, whatever the layout's setting.
  struct PosixFacts {
    std::uint32_t mode = 0, links = 1, uid = 0, gid = 0;
    std::optional<std::int32_t> accessed, changed;
  };
  std::unique_ptr<PosixFacts> mediumPosix;

  CVfsDirNode* parent = nullptr;
  // Insertion serial within the parent; ties of the name order keep the later entry first.
  std::uint64_t serial = 0;
};

class CVfsFileNode : public CVfsNode {};

class CVfsDirNode : public CVfsNode {
 public:
  bool IsDirectory() const override { return true; }
  std::uint32_t SizeInBytes() const override { return dwSize; }

  std::size_t ChildCount() const { return m_children.size(); }
  CVfsNode* Child(std::size_t i) const { return m_children[i].get(); }
  const std::vector<std::unique_ptr<CVfsNode>>& Children() const { return m_children; }

  // Entry of that name, ignoring case; nullptr when none.
  CVfsNode* Find(const std::string& name) const;
  // True when a sibling other than self carries that ISO name (ignoring case).
  bool IsoNameTaken(const std::string& isoName, const CVfsNode* self) const;

  // Appends a child (which must have its names set).
  CVfsNode* Append(std::unique_ptr<CVfsNode> node);
  // Detaches a child and hands it back.
  std::unique_ptr<CVfsNode> Detach(CVfsNode* node);
  void DestroyChildren();
  std::size_t IndexOf(const CVfsNode* node) const;
  // Moves the child at index from to sit before the child now at index before (ChildCount()
  // for the end).
  void Move(std::size_t from, std::size_t before);

  // Renames a child, keeping the indexes in step.
  void SetChildName(CVfsNode* node, const std::string& name);
  void SetChildIsoName(CVfsNode* node, const std::string& isoName);

  // Children in name order (cached until the children or their names change).
  const std::vector<CVfsNode*>& SortedChildren() const;
  // Record orders of this directory's copies (isofs::RecordOrder), kept the same way; one slot
  // per copy and volume setting. Forgotten whenever a child or a child's name changes.
  static constexpr std::size_t kRecordOrderSlots = 16;
  std::optional<std::vector<const CVfsNode*>>& RecordOrderSlot(std::size_t slot) const {
    return m_recordOrders[slot];
  }
  void ForgetRecordOrders() const;

  std::uint16_t wDirNumber = 0;
  // Data lengths of the directory's primary and Joliet copies as the medium records them
  // (0: not read from a medium). Other writers pad and extend their records differently
  // from ours, so a directory of an earlier session that is not written again keeps these
  // lengths in the records of the new session instead of any size computed here.
  std::uint32_t dwMediumSize = 0;
  std::uint32_t dwMediumJolietSize = 0;
  // Counters of the "~n" tails already handed out, per shortened base (see vfs_iso_names).
  std::unordered_map<std::string, std::uint32_t> m_tailHints;

 private:
  void IndexIso(const std::string& isoName, int delta);

  std::vector<std::unique_ptr<CVfsNode>> m_children;
  std::unordered_map<std::string, CVfsNode*> m_byName;  // folded name -> node
  std::unordered_map<std::string, int> m_isoNames;      // folded ISO name -> count
  std::uint64_t m_nextSerial = 0;
  mutable std::vector<CVfsNode*> m_sorted;
  mutable bool m_sortedValid = false;
  mutable std::array<std::optional<std::vector<const CVfsNode*>>, kRecordOrderSlots> m_recordOrders;
};
