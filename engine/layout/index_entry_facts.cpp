// Facts of entries in the index file (see index_entry_facts.h). Full names: repeated records of a
// 2-byte little-endian path length, the path ("\" before each stored name), a 1-byte name
// length and the full name. Attributes: the same path, then mode, uid, gid, access and change
// time (4 bytes each, little-endian), a flags byte (bit 0: access time, bit 1: change time
// given) and the link target (2-byte length, bytes).
#include "layout/index_entry_facts.h"

#include <algorithm>
#include <string>
#include <utility>

#include "isofs/iso_records.h"
#include "isofs/vfs_text.h"
#include "isofs/vfs_volume.h"

namespace {

// The name the index image keeps for a node, as its reader reads it back.
std::string StoredName(const CVfsNode* node, bool joliet) {
  if (!joliet) return node->strIsoName;
  const std::string ucs = isofs::JolietIdentifier(node);
  return isofs::FromUcs2BigEndian(reinterpret_cast<const std::uint8_t*>(ucs.data()), ucs.size());
}

void Put16(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Every entry below the root with its path of stored names, parents first.
template <typename Visit>
void ForEachStored(const CVfsVolume& volume, bool joliet, Visit visit) {
  std::vector<std::pair<const CVfsDirNode*, std::string>> stack{
      {const_cast<CVfsVolume&>(volume).Root(), std::string()}};
  while (!stack.empty()) {
    auto [dir, path] = stack.back();
    stack.pop_back();
    for (const auto& child : dir->Children()) {
      const std::string childPath = path + "\\" + StoredName(child.get(), joliet);
      visit(child.get(), childPath);
      if (child->IsDirectory())
        stack.emplace_back(static_cast<const CVfsDirNode*>(child.get()), childPath);
    }
  }
}

// Reads the payload's fields in order; every read is checked against its end.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& p) : p_(p) {}
  bool More() const { return ok_ && at_ < p_.size(); }
  bool Ok() const { return ok_; }
  std::uint32_t Get(int bytes) {
    if (!ok_ || at_ + static_cast<std::size_t>(bytes) > p_.size()) {
      ok_ = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p_[at_ + i]) << (8 * i);
    at_ += static_cast<std::size_t>(bytes);
    return v;
  }
  std::string Text(std::size_t n) {
    if (!ok_ || at_ + n > p_.size()) {
      ok_ = false;
      return {};
    }
    std::string text(p_.begin() + static_cast<std::ptrdiff_t>(at_),
                     p_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return text;
  }

 private:
  const std::vector<std::uint8_t>& p_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// The entry a path of stored names leads to (nullptr when none).
CVfsNode* Stored(CVfsVolume& volume, const std::string& path, bool joliet) {
  CVfsDirNode* dir = nullptr;
  CVfsNode* entry = nullptr;
  std::string last;
  volume.ResolveEntry(path, dir, entry, last);
  if (dir == nullptr || entry == nullptr || entry == volume.Root() || entry->parent != dir)
    return nullptr;
  return StoredName(entry, joliet) == last ? entry : nullptr;
}

}  // namespace

std::vector<std::uint8_t> EncodeMediumAttributes(const CVfsVolume& volume, bool joliet) {
  std::vector<std::uint8_t> out;
  ForEachStored(volume, joliet, [&](const CVfsNode* node, const std::string& path) {
    if (node->bLocal || (!node->mediumPosix && node->strLink.empty()) || path.size() > 0xFFFF ||
        node->strLink.size() > 0xFFFF)
      return;
    const CVfsNode::PosixFacts facts =
        node->mediumPosix ? *node->mediumPosix : CVfsNode::PosixFacts{};
    Put16(out, path.size());
    out.insert(out.end(), path.begin(), path.end());
    Put32(out, facts.mode);
    Put32(out, facts.uid);
    Put32(out, facts.gid);
    Put32(out, static_cast<std::uint32_t>(facts.accessed.value_or(0)));
    Put32(out, static_cast<std::uint32_t>(facts.changed.value_or(0)));
    out.push_back(static_cast<std::uint8_t>((facts.accessed ? 1 : 0) | (facts.changed ? 2 : 0) |
                                            (node->mediumPosix ? 4 : 0)));
    Put16(out, node->strLink.size());
    out.insert(out.end(), node->strLink.begin(), node->strLink.end());
  });
  return out;
}

void ApplyMediumAttributes(CVfsVolume& volume, const std::vector<std::uint8_t>& payload,
                           bool joliet) {
  Reader in(payload);
  while (in.More()) {
    const std::string path = in.Text(in.Get(2));
    CVfsNode::PosixFacts facts;
    facts.mode = in.Get(4);
    facts.uid = in.Get(4);
    facts.gid = in.Get(4);
    const auto accessed = static_cast<std::int32_t>(in.Get(4));
    const auto changed = static_cast<std::int32_t>(in.Get(4));
    const std::uint32_t flags = in.Get(1);
    const std::string link = in.Text(in.Get(2));
    if (!in.Ok()) return;
    if (flags & 1) facts.accessed = accessed;
    if (flags & 2) facts.changed = changed;
    CVfsNode* node = Stored(volume, path, joliet);
    // Only entries of an earlier session carry them (a local one has its source).
    if (node == nullptr || node->bLocal) continue;
    if (flags & 4) node->mediumPosix = std::make_unique<CVfsNode::PosixFacts>(facts);
    if (!node->IsDirectory()) node->strLink = link;
  }
}

std::vector<std::uint8_t> EncodeFullNames(const CVfsVolume& volume, bool joliet) {
  std::vector<std::uint8_t> out;
  ForEachStored(volume, joliet, [&](const CVfsNode* node, const std::string& path) {
    if (node->strName == StoredName(node, joliet) || node->strName.size() > 255 ||
        path.size() > 0xFFFF)
      return;
    Put16(out, path.size());
    out.insert(out.end(), path.begin(), path.end());
    out.push_back(static_cast<std::uint8_t>(node->strName.size()));
    out.insert(out.end(), node->strName.begin(), node->strName.end());
  });
  return out;
}

void ApplyFullNames(CVfsVolume& volume, const std::vector<std::uint8_t>& payload, bool joliet) {
  std::vector<std::pair<std::string, std::string>> names;  // stored path, full name
  Reader in(payload);
  while (in.More()) {
    std::string path = in.Text(in.Get(2));
    std::string name = in.Text(in.Get(1));
    if (!in.Ok()) break;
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
    CVfsNode* entry = Stored(volume, path, joliet);
    if (entry == nullptr) continue;
    CVfsDirNode* dir = entry->parent;
    if (CVfsNode* clash = dir->Find(name); clash != nullptr && clash != entry) continue;
    const std::string stored = StoredName(entry, joliet);
    dir->SetChildName(entry, name);
    // The Joliet name stays the one the file keeps (unique among its siblings).
    if (joliet && stored != name) entry->strJolietName = stored;
  }
}
