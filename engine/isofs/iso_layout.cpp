// Layout of the image: path table sizes, directory sizes and the positions of every directory
// and file, for the full image and for the index image.
#include <algorithm>
#include <deque>
#include <vector>

#include "isofs/el_torito.h"
#include "isofs/iso_records.h"
#include "isofs/relocation.h"
#include "isofs/rock_ridge.h"
#include "isofs/vfs_text.h"
#include "isofs/vfs_volume.h"

using isofs::BlocksOf;
using isofs::kBlock;

namespace {

// Every directory of the tree, pre-order, children in list order.
template <typename Visit>
void ForEachDirectory(CVfsDirNode* root, Visit visit) {
  std::vector<CVfsDirNode*> stack{root};
  while (!stack.empty()) {
    CVfsDirNode* dir = stack.back();
    stack.pop_back();
    visit(dir);
    for (std::size_t i = dir->ChildCount(); i-- > 0;) {
      CVfsNode* child = dir->Child(i);
      if (child->IsDirectory()) stack.push_back(static_cast<CVfsDirNode*>(child));
    }
  }
}

}  // namespace

eNamingStd CVfsVolume::CurrentNaming() { return zezGetNamingStd(); }

CVfsVolume::Geometry CVfsVolume::ComputeGeometry(bool joliet, bool index) const {
  Geometry g;
  g.joliet = joliet;
  g.index = index;
  g.boot = !index && isofs::BootNow().On() ? 1 : 0;
  std::uint64_t primary = 0;
  std::uint64_t jol = 0;
  ForEachDirectory(m_root.get(), [&](CVfsDirNode* dir) {
    if (dir == m_root.get()) {
      primary += 10;
      jol += 10;
      return;
    }
    primary += isofs::PathRecordLength(isofs::PrimaryIdentifier(dir, joliet, index).size());
    if (joliet) jol += isofs::PathRecordLength(isofs::JolietIdentifier(dir).size());
  });
  // The relocation folder is one more folder of the primary tables.
  if (const isofs::Relocation* relocation = index ? nullptr : isofs::ActiveRelocation())
    primary += isofs::PathRecordLength(relocation->Folder()->strIsoName.size());
  g.primarySize = static_cast<std::uint32_t>(primary);
  g.jolietSize = static_cast<std::uint32_t>(jol);
  std::uint64_t largest = joliet ? std::max(primary, jol) : primary;
  g.R = std::max<std::uint32_t>(1, BlocksOf(largest));
  return g;
}

std::uint32_t CVfsVolume::RootPosition(const Geometry& g, std::int64_t start) const {
  std::int64_t pos = g.joliet ? start + 19 + 4 * static_cast<std::int64_t>(g.R)
                              : start + 18 + 2 * static_cast<std::int64_t>(g.R);
  pos += 2 * static_cast<std::int64_t>(g.boot);  // boot record and catalog
  return static_cast<std::uint32_t>(pos);
}

std::uint32_t CVfsVolume::CopySize(const CVfsDirNode* dir, bool joliet, isofs::RecordCopy copy) {
  // Records are packed in the order in which they are written.
  std::uint32_t blocks = 1;
  std::uint32_t used = 68;
  const bool medium = !copy.joliet && !copy.index;
  if (medium && isofs::RockRidgeOn()) {
    const isofs::RecordKind parentKind = isofs::ParentKind(dir);
    used =
        isofs::RockRidgeRecordLength(dir, isofs::RecordKind::Self, 34) +
        isofs::RockRidgeRecordLength(
            parentKind == isofs::RecordKind::MovedParent ? dir->parent : isofs::PrimaryParent(dir),
            parentKind, 34);
  }
  for (const CVfsNode* child : isofs::RecordOrder(dir, joliet, copy)) {
    std::uint32_t length = isofs::RecordLength(
        child, joliet, copy, medium ? isofs::EntryKind(dir, child) : isofs::RecordKind::Entry);
    if (used + length > kBlock) {
      ++blocks;
      used = length;
    } else {
      used += length;
    }
  }
  return blocks * kBlock;
}

std::uint32_t CVfsVolume::ComputeDirSize(const CVfsDirNode* dir, bool joliet, bool index) const {
  // Both copies of a directory have one length: the longer one's.
  std::uint32_t size = CopySize(dir, joliet, {false, index});
  if (joliet && !index) size = std::max(size, CopySize(dir, joliet, {true, false}));
  return size;
}

