// Planning the relocation of deep folders (see relocation.h).
#include "isofs/relocation.h"

#include <algorithm>

#include "isofs/rock_ridge.h"

namespace isofs {
namespace {

// Shared by the free functions below, which fall back to the user's tree while it is null. The
// pointer does not own the plan, so the plan has to outlive its time as the active one.
const Relocation* g_active = nullptr;

// A name for the relocation folder that no root entry has.
void NameFolder(CVfsDirNode* folder, const CVfsDirNode* root) {
  // One suffix serves both names, and a clash in either advances both: if only RR_MOVED is in use,
  // the pair becomes rr_moved_1 and RR_MOVED_1.
  std::string name = "rr_moved";
  std::string iso = "RR_MOVED";
  for (int n = 1; root->Find(name) != nullptr || root->IsoNameTaken(iso, nullptr); ++n) {
    name = "rr_moved_" + std::to_string(n);
    iso = "RR_MOVED_" + std::to_string(n);
  }
  folder->strName = name;
  folder->strIsoName = iso;
}

}  // namespace

// Walks the tree with an explicit stack and creates the plan at the first folder that has to move.
// The user's tree is left unchanged; the plan holds raw pointers to its nodes and must not outlive
// them.
std::unique_ptr<Relocation> Relocation::Plan(CVfsDirNode* root) {
  if (!RockRidgeOn()) return nullptr;
  std::unique_ptr<Relocation> plan;
  std::unordered_set<std::string> taken;  // identifiers below the relocation folder
  // Folders with their level in the primary hierarchy as it is written.
  std::vector<std::pair<const CVfsDirNode*, int>> stack{{root, 1}};
  while (!stack.empty()) {
    auto [dir, level] = stack.back();
    stack.pop_back();
    for (std::size_t i = 0; i < dir->ChildCount(); ++i) {
      const CVfsNode* child = dir->Child(i);
      if (!child->IsDirectory()) continue;
      const auto* sub = static_cast<const CVfsDirNode*>(child);
      // A folder of an earlier session that is not written again stays where it is.
      const bool written = sub->bLocal || sub->bModified;
      // An unwritten folder keeps its depth but is still searched, since a written folder below it
      // may have to move. A moved folder restarts at level 3, so the next move on that branch
      // comes six folders further down, where the level reaches 9 again.
      if (level + 1 <= kPrimaryLevels || !written) {
        stack.emplace_back(sub, level + 1);
        continue;
      }
      if (!plan) {
        plan.reset(new Relocation);
        plan->m_folder = std::make_unique<CVfsDirNode>();
        CVfsDirNode* folder = plan->m_folder.get();
        NameFolder(folder, root);
        folder->parent = root;
        folder->bFlags = 0x02;
        folder->tmTime = root->tmTime;
      }
      std::string id = sub->strIsoName;
      // The identifier serves both the moved record and the placeholder, so it must be free in
      // both folders. The tail is cut into eight characters: DOCUMENT becomes DOCUME_1, and with n
      // at 10 DOCUM_10.
      for (int n = 1; taken.count(id) != 0 || dir->IsoNameTaken(id, sub); ++n) {
        const std::string tail = "_" + std::to_string(n);
        id = sub->strIsoName.substr(0, sub->strIsoName.size() > 8 - tail.size()
                                           ? 8 - tail.size()
                                           : sub->strIsoName.size()) +
             tail;
      }
      taken.insert(id);
      plan->m_ids.emplace(sub, id);
      plan->m_moved.push_back(sub);
      plan->m_parents.insert(dir);
      // Below the relocation folder the moved folder is at level 3.
      stack.emplace_back(sub, 3);
    }
  }
  return plan;
}

bool Relocation::Touches(const CVfsDirNode* dir) const {
  return dir == m_folder.get() || IsMoved(dir) || m_parents.count(dir) != 0;
}

const Relocation* ActiveRelocation() { return g_active; }
void SetActiveRelocation(const Relocation* relocation) { g_active = relocation; }

const CVfsDirNode* PrimaryParent(const CVfsDirNode* dir) {
  if (g_active != nullptr && g_active->IsMoved(dir)) return g_active->Folder();
  return dir->parent;
}

// A moved folder is listed twice, in its original parent and in the relocation folder; comparing
// dir tells the two records apart.
bool IsPlaceholder(const CVfsDirNode* dir, const CVfsNode* child) {
  return g_active != nullptr && dir != g_active->Folder() && g_active->IsMoved(child);
}

RecordKind EntryKind(const CVfsDirNode* dir, const CVfsNode* child) {
  if (g_active == nullptr || !g_active->IsMoved(child)) return RecordKind::Entry;
  return dir == g_active->Folder() ? RecordKind::Moved : RecordKind::Placeholder;
}

RecordKind ParentKind(const CVfsDirNode* dir) {
  return g_active != nullptr && g_active->IsMoved(dir) ? RecordKind::MovedParent
                                                       : RecordKind::Parent;
}

// Measures the user's tree and ignores the active relocation, so the result can exceed
// kPrimaryLevels.
int DeepestLevel(const CVfsDirNode* root) {
  int deepest = 1;
  std::vector<std::pair<const CVfsDirNode*, int>> stack{{root, 1}};
  while (!stack.empty()) {
    auto [dir, level] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, level);
    for (std::size_t i = 0; i < dir->ChildCount(); ++i)
      if (dir->Child(i)->IsDirectory())
        stack.emplace_back(static_cast<const CVfsDirNode*>(dir->Child(i)), level + 1);
  }
  return deepest;
}

}  // namespace isofs
