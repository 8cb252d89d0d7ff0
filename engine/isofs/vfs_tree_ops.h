// Adding entries to a directory with the replacing and folder-conflict rules, shared by the
// vfs functions and by the directory reader.
#pragma once

#include <memory>

#include "isofs/vfs_node.h"

class CVfsVolume;

namespace isofs {

// Adds a file node to dir. An entry of the same name (ignoring case) is replaced by the rules
// of the tree: the replace-without-asking flag, the ask flag, an empty new file, bit 2 of the
// flags, or the Confirm File Replace dialog. A folder is never replaced by a file (4).
// Returns 0, 4, 201 or 203; *changed tells whether the tree changed.
int AddFileNode(CVfsVolume& volume, CVfsDirNode* dir, std::unique_ptr<CVfsNode> node,
                bool replaceWithoutAsking, bool ask, bool* changed = nullptr);

// Adds a directory node to dir, or answers the conflict with an existing entry: 4 (not asked,
// or the entry is a file), or the Confirm Folder Replace answer 201, 202, 203, 204. *added is
// the new directory on success (0), else nullptr; *existing the folder that was there.
int AddDirNode(CVfsVolume& volume, CVfsDirNode* dir, std::unique_ptr<CVfsDirNode> node, bool ask,
               CVfsDirNode** added, CVfsDirNode** existing = nullptr);

}  // namespace isofs
