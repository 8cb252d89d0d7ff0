// Folders too deep for the primary hierarchy. Its records may nest eight levels, the root
// being the first; with Rock Ridge on, a folder written in this session that would sit at
// level 9 or deeper is written below a relocation folder at the root instead. Its original
// parent keeps a zero-length placeholder record that points to it (CL), the moved record says
// it was moved (RE) and its ".." record names the original parent (PL), so Rock Ridge readers
// show the user's tree and readers of the bare hierarchy find every folder. The Joliet copy
// and the index image keep the user's tree.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "isofs/rock_ridge_kind.h"
#include "isofs/vfs_node.h"

namespace isofs {

inline constexpr int kPrimaryLevels = 8;

class Relocation {
 public:
  // The relocation of root's tree; nullptr when no folder needs to move (or Rock Ridge is
  // off).
  static std::unique_ptr<Relocation> Plan(CVfsDirNode* root);

  // The relocation folder below the root.
  CVfsDirNode* Folder() const { return m_folder.get(); }
  bool IsMoved(const CVfsNode* node) const { return m_ids.count(node) != 0; }
  // The moved folders in their order of planning.
  const std::vector<const CVfsDirNode*>& Moved() const { return m_moved; }
  // The identifier of a moved folder (unique below the relocation folder and its parent).
  const std::string& MovedIdentifier(const CVfsNode* node) const { return m_ids.at(node); }
  // True when dir's records differ from the user's tree: the folder, a moved folder, or a
  // parent of one.
  bool Touches(const CVfsDirNode* dir) const;

 private:
  std::unique_ptr<CVfsDirNode> m_folder;
  std::vector<const CVfsDirNode*> m_moved;
  std::unordered_set<const CVfsDirNode*> m_parents;  // original parents of moved folders
  std::unordered_map<const CVfsNode*, std::string> m_ids;
};

// The relocation of the image being laid out or written (nullptr when none): set by the volume
// before each layout.
const Relocation* ActiveRelocation();
void SetActiveRelocation(const Relocation* relocation);

// The parent whose records a folder's ".." record of the primary copy states.
const CVfsDirNode* PrimaryParent(const CVfsDirNode* dir);
// True when child's record in the primary copy of dir is a placeholder of a moved folder.
bool IsPlaceholder(const CVfsDirNode* dir, const CVfsNode* child);
// The kind of child's record in the primary copy of dir on the medium.
RecordKind EntryKind(const CVfsDirNode* dir, const CVfsNode* child);
// The kind of dir's ".." record in its primary copy on the medium; with MovedParent its
// entries describe dir->parent.
RecordKind ParentKind(const CVfsDirNode* dir);
// The deepest level of a folder in the tree of root (the root is 1).
int DeepestLevel(const CVfsDirNode* root);

}  // namespace isofs
