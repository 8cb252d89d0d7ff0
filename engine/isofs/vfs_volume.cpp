// The data-track volume: tree state, path resolution, ISO names and marking.
#include "isofs/vfs_volume.h"

#include "isofs/relocation.h"
#include "isofs/rock_ridge.h"

#include <cstring>
#include <ctime>

#include "isofs/vfs_iso_names.h"
#include "isofs/vfs_names.h"
#include "isofs/vfs_text.h"

namespace {

// Keeps the directory tree of a data track: it builds the root and a default descriptor, turns
// backslash paths into nodes, and derives the ISO and Joliet names. The root is its own parent,
// and the upward walks rely on that to stop. Name derivation reads the siblings through the
// parent, so a node needs its parent set first. Marking reorders children so that changed entries
// stand in front of the local ones that follow them.
void FillField(char* field, std::size_t width, const char* text) {
  std::memset(field, ' ', width);
  std::memcpy(field, text, std::min(width, std::strlen(text)));
}

void DefaultDescriptor(tagIsoVolumeDescriptor& d) {
  std::memset(&d, 0, sizeof d);
  d.bType = 1;
  std::memcpy(d.szStdId, "CD001", 5);
  d.bVersion = 1;
  FillField(d.szSystemId, sizeof d.szSystemId, "");
  FillField(d.szVolumeId, sizeof d.szVolumeId, "");
  d.wVolumeSetSizeLE = 1;
  // The big-endian twins are stored byte-swapped for a little-endian host: 0x0100 lies in memory
  // as 00 01, which reads as 1, and 0x0008 below as 08 00, which reads as 2048.
  d.wVolumeSetSizeBE = 0x0100;
  d.wVolumeSeqLE = 1;
  d.wVolumeSeqBE = 0x0100;
  d.wBlockSizeLE = 2048;
  d.wBlockSizeBE = 0x0008;
  FillField(d.szVolumeSetId, sizeof d.szVolumeSetId, "");
  FillField(d.szPublisherId, sizeof d.szPublisherId, "");
  FillField(d.szPreparerId, sizeof d.szPreparerId, "");
  FillField(d.szApplicationId, sizeof d.szApplicationId, "");
  FillField(d.szCopyrightFile, sizeof d.szCopyrightFile, "");
  FillField(d.szAbstractFile, sizeof d.szAbstractFile, "");
  FillField(d.szBiblioFile, sizeof d.szBiblioFile, "");
  // Dates "not specified": sixteen digits 0 and a zero offset byte.
  for (char* date :
       {d.szCreationDate, d.szModificationDate, d.szExpirationDate, d.szEffectiveDate}) {
    std::memset(date, '0', 16);
    date[16] = 0;
  }
  d.bFileStructVersion = 1;
}

std::unique_ptr<CVfsDirNode> MakeRoot() {
  auto root = std::make_unique<CVfsDirNode>();
  root->strName = "\\";
  root->strIsoName = "";
  root->bFlags = 0x02;
  // A local root ends the climb in Mark, so the root itself is never moved or flagged there.
  root->bLocal = true;
  root->wDirNumber = 1;
  root->tmTime = static_cast<std::int32_t>(std::time(nullptr));
  // With the root as its own parent, ".." at the top stays at the top and LevelOf terminates.
  root->parent = root.get();
  return root;
}

}  // namespace

CVfsVolume::CVfsVolume() : m_root(MakeRoot()), m_current(m_root.get()) {
  DefaultDescriptor(m_volDesc);
}

CVfsVolume::~CVfsVolume() {
  // The active relocation is shared outside this object, so it is cleared only if it is this
  // volume's, and before the member that owns it is destroyed.
  if (m_relocation && isofs::ActiveRelocation() == m_relocation.get())
    isofs::SetActiveRelocation(nullptr);
}

std::uint32_t CVfsVolume::LayOut(std::uint32_t startAddr) {
  SetStart(startAddr);
  return Length();
}

int CVfsVolume::RootEntryCount() const { return static_cast<int>(m_root->ChildCount()); }

void CVfsVolume::ResetTree() {
  // The work list and m_current hold plain pointers into the tree, so both are renewed along with
  // the root. The volume descriptor keeps its contents.
  m_workList.clear();
  if (m_relocation && isofs::ActiveRelocation() == m_relocation.get())
    isofs::SetActiveRelocation(nullptr);
  m_relocation.reset();
  m_root = MakeRoot();
  m_current = m_root.get();
}

CVfsDirNode* CVfsVolume::ResolveDirectory(const std::string& path) {
  CVfsDirNode* dir = m_current;
  std::size_t pos = 0;
  if (!path.empty() && path[0] == '\\') {
    dir = m_root.get();
    pos = 1;
  }
  // The bound includes path.size(), where substr still yields an empty component that is skipped.
  // For "a\b" the components are "a" at 0 and "b" at 2, then pos becomes 4 and the loop ends; an
  // empty path gives the current directory.
  while (pos <= path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      dir = dir->parent;
      continue;
    }
    CVfsNode* child = dir->Find(component);
    // Find ignores case, so the exact spelling is checked here: "Docs" does not resolve through
    // "docs".
    if (child == nullptr || !child->IsDirectory() || child->strName != component) return nullptr;
    dir = static_cast<CVfsDirNode*>(child);
  }
  return dir;
}

