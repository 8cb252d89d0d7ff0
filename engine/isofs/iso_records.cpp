// Identifiers, record order and record lengths of the image builder.
#include "isofs/iso_records.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "isofs/relocation.h"
#include "isofs/rock_ridge.h"
#include "isofs/vfs_text.h"

namespace isofs {
namespace {

// Compares two fields as if the shorter were padded with spaces.
int ComparePadded(std::string_view a, std::string_view b) {
  // Running to the longer length makes "AB" equal to "AB " and puts "AB" before "AB1", since the
  // space (0x20) is below '1' (0x31). The unsigned casts sort bytes from 0x80 up after ASCII.
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Views into the string given to Split, valid only while that string lives unchanged.
struct IdentifierParts {
  std::string_view name, extension, version;
};

// The version is cut off first, so a dot is looked for only before the semicolon. "README.TXT;1"
// gives "README", "TXT" and "1"; "A.B.C" splits at its first dot into "A" and "B.C". A missing
// part stays empty.
IdentifierParts Split(std::string_view id) {
  IdentifierParts parts;
  const std::size_t semicolon = id.find(';');
  if (semicolon != std::string_view::npos) {
    parts.version = id.substr(semicolon + 1);
    id = id.substr(0, semicolon);
  }
  const std::size_t dot = id.find('.');
  parts.name = id.substr(0, dot);
  if (dot != std::string_view::npos) parts.extension = id.substr(dot + 1);
  return parts;
}

int CompareParts(const IdentifierParts& x, const IdentifierParts& y) {
  if (int c = ComparePadded(x.name, y.name)) return c;
  if (int c = ComparePadded(x.extension, y.extension)) return c;
  return -ComparePadded(x.version, y.version);
}

}  // namespace

int ComparePrimaryIdentifiers(std::string_view a, std::string_view b) {
  return CompareParts(Split(a), Split(b));
}

// Bytewise comparison gives code unit order only because the high byte comes first: U+00FF (00 FF)
// sorts before U+0100 (01 00).
int CompareJolietIdentifiers(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string JolietIdentifier(const CVfsNode* node) {
  return ToUcs2BigEndian(node->JolietName(), kJolietIdChars);
}

std::string PrimaryIdentifier(const CVfsNode* node, bool joliet, bool index) {
  std::size_t room = 217;  // 33 + 217 + 4 bytes: the longest record a length byte holds
  if (index && joliet) {
    // The primary record must fit the length RecordLength takes from the Joliet name. With 3
    // characters that is 38 + 6 = 44 bytes; less 33 fixed bytes and 4 for the source offset, 7
    // remain, which is 2 * 3 + 1.
    std::size_t chars = std::min(CharCount(node->JolietName()), kJolietIdChars);
    room = std::min(room, 2 * chars + 1);
  }
  const Relocation* relocation = index ? nullptr : ActiveRelocation();
  const std::string& iso = relocation && relocation->IsMoved(node)
                               ? relocation->MovedIdentifier(node)
                               : node->strIsoName;
  std::string id = iso.substr(0, std::min(iso.size(), room));
  if (!index && !node->IsDirectory()) {
    // Three bytes are kept for "." and ";1". A 215-character name without a dot is cut to 214 and
    // ends at 217 again. The cut comes before the search for a dot, so a name that loses its dot
    // here gets a new one.
    if (id.size() > room - 3) id.resize(room - 3);
    if (id.find('.') == std::string::npos) id += '.';
    id += ";1";
  }
  return id;
}

std::string RecordIdentifier(const CVfsNode* node, bool jolietVolume, RecordCopy copy) {
  return copy.joliet ? JolietIdentifier(node) : PrimaryIdentifier(node, jolietVolume, copy.index);
}

std::uint32_t RecordLength(const CVfsNode* node, bool jolietVolume, RecordCopy copy,
                           RecordKind kind) {
  if (jolietVolume && (copy.joliet || copy.index)) {
    std::size_t chars = std::min(CharCount(node->JolietName()), kJolietIdChars);
    // 33 fixed bytes, two per character, one pad byte because the identifier's length is even, and
    // four bytes at the end for the source offset or the padding entry.
    return static_cast<std::uint32_t>(38 + 2 * chars);
  }
  std::size_t n = PrimaryIdentifier(node, jolietVolume, copy.index).size();
  // The pad byte follows an identifier of even length and keeps the record even: "A.;1" has 4
  // bytes, so 33 + 4 + 1 = 38. WriteDirectory works out the same base for Rock Ridge records;
  // change both together.
  const auto base = static_cast<std::uint32_t>(33 + n + ((n & 1) == 0 ? 1 : 0));
  if (!copy.index && RockRidgeOn()) return RockRidgeRecordLength(node, kind, base);
  return base + 4;
}

namespace {
std::vector<const CVfsNode*> ComputeRecordOrder(const CVfsDirNode* dir, bool jolietVolume,
                                                RecordCopy copy);
}  // namespace

std::vector<const CVfsNode*> RecordOrder(const CVfsDirNode* dir, bool jolietVolume,
                                         RecordCopy copy) {
  // Laying out a tree asks for every directory's orders several times over; they change only
  // with the directory's children, which forget them then. A relocation of this write renames
  // and adds records (its folder lives only as long as the write), so its orders are not kept.
  if (!copy.index && ActiveRelocation() != nullptr)
    return ComputeRecordOrder(dir, jolietVolume, copy);
  // One bit for each setting that can change the order, giving slots 0 to 15. The Joliet copy on a
  // Joliet volume with Rock Ridge on uses 1 + 4 + 8 = 13. Rock Ridge counts because it drops links
  // from that copy.
  const std::size_t slot = (copy.joliet ? 1 : 0) | (copy.index ? 2 : 0) | (jolietVolume ? 4 : 0) |
                           (RockRidgeOn() ? 8 : 0);
  auto& cached = dir->RecordOrderSlot(slot);
  if (!cached) cached = ComputeRecordOrder(dir, jolietVolume, copy);
  return *cached;
}

namespace {
std::vector<const CVfsNode*> ComputeRecordOrder(const CVfsDirNode* dir, bool jolietVolume,
                                                RecordCopy copy) {
  const std::vector<CVfsNode*>& byName = dir->SortedChildren();
  std::vector<const CVfsNode*> order(byName.begin(), byName.end());
  if (copy.index) return order;
  if (const Relocation* relocation = ActiveRelocation(); relocation && !copy.joliet) {
    // The relocation folder lists the moved folders, and its parent gains a record for it. This
    // comes before the keys are built, so the added record is sorted among the others.
    if (dir == relocation->Folder())
      order.assign(relocation->Moved().begin(), relocation->Moved().end());
    else if (dir == relocation->Folder()->parent)
      order.push_back(relocation->Folder());
  }
  // The Joliet hierarchy cannot tell a link from a file: links are left out of it.
  if (copy.joliet && RockRidgeOn())
    std::erase_if(order, [](const CVfsNode* node) { return !node->strLink.empty(); });
  // The parts below are views into these strings, so all keys must be in place before the first
  // Split. Growing the vector afterwards could move the strings and leave the views dangling.
  std::vector<std::string> keys;
  keys.reserve(order.size());
  for (const CVfsNode* node : order) keys.push_back(RecordIdentifier(node, jolietVolume, copy));
  // Each identifier is split once, not at every comparison; names in order already (the
  // common case) cost one pass.
  std::vector<IdentifierParts> parts;
  if (!copy.joliet) {
    parts.reserve(keys.size());
    for (const std::string& key : keys) parts.push_back(Split(key));
  }
  const auto before = [&](std::size_t a, std::size_t b) {
    return copy.joliet ? CompareJolietIdentifiers(keys[a], keys[b]) < 0
                       : CompareParts(parts[a], parts[b]) < 0;
  };
  // Indices are sorted instead of nodes, so keys, parts and order stay aligned. If the identifiers
  // at 0, 1, 2 are B, A, C, the result is 1, 0, 2.
  std::vector<std::size_t> at(order.size());
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
  if (std::is_sorted(at.begin(), at.end(), before)) return order;
  // Stable, so records with equal identifiers keep the name order of SortedChildren.
  std::stable_sort(at.begin(), at.end(), before);
  std::vector<const CVfsNode*> sorted;
  sorted.reserve(order.size());
  for (std::size_t i : at) sorted.push_back(order[i]);
  return sorted;
}
}  // namespace

std::uint32_t RecordedSize(const CVfsNode* node, bool jolietCopy) {
  // Files leave here too, which makes the cast below valid.
  if (!node->IsDirectory() || node->bLocal || node->bModified) return node->dwSize;
  const auto* dir = static_cast<const CVfsDirNode*>(node);
  const std::uint32_t medium = jolietCopy ? dir->dwMediumJolietSize : dir->dwMediumSize;
  // A medium length of 0 counts as not known and falls back to dwSize; a known 4096 is stated even
  // when dwSize is 2048.
  return medium != 0 ? medium : dir->dwSize;
}

void PutRecordTime(std::uint8_t* p, std::int32_t seconds) {
  std::time_t t = seconds;
  std::tm tm{};
  // Both tm_year and the record's year byte count from 1900, so 2024 is stored as 124 and one byte
  // reaches 2155.
  if (gmtime_r(&t, &tm) == nullptr || tm.tm_year < 0 || tm.tm_year > 255) {
    std::memset(p, 0, 7);
    return;
  }
  p[0] = static_cast<std::uint8_t>(tm.tm_year);
  // tm_mon counts from 0, the record's month from 1.
  p[1] = static_cast<std::uint8_t>(tm.tm_mon + 1);
  p[2] = static_cast<std::uint8_t>(tm.tm_mday);
  p[3] = static_cast<std::uint8_t>(tm.tm_hour);
  p[4] = static_cast<std::uint8_t>(tm.tm_min);
  p[5] = static_cast<std::uint8_t>(tm.tm_sec);
  p[6] = 0;
}

}  // namespace isofs
