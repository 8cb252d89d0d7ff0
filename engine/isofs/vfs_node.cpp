// Nodes of a data track's directory tree.
#include "isofs/vfs_node.h"

#include <algorithm>
#include <cstring>

#include "isofs/vfs_text.h"

// Maintains a directory's owned child list together with what is derived from it: an index by
// folded name, a use count per folded ISO name, and cached orders. Append, Detach and the two
// setters update the indexes and drop the caches that depend on the change. An attached child must
// therefore be renamed through its parent's setters, since the index keys are computed from the
// names it holds at that moment. SortedChildren rebuilds its cache only when asked after such a
// change.
CVfsNode::~CVfsNode() = default;

namespace {
// Zeroing first and copying at most size - 1 bytes keeps the result terminated: a buffer of 8
// takes 7 bytes of a longer text. The cut is by bytes and may fall inside a UTF-8 character.
void CopyOut(char* buffer, int size, const std::string& text) {
  if (buffer == nullptr || size <= 0) return;
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
}
}  // namespace

void CVfsNode::FillFindData(_vfsfinddata_t* data, int nameSize, int sourceSize) const {
  data->dwExtent = dwExtent;
  data->dwSize = SizeInBytes();
  data->tmTime = tmTime;
  data->bFlags = bFlags;
  std::memset(data->bReserved, 0, sizeof data->bReserved);
  data->wOne = 1;
  data->bLocal = bLocal ? 1 : 0;
  CopyOut(data->lpszName, nameSize, strName);
  CopyOut(data->lpszSource, sourceSize, IsDirectory() ? std::string() : strSource);
}

CVfsNode* CVfsDirNode::Find(const std::string& name) const {
  auto it = m_byName.find(isofs::FoldCase(name));
  return it == m_byName.end() ? nullptr : it->second;
}

bool CVfsDirNode::IsoNameTaken(const std::string& isoName, const CVfsNode* self) const {
  auto it = m_isoNames.find(isofs::FoldCase(isoName));
  if (it == m_isoNames.end() || it->second <= 0) return false;
  // The count includes self when it already carries this name, so only a count above 1 means that
  // a sibling has it too.
  if (self != nullptr && self->parent == this && isofs::FoldCase(self->strIsoName) == it->first)
    return it->second > 1;
  return true;
}

void CVfsDirNode::IndexIso(const std::string& isoName, int delta) {
  std::string key = isofs::FoldCase(isoName);
  int& count = m_isoNames[key];
  count += delta;
  // Dropping the entry at zero keeps only names in use in the map.
  if (count <= 0) m_isoNames.erase(key);
}

CVfsNode* CVfsDirNode::Append(std::unique_ptr<CVfsNode> node) {
  CVfsNode* raw = node.get();
  raw->parent = this;
  raw->serial = m_nextSerial++;
  m_byName[isofs::FoldCase(raw->strName)] = raw;
  IndexIso(raw->strIsoName, 1);
  m_children.push_back(std::move(node));
  m_sortedValid = false;
  ForgetRecordOrders();
  return raw;
}

std::unique_ptr<CVfsNode> CVfsDirNode::Detach(CVfsNode* node) {
  std::size_t i = IndexOf(node);
  if (i == m_children.size()) return nullptr;
  // Holding the node here keeps it alive after the erase, because its names are still needed to
  // clean the indexes.
  std::unique_ptr<CVfsNode> owned = std::move(m_children[i]);
  m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
  auto it = m_byName.find(isofs::FoldCase(node->strName));
  // Another child with the same folded name may have taken over the entry, which must then stay.
  if (it != m_byName.end() && it->second == node) m_byName.erase(it);
  IndexIso(node->strIsoName, -1);
  m_sortedValid = false;
  ForgetRecordOrders();
  return owned;
}

void CVfsDirNode::DestroyChildren() {
  m_children.clear();
  m_byName.clear();
  m_isoNames.clear();
  // With every child gone all tails are free again. Detach leaves the hints alone, so a tail
  // number freed there is not reused for the same base and extension.
  m_tailHints.clear();
  m_sorted.clear();
  m_sortedValid = false;
  ForgetRecordOrders();
}

void CVfsDirNode::ForgetRecordOrders() const {
  for (auto& slot : m_recordOrders) slot.reset();
}

// Searches from the end, so recently appended children are found soonest; ChildCount() means not
// found.
std::size_t CVfsDirNode::IndexOf(const CVfsNode* node) const {
  for (std::size_t i = m_children.size(); i-- > 0;)
    if (m_children[i].get() == node) return i;
  return m_children.size();
}

void CVfsDirNode::Move(std::size_t from, std::size_t before) {
  if (from >= m_children.size() || before > m_children.size()) return;
  if (before == from || before == from + 1) return;
  std::unique_ptr<CVfsNode> node = std::move(m_children[from]);
  m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(from));
  // Erasing shifted later children down by one. Moving index 1 before index 4 in A B C D E inserts
  // at 3 and gives A C D B E. The name order uses no positions, so its cache stays valid.
  if (before > from) --before;
  m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(before), std::move(node));
}

void CVfsDirNode::SetChildName(CVfsNode* node, const std::string& name) {
  // The old key comes from strName, so the entry must go before the name is overwritten.
  auto it = m_byName.find(isofs::FoldCase(node->strName));
  if (it != m_byName.end() && it->second == node) m_byName.erase(it);
  node->strName = name;
  m_byName[isofs::FoldCase(name)] = node;
  m_sortedValid = false;
  ForgetRecordOrders();
}

void CVfsDirNode::SetChildIsoName(CVfsNode* node, const std::string& isoName) {
  IndexIso(node->strIsoName, -1);
  node->strIsoName = isoName;
  IndexIso(isoName, 1);
  ForgetRecordOrders();
}

// The reference is to the cache itself: its content is outdated once a child is added, removed or
// renamed.
const std::vector<CVfsNode*>& CVfsDirNode::SortedChildren() const {
  if (!m_sortedValid) {
    m_sorted.clear();
    m_sorted.reserve(m_children.size());
    for (const auto& child : m_children) m_sorted.push_back(child.get());
    // The name order of an insertion sort that puts each new name before the first name
    // that is not smaller: equal names end up latest first.
    std::sort(m_sorted.begin(), m_sorted.end(), [](const CVfsNode* a, const CVfsNode* b) {
      int c = isofs::CompareNames(a->strName, b->strName);
      if (c != 0) return c < 0;
      // Serials are unique within the directory, so no two entries compare equal and the unstable
      // std::sort still gives one definite order.
      return a->serial > b->serial;
    });
    m_sortedValid = true;
  }
  return m_sorted;
}