void CVfsVolume::ResolveEntry(const std::string& path, CVfsDirNode*& dir, CVfsNode*& entry,
                              std::string& name) {
  std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos) {
    dir = m_current;
    name = path;
  } else {
    // For "\x" the part before the slash is empty and would resolve to the current directory, so
    // the root is chosen directly. "A\B\x" resolves "A\B" and leaves "x" as the name.
    dir = slash == 0 ? m_root.get() : ResolveDirectory(path.substr(0, slash));
    name = path.substr(slash + 1);
  }
  entry = nullptr;
  if (dir == nullptr) return;
  if (name.empty() || name == ".")
    entry = dir;
  else if (name == "..")
    entry = dir->parent;
  else
    entry = dir->Find(name);
}

int CVfsVolume::LevelOf(const CVfsDirNode* dir) {
  int level = 1;
  while (dir->parent != dir) {
    dir = dir->parent;
    ++level;
  }
  return level;
}

void CVfsVolume::DeriveIsoName(CVfsNode* node, bool fromFrontEnd, const std::string& shortAlias) {
  const bool isDir = node->IsDirectory();
  std::string iso;
  // With Rock Ridge on, names follow its rule under ISO 9660 naming too: they are converted.
  const bool converted = node->eCreated == NS_JOLIET ||
                         (isofs::RockRidgeOn() && !isofs::IsValid83(node->strName, isDir));
  if (fromFrontEnd) {
    // A new entry keeps a valid 8.3 name even if created under Joliet, whereas re-derivation below
    // sends each Joliet name through the conversion.
    if ((node->eCreated == NS_ISO9660 && !converted) || isofs::IsValid83(node->strName, isDir)) {
      iso = node->strName;
    } else {
      iso = isofs::ConvertToIsoName(shortAlias.empty() ? node->strName : shortAlias, isDir);
    }
  } else if (converted) {
    iso = isofs::ConvertToIsoName(node->strName, isDir);
  } else {
    iso = node->strName;
  }
  CVfsDirNode* parent = node->parent;
  DeriveJolietName(node);
  // Every primary identifier is unique among its siblings, derived or taken as it is.
  if (parent != nullptr && parent != node)
    iso = isofs::MakeUniqueIsoName(*parent, node, iso, node->strName, isDir);
  // The parent's setter is used when its lookup leads to this very node. Otherwise, as for a node
  // not yet appended, the field is set directly and the parent's record orders are dropped.
  if (parent != nullptr && parent != node && parent->Find(node->strName) == node) {
    parent->SetChildIsoName(node, iso);
  } else {
    node->strIsoName = iso;
    if (parent != nullptr) parent->ForgetRecordOrders();
  }
}

void CVfsVolume::DeriveJolietName(CVfsNode* node) {
  // An empty Joliet name means that strName itself serves, which the clash test below depends on.
  node->strJolietName.clear();
  CVfsDirNode* parent = node->parent;
  if (isofs::CharCount(node->strName) <= isofs::kJolietMaxChars || parent == nullptr ||
      parent == node)
    return;
  // Only long names need a look at the siblings: a short one is its own Joliet name (found
  // through the folder's name index), a long one has its shortened name.
  node->strJolietName = isofs::ShortJolietName(node->strName, [&](const std::string& name) {
    // A sibling without a shortened name occupies its full name; one that has a shortened name is
    // compared by that in the loop.
    if (const CVfsNode* same = parent->Find(name);
        same != nullptr && same != node && same->strJolietName.empty())
      return true;
    std::string key;
    for (const auto& child : parent->Children()) {
      // ASCII folding keeps the byte length, so names of another length cannot match and need no
      // folding.
      if (child.get() == node || child->strJolietName.size() != name.size()) continue;
      if (key.empty()) key = isofs::FoldCase(name);
      if (isofs::FoldCase(child->strJolietName) == key) return true;
    }
    return false;
  });
}

void CVfsVolume::Mark(CVfsNode* node) {
  // Climbs until a local folder or the root; AddDirNode marks the folders above a local one when
  // it adds it.
  while (node != nullptr && !node->bLocal && node->parent != node) {
    CVfsDirNode* parent = node->parent;
    std::size_t index = parent->IndexOf(node);
    std::size_t before = parent->ChildCount();
    // With children A, B, C, L, where just L is local, marking A gives index 0 and before 3, the
    // place in front of L. Without a later local entry the node goes to the end.
    for (std::size_t j = index + 1; j < parent->ChildCount(); ++j) {
      if (parent->Child(j)->bLocal) {
        before = j;
        break;
      }
    }
    parent->Move(index, before);
    node->bModified = true;
    node = parent;
  }
}