void CVfsVolume::AssignPositions(CVfsDirNode* from, std::uint32_t counter, bool joliet) {
  std::vector<CVfsNode*> stack{from};
  while (!stack.empty()) {
    CVfsNode* node = stack.back();
    stack.pop_back();
    node->dwExtent = counter;
    if (node->IsDirectory()) {
      auto* dir = static_cast<CVfsDirNode*>(node);
      dir->dwSize = ComputeDirSize(dir, joliet, false);
      std::uint32_t blocks = BlocksOf(dir->dwSize);
      counter += blocks;
      // Continuation areas follow the primary copy: readers that stream the image read them
      // right after the records that point to them.
      if (isofs::RockRidgeOn()) counter += isofs::ContinuationBlocks(dir, joliet);
      // The relocation folder has no place in the Joliet hierarchy.
      if (joliet && !IsRelocationFolder(dir)) {
        dir->dwJolietExtent = counter;
        counter += blocks;
      }
      // Extents follow the order of the primary records, never the order of insertion; a
      // moved folder is laid out where the relocation folder lists it.
      const auto order = isofs::RecordOrder(dir, joliet, {false, false});
      for (std::size_t i = order.size(); i-- > 0;) {
        CVfsNode* child = const_cast<CVfsNode*>(order[i]);
        if ((child->bLocal || child->bModified) && !isofs::IsPlaceholder(dir, child))
          stack.push_back(child);
      }
    } else {
      counter += BlocksOf(node->dwSize);
    }
  }
  m_imageEnd = counter;
}

bool CVfsVolume::IsRelocationFolder(const CVfsDirNode* dir) {
  const isofs::Relocation* relocation = isofs::ActiveRelocation();
  return relocation != nullptr && dir == relocation->Folder();
}

void CVfsVolume::PlanRelocation() {
  m_relocation = isofs::Relocation::Plan(m_root.get());
  isofs::SetActiveRelocation(m_relocation.get());
}

std::uint32_t CVfsVolume::SetStart(std::uint32_t start) {
  PlanRelocation();
  m_imageStart = start;
  Geometry g = ComputeGeometry(CurrentNaming() == NS_JOLIET, false);
  m_root->dwExtent = RootPosition(g, start);
  return m_root->dwExtent;
}

std::uint32_t CVfsVolume::Length() {
  SetStart(m_imageStart);
  AssignPositions(m_root.get(), m_root->dwExtent, CurrentNaming() == NS_JOLIET);
  std::uint32_t length = m_imageEnd - m_imageStart;
  return std::max<std::uint32_t>(length, 300);
}

void CVfsVolume::LayOutFrom(CVfsDirNode* dir) {
  bool joliet = CurrentNaming() == NS_JOLIET;
  PlanRelocation();
  // Moved folders are laid out after the relocation folder, away from their parents: the whole
  // tree is laid out again.
  if (m_relocation) dir = m_root.get();
  if (dir == m_root.get() && dir->dwExtent == 0) SetStart(m_imageStart);
  AssignPositions(dir, dir->dwExtent, joliet);
}

void CVfsVolume::AssignIndexPositions(const Geometry& g, std::uint32_t rootPos) {
  // Directory blocks of the index image, every directory, pre-order.
  std::uint32_t counter = rootPos;
  std::uint64_t directoryBlocks = 0;
  ForEachDirectory(m_root.get(), [&](CVfsDirNode* dir) {
    dir->dwIndexExtent = counter;
    std::uint32_t blocks = BlocksOf(ComputeDirSize(dir, g.joliet, true));
    directoryBlocks += blocks;
    counter += g.joliet ? 2 * blocks : blocks;
  });
  // Source record offsets, breadth first over every node.
  std::uint64_t dBlocks = g.joliet ? 2 * directoryBlocks : directoryBlocks;
  std::uint64_t offset = (rootPos + dBlocks) * kBlock;
  std::deque<CVfsNode*> queue{m_root.get()};
  while (!queue.empty()) {
    CVfsNode* node = queue.front();
    queue.pop_front();
    node->dwIndexRecOff = static_cast<std::uint32_t>(offset);
    offset += std::min<std::size_t>(node->strSource.size(), 255) + 6;
    if (node->IsDirectory()) {
      auto* dir = static_cast<CVfsDirNode*>(node);
      for (const auto& child : dir->Children()) queue.push_back(child.get());
    }
  }
}

std::uint32_t CVfsVolume::IndexImageBlocks() {
  bool joliet = CurrentNaming() == NS_JOLIET;
  Geometry g = ComputeGeometry(joliet, true);
  std::uint64_t dirBlocks = 0;
  std::uint64_t sourceBytes = 0;
  std::deque<CVfsNode*> queue{m_root.get()};
  while (!queue.empty()) {
    CVfsNode* node = queue.front();
    queue.pop_front();
    sourceBytes += std::min<std::size_t>(node->strSource.size(), 255) + 6;
    if (node->IsDirectory()) {
      auto* dir = static_cast<CVfsDirNode*>(node);
      dirBlocks += BlocksOf(ComputeDirSize(dir, joliet, true));
      for (const auto& child : dir->Children()) queue.push_back(child.get());
    }
  }
  std::uint64_t blocks = joliet ? 3 + 4 * g.R + 2 * dirBlocks : 2 + 2 * g.R + dirBlocks;
  return static_cast<std::uint32_t>(blocks + BlocksOf(sourceBytes));
}
