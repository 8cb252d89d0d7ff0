// Full names in the index file (see full_names.h). Payload: repeated records of a 2-byte
// little-endian path length, the path ("\" before each stored name), a 1-byte name length and
// the full name.
#include "layout/full_names.h"

#include <algorithm>
#include <string>
#include <utility>

#include "isofs/vfs_volume.h"

namespace {

// The name the index image keeps for a node.
const std::string& StoredName(const CVfsNode* node, bool joliet) {
  return joliet ? node->JolietName() : node->strIsoName;
}

}  // namespace

std::vector<std::uint8_t> EncodeFullNames(const CVfsVolume& volume, bool joliet) {
  std::vector<std::uint8_t> out;
  std::vector<std::pair<const CVfsDirNode*, std::string>> stack{
      {const_cast<CVfsVolume&>(volume).Root(), std::string()}};
  while (!stack.empty()) {
    auto [dir, path] = stack.back();
    stack.pop_back();
    for (const auto& child : dir->Children()) {
      const std::string stored = StoredName(child.get(), joliet);
      const std::string childPath = path + "\\" + stored;
      if (child->strName != stored && child->strName.size() <= 255 && childPath.size() <= 0xFFFF) {
        out.push_back(static_cast<std::uint8_t>(childPath.size()));
        out.push_back(static_cast<std::uint8_t>(childPath.size() >> 8));
        out.insert(out.end(), childPath.begin(), childPath.end());
        out.push_back(static_cast<std::uint8_t>(child->strName.size()));
        out.insert(out.end(), child->strName.begin(), child->strName.end());
      }
      if (child->IsDirectory())
        stack.emplace_back(static_cast<const CVfsDirNode*>(child.get()), childPath);
    }
  }
  return out;
}

void ApplyFullNames(CVfsVolume& volume, const std::vector<std::uint8_t>& payload, bool joliet) {
  std::vector<std::pair<std::string, std::string>> names;  // stored path, full name
  std::size_t at = 0;
  while (at + 2 <= payload.size()) {
    const std::size_t pathLength = payload[at] | payload[at + 1] << 8;
    at += 2;
    if (at + pathLength + 1 > payload.size()) break;
    std::string path(payload.begin() + static_cast<std::ptrdiff_t>(at),
                     payload.begin() + static_cast<std::ptrdiff_t>(at + pathLength));
    at += pathLength;
    const std::size_t nameLength = payload[at++];
    if (at + nameLength > payload.size()) break;
    std::string name(payload.begin() + static_cast<std::ptrdiff_t>(at),
                     payload.begin() + static_cast<std::ptrdiff_t>(at + nameLength));
    at += nameLength;
    // A name that would split tree paths or take the place of "." is not taken.
    if (name.empty() || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name == "." || name == "..")
      continue;
    names.emplace_back(std::move(path), std::move(name));
  }
  // Deepest first: the stored names of the ancestors still lead to each entry.
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return std::count(a.first.begin(), a.first.end(), '\\') >
           std::count(b.first.begin(), b.first.end(), '\\');
  });
  for (const auto& [path, name] : names) {
    CVfsDirNode* dir = nullptr;
    CVfsNode* entry = nullptr;
    std::string last;
    volume.ResolveEntry(path, dir, entry, last);
    if (dir == nullptr || entry == nullptr || entry == volume.Root() || entry->parent != dir)
      continue;
    if (StoredName(entry, joliet) != last) continue;
    if (CVfsNode* clash = dir->Find(name); clash != nullptr && clash != entry) continue;
    const std::string stored = StoredName(entry, joliet);
    dir->SetChildName(entry, name);
    // The Joliet name stays the one the file keeps (unique among its siblings).
    if (joliet && stored != name) entry->strJolietName = stored;
  }
}
