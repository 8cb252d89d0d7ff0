// Identifiers and record lengths of the image builder.
#include "isofs/iso_records.h"

#include "isofs/vfs_text.h"

namespace isofs {

std::string JolietIdentifier(const CVfsNode* node) {
  return ToUcs2BigEndian(node->strName, kJolietIdChars);
}

std::string PrimaryIdentifier(const CVfsNode* node, bool joliet) {
  std::size_t room = 217;  // 33 + 217 + 4 bytes: the longest record a length byte holds
  if (joliet) {
    std::size_t chars = std::min(CharCount(node->strName), kJolietIdChars);
    room = std::min(room, 2 * chars + 1);
  }
  if (node->strIsoName.size() <= room) return node->strIsoName;
  return node->strIsoName.substr(0, room);
}

std::uint32_t NamedRecordLength(const CVfsNode* node, bool joliet) {
  if (joliet) {
    std::size_t chars = std::min(CharCount(node->strName), kJolietIdChars);
    return static_cast<std::uint32_t>(38 + 2 * chars);
  }
  std::size_t n = PrimaryIdentifier(node, false).size();
  return static_cast<std::uint32_t>(33 + n + ((n & 1) == 0 ? 1 : 0) + 4);
}

std::uint32_t RecordedSize(const CVfsNode* node, bool jolietCopy) {
  if (!node->IsDirectory() || node->bLocal || node->bModified) return node->dwSize;
  const auto* dir = static_cast<const CVfsDirNode*>(node);
  const std::uint32_t medium = jolietCopy ? dir->dwMediumJolietSize : dir->dwMediumSize;
  return medium != 0 ? medium : dir->dwSize;
}

}  // namespace isofs
