// Adding entries to a directory with the replacing and folder-conflict rules.
#include "isofs/vfs_tree_ops.h"

#include "isofs/vfs_dialogs.h"
#include "isofs/vfs_iso_names.h"
#include "isofs/vfs_names.h"
#include "isofs/vfs_volume.h"

namespace isofs {
namespace {

// Puts a new file or folder into a directory and settles what happens when its name is taken. Both
// entry points look the name up first; a free name means the node is appended, given an ISO name
// if it has none, and its directory marked when the node is local. On a conflict a file may
// overwrite the fields of the node already there, while a folder conflict is reported to the
// caller. Replacing keeps the old node object, so pointers to it stay valid.
void Replace(CVfsDirNode* dir, CVfsNode* existing, CVfsNode* incoming) {
  if (incoming->bLocal && !existing->bLocal) dir->Move(dir->IndexOf(existing), dir->ChildCount());
  existing->dwExtent = incoming->dwExtent;
  existing->dwSize = incoming->dwSize;
  existing->bFlags = incoming->bFlags;
  existing->tmTime = incoming->tmTime;
  existing->bLocal = incoming->bLocal;
  existing->strSource = incoming->strSource;
  existing->bModified = false;
  // The lookup ignores case, so readme.txt can replace README.TXT; the Joliet and ISO names must
  // then follow the new spelling.
  if (existing->strName != incoming->strName) {
    dir->SetChildName(existing, incoming->strName);
    CVfsVolume::DeriveJolietName(existing);
    std::string iso = ConvertToIsoName(existing->strName, existing->IsDirectory());
    dir->SetChildIsoName(existing,
                         MakeUniqueIsoName(*dir, existing, iso, existing->strName, false));
  }
}

}  // namespace

int AddFileNode(CVfsVolume& volume, CVfsDirNode* dir, std::unique_ptr<CVfsNode> node,
                bool replaceWithoutAsking, bool ask, bool* changed) {
  if (changed) *changed = false;
  CVfsNode* existing = dir->Find(node->strName);
  if (existing == nullptr) {
    node->parent = dir;
    CVfsNode* added = dir->Append(std::move(node));
    (void)volume;
    // Deriving comes after the append because DeriveIsoName looks the node up in its parent. A
    // name already supplied is kept.
    if (added->strIsoName.empty()) volume.DeriveIsoName(added, true);
    if (added->bLocal) CVfsVolume::Mark(dir);
    if (changed) *changed = true;
    return 0;
  }
  // A folder is never turned into a file: its contents would be lost.
  if (existing->IsDirectory()) return ZEZ_NAME_EXISTS;

  int result = 0;
  bool replace = false;
  if (replaceWithoutAsking) {
    replace = true;
  } else if (!ask) {
    return ZEZ_NAME_EXISTS;
  } else if (node->dwSize == 0) {
    // An empty new file leaves the old entry alone and counts as success, with *changed still
    // false.
    return 0;
  } else if ((node->bFlags & 0x04) || (existing->bFlags & 0x04)) {
    replace = true;
  } else {
    int answer = ShowFileReplaceDialog(existing->strName, existing->dwSize, existing->tmTime,
                                       node->dwSize, node->tmTime);
    if (answer == ZEZ_ANSWER_CANCEL) return ZEZ_ANSWER_CANCEL;
    if (answer == 203) {
      replace = true;
      // 203 replaces and is also returned to the caller; 202 replaces but returns 0, and a
      // remaining answer keeps the old entry and returns 0.
      result = 203;
    } else if (answer == 202) {
      replace = true;
    }
  }
  if (replace) {
    Replace(dir, existing, node.get());
    if (existing->bLocal) CVfsVolume::Mark(dir);
    if (changed) *changed = true;
  }
  return result;
}

int AddDirNode(CVfsVolume& volume, CVfsDirNode* dir, std::unique_ptr<CVfsDirNode> node, bool ask,
               CVfsDirNode** added, CVfsDirNode** existingOut) {
  *added = nullptr;
  if (existingOut) *existingOut = nullptr;
  CVfsNode* existing = dir->Find(node->strName);
  if (existing == nullptr) {
    node->parent = dir;
    auto* raw = static_cast<CVfsDirNode*>(dir->Append(std::move(node)));
    if (raw->strIsoName.empty()) volume.DeriveIsoName(raw, true);
    if (raw->bLocal) CVfsVolume::Mark(dir);
    *added = raw;
    return 0;
  }
  // A file is never turned into a folder, nor filled as one.
  if (!existing->IsDirectory() || !ask) return ZEZ_NAME_EXISTS;
  // Set before the dialog, so the caller has the folder whatever the answer; the new node is
  // destroyed on return.
  if (existingOut) *existingOut = static_cast<CVfsDirNode*>(existing);
  return ShowFolderReplaceDialog(existing->strName);
}

}  // namespace isofs
