// System use entries of the primary hierarchy. Every record carries PX (the 44-byte form with a
// serial number) and TF (modification, access and attribute change times); named records NM
// with the full name, links SL with their target; the root's "." record opens with SP and
// names the extension in ER.
// Entries that do not fit a record's 255 bytes go to the directory's continuation area through
// CE, packed so that no area crosses a block.
#include "isofs/rock_ridge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "dwlayout/layout.h"
#include "isofs/iso_records.h"
#include "isofs/iso_sink.h"
#include "isofs/relocation.h"

namespace isofs {
namespace {

// An even limit means that EvenLength cannot push a record that fits past 255, the most its
// one-byte length field can state.
constexpr std::uint32_t kLongestRecord = 254;  // what a length byte holds, even
constexpr std::uint32_t kSpLength = 7;
constexpr std::uint32_t kPxLength = 44;
constexpr std::uint32_t kTfLength = 5 + 3 * 7;
constexpr std::uint32_t kCeLength = 28;
constexpr std::uint32_t kNmHeader = 5;
constexpr std::uint32_t kLinkLength = 12;  // CL and PL
constexpr std::uint32_t kReLength = 4;
// With the five header bytes a full piece makes an entry of 255 bytes, the largest its own length
// byte can state.
constexpr std::uint32_t kNmPiece = 250;  // name bytes per NM entry

// The identifier Linux, libisofs and pycdlib readers accept for the 44-byte PX form.
constexpr std::string_view kErId = "IEEE_P1282";
constexpr std::string_view kErDescriptor =
    "THE IEEE P1282 PROTOCOL PROVIDES SUPPORT FOR POSIX FILE SYSTEM SEMANTICS";
constexpr std::string_view kErSource =
    "PLEASE CONTACT THE IEEE STANDARDS DEPARTMENT, PISCATAWAY, NJ, USA FOR THE P1282 DOCUMENT";
// Adds up to 8 + 10 + 72 + 88 = 178 bytes.
constexpr std::uint32_t kErLength =
    static_cast<std::uint32_t>(8 + kErId.size() + kErDescriptor.size() + kErSource.size());

constexpr std::uint32_t kSlHeader = 5;
constexpr std::size_t kSlComponents = 250;   // component bytes per SL entry
// A full piece and its two-byte component header make 250 bytes, so a single component record
// always fits one SL entry.
constexpr std::size_t kComponentText = 248;  // text bytes per component record

enum class EntryType : std::uint8_t { SP, PX, TF, NM, SL, ER, CL, PL, RE };

// A planned entry: its length is fixed here, header included, so that layout can measure records
// and Fill can later write the same entries byte for byte.
struct Entry {
  EntryType type;
  std::uint32_t length;
  std::uint32_t nameOffset = 0;  // NM: the piece of the name it holds
  bool more = false;             // NM, SL: another entry continues this one
  std::string components{};      // SL: its component records
};

// The component records of a link target: root, current and parent folder by their flags,
// long names split into continued records.
std::vector<std::string> ComponentRecords(const std::string& target) {
  std::vector<std::string> records;
  auto flagged = [](std::uint8_t flags) { return std::string{char(flags), '\0'}; };
  std::size_t at = 0;
  if (!target.empty() && target[0] == '/') {
    records.push_back(flagged(0x08));
    at = 1;
  }
  // Moving at past each slash ends the loop even when the target is empty or ends in a slash.
  // Empty parts from doubled slashes are dropped, so "/usr//../lib" gives root, usr, parent, lib.
  while (at <= target.size()) {
    std::size_t end = target.find('/', at);
    if (end == std::string::npos) end = target.size();
    const std::string part = target.substr(at, end - at);
    at = end + 1;
    if (part.empty()) continue;
    if (part == ".") {
      records.push_back(flagged(0x02));
    } else if (part == "..") {
      records.push_back(flagged(0x04));
    } else {
      // A part of 300 bytes becomes a record of 248 bytes flagged as continued and one of 52 bytes
      // without the flag.
      for (std::size_t from = 0; from < part.size(); from += kComponentText) {
        const std::string piece = part.substr(from, kComponentText);
        const bool more = from + piece.size() < part.size();
        records.push_back(std::string{char(more ? 0x01 : 0x00), char(piece.size())} + piece);
      }
    }
  }
  return records;
}

void AddLinkEntries(std::vector<Entry>& entries, const std::string& target) {
  std::string pending;
  auto flush = [&](bool more) {
    entries.push_back(
        {EntryType::SL, static_cast<std::uint32_t>(kSlHeader + pending.size()), 0, more, pending});
    pending.clear();
  };
  for (const std::string& record : ComponentRecords(target)) {
    // Component records are kept whole: one that would overflow the entry closes it with the
    // continue flag and opens the next.
    if (pending.size() + record.size() > kSlComponents) flush(true);
    pending += record;
  }
  // The last entry is written without the flag, which ends the chain for the reader.
  flush(false);
}

// The relocation folder has the root as its parent, so it does not count as a root itself.
bool IsRoot(const CVfsNode* node) { return node->parent == nullptr || node->parent == node; }

// Decides which entries a record carries and in what order. Layout and Fill both build their list
// here, which keeps measured and written lengths equal. The order matters too: SplitEntries keeps
// leading entries in the record, and SP has to open the root's "." record.
std::vector<Entry> EntriesOf(const CVfsNode* node, RecordKind kind) {
  std::vector<Entry> entries;
  const bool rootSelf = kind == RecordKind::Self && IsRoot(node);
  if (rootSelf) entries.push_back({EntryType::SP, kSpLength});
  entries.push_back({EntryType::PX, kPxLength});
  entries.push_back({EntryType::TF, kTfLength});
  const bool named =
      kind == RecordKind::Entry || kind == RecordKind::Placeholder || kind == RecordKind::Moved;
  if (named) {
    const std::uint32_t n = static_cast<std::uint32_t>(node->strName.size());
    // A name of 300 bytes gives entries of 255 and 55 bytes, the first flagged as continued. The
    // test for at == 0 lets an empty name still get one NM entry, which QuickTotal counts as well.
    for (std::uint32_t at = 0; at < n || at == 0; at += kNmPiece) {
      const std::uint32_t piece = std::min(kNmPiece, n - at);
      entries.push_back({EntryType::NM, kNmHeader + piece, at, at + piece < n});
      if (n == 0) break;
    }
  }
  if (named && !node->strLink.empty()) AddLinkEntries(entries, node->strLink);
  if (kind == RecordKind::Placeholder) entries.push_back({EntryType::CL, kLinkLength});
  if (kind == RecordKind::Moved) entries.push_back({EntryType::RE, kReLength});
  if (kind == RecordKind::MovedParent) entries.push_back({EntryType::PL, kLinkLength});
  if (rootSelf) entries.push_back({EntryType::ER, kErLength});
  return entries;
}

// Bytes of a record's entries without building them; none for the records that carry more
// than PX, TF and NM.
std::optional<std::uint32_t> QuickTotal(const CVfsNode* node, RecordKind kind) {
  // These sums must stay in step with EntriesOf, because layout relies on them in its place. A
  // plain file with a 20-byte name needs 44 + 26 + 5 + 20 = 95 bytes.
  if (kind == RecordKind::Self && IsRoot(node)) return std::nullopt;
  if (kind == RecordKind::Self || kind == RecordKind::Parent) return kPxLength + kTfLength;
  if (kind != RecordKind::Entry) return std::nullopt;
  if (!node->strLink.empty()) return std::nullopt;
  const auto n = static_cast<std::uint32_t>(node->strName.size());
  const std::uint32_t pieces = n == 0 ? 1 : (n + kNmPiece - 1) / kNmPiece;
  return kPxLength + kTfLength + pieces * kNmHeader + n;
}

// How many leading entries stay in the record; the rest go to the continuation area.
struct Split {
  std::size_t inlineCount = 0;
  std::uint32_t inlineBytes = 0;  // CE included
  std::uint32_t continuation = 0;
};

// Entries move whole and in order. The root's "." record has base 34 and so room for 220 bytes,
// but needs 7 + 44 + 26 + 178 = 255. SP, PX and TF stay with a CE, 105 bytes in all, and the 178
// bytes of ER go to the area.
Split SplitEntries(const std::vector<Entry>& entries, std::uint32_t base) {
  // The test keeps the unsigned subtraction from wrapping when the base alone exceeds the limit.
  const std::uint32_t room = kLongestRecord > base ? kLongestRecord - base : 0;
  Split split;
  std::uint32_t total = 0;
  for (const Entry& e : entries) total += e.length;
  // Space for CE is reserved only when something has to move out, so a record that fits exactly
  // stays in one piece.
  if (total <= room) {
    split.inlineCount = entries.size();
    split.inlineBytes = total;
    return split;
  }
  while (split.inlineCount < entries.size() &&
         split.inlineBytes + entries[split.inlineCount].length + kCeLength <= room)
    split.inlineBytes += entries[split.inlineCount++].length;
  split.inlineBytes += kCeLength;
  // CE itself is no part of the moved bytes, so it is taken out of the inline sum first.
  split.continuation = total - (split.inlineBytes - kCeLength);
  return split;
}

std::uint32_t EvenLength(std::uint32_t n) { return n + (n & 1); }

// The base of a primary record on the medium: 33 bytes, the identifier and its padding.
std::uint32_t PrimaryBase(const CVfsNode* node, bool jolietVolume) {
  const std::size_t n = PrimaryIdentifier(node, jolietVolume, false).size();
  // The padding byte follows an even identifier length and makes the base even: 12 characters give
  // 33 + 12 + 1 = 46, and 11 give 44.
  return static_cast<std::uint32_t>(33 + n + ((n & 1) == 0 ? 1 : 0));
}

// Places an area of length bytes in a continuation area of used bytes; returns its offset.
std::uint32_t PlaceInArea(std::uint32_t used, std::uint32_t length) {
  const std::uint32_t inBlock = used % kBlock;
  // An area that would straddle a block boundary starts at the next block instead. With 60 bytes
  // left in the block, an area of 178 bytes leaves those 60 unused. This keeps an area in one
  // block as long as it is no longer than a block.
  if (inBlock != 0 && inBlock + length > kBlock) return used + (kBlock - inBlock);
  return used;
}

// Writes the value little-endian and then big-endian: 0x12345678 becomes 78 56 34 12 12 34 56 78.
void PutBoth32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    p[7 - i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

// Sets the four bytes common to all entries: signature, length and version 1. The length is stored
// in one byte, so it must not exceed 255.
void PutHeader(std::uint8_t* p, const char* signature, std::uint32_t length) {
  p[0] = static_cast<std::uint8_t>(signature[0]);
  p[1] = static_cast<std::uint8_t>(signature[1]);
  p[2] = static_cast<std::uint8_t>(length);
  p[3] = 1;
}

}  // namespace

// Reads the link itself, never what it points to. The result is empty when the path cannot be
// examined, is no symbolic link, or its target cannot be read in full.
std::optional<LinkFacts> ReadLink(const std::string& path, dwengine::SourceFolder* folder) {
  struct stat st {};
  const dwengine::SourceFolder::Place at =
      folder != nullptr ? folder->Locate(path)
                        : dwengine::SourceFolder::Place{AT_FDCWD, path.c_str()};
  if (::fstatat(at.folder, at.name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
    return std::nullopt;
  // One byte more than the reported size lets a target that grew since the stat call be noticed: a
  // filled buffer may be cut short and is rejected below. A reported size of 0 falls back to 255
  // bytes.
  std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
  const ssize_t n = ::readlinkat(at.folder, at.name, target.data(), target.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(n));
  return LinkFacts{target, static_cast<std::int32_t>(st.st_mtime)};
}

RockRidge RockRidgeNow() {
  const int value = zezGetRockRidge();
  return value == 1 ? RockRidge::Rationalised : value == 2 ? RockRidge::Real : RockRidge::Off;
}

// Takes the short way when the entries fit the record and otherwise measures the real split. The
// result has to equal what Fill returns for the same node, kind and base. With base 46 and a
// 10-byte name, 46 + 44 + 26 + 15 = 131 is rounded to 132.
std::uint32_t RockRidgeRecordLength(const CVfsNode* node, RecordKind kind, std::uint32_t base) {
  if (std::optional<std::uint32_t> total = QuickTotal(node, kind);
      total && base + *total <= kLongestRecord)
    return EvenLength(base + *total);
  return EvenLength(base + SplitEntries(EntriesOf(node, kind), base).inlineBytes);
}

// Sizes the continuation area during layout by repeating the splits and placements that Fill makes
// later.
std::uint32_t ContinuationBlocks(const CVfsDirNode* dir, bool jolietVolume) {
  // Most folders need no area: seen without putting the records in order.
  const Relocation* relocation = ActiveRelocation();
  // The root always needs the area for ER. Folders touched by the relocation carry extra entries
  // that QuickTotal does not count, so they go through the full calculation.
  bool needed = IsRoot(dir) || (relocation && relocation->Touches(dir));
  for (std::size_t i = 0; i < dir->ChildCount() && !needed; ++i) {
    const CVfsNode* child = dir->Child(i);
    const std::optional<std::uint32_t> total = QuickTotal(child, RecordKind::Entry);
    // The record's base is at most 33 bytes, the ISO name, ".;1" and a padding byte.
    needed = !total || 37 + child->strIsoName.size() + *total > kLongestRecord;
  }
  if (!needed) return 0;
  std::uint32_t used = 0;
  // Padding between areas depends on their sequence. Fill has to receive the records in the same
  // order, with "." and ".." first, for its area to match the size found here.
  auto add = [&used](const std::vector<Entry>& entries, std::uint32_t base) {
    const Split split = SplitEntries(entries, base);
    if (split.continuation == 0) return;
    used = PlaceInArea(used, split.continuation) + split.continuation;
  };
  // The "." and ".." identifiers take one byte, which makes the base 33 + 1 = 34.
  add(EntriesOf(dir, RecordKind::Self), 34);
  const RecordKind parentKind = ParentKind(dir);
  add(EntriesOf(parentKind == RecordKind::MovedParent ? dir->parent : PrimaryParent(dir),
                parentKind),
      34);
  for (const CVfsNode* child : RecordOrder(dir, jolietVolume, {false, false}))
    add(EntriesOf(child, EntryKind(dir, child)), PrimaryBase(child, jolietVolume));
  return BlocksOf(used);
}

RockRidgeWriter::RockRidgeWriter(RockRidge mode, std::optional<std::int32_t> latest)
    : m_mode(mode), m_latest(latest) {}

// Has to come before the first Fill of a directory. The extent is the first block of its
// continuation area, and the CE entries are computed from it.
void RockRidgeWriter::BeginDirectory(std::uint32_t extent) {
  m_extent = extent;
  m_area.clear();
}

std::uint32_t RockRidgeWriter::Serial(const CVfsNode* node) {
  // A node gets its number on first use and keeps it, so its own ".", its entry in the parent and
  // the ".." of its subfolders all state the same serial.
  auto [it, added] = m_serials.try_emplace(node, m_nextSerial);
  if (added) ++m_nextSerial;
  return it->second;
}

std::int32_t RockRidgeWriter::Clamp(std::int64_t t) const {
  // Without a latest time nothing is capped; otherwise a later time is replaced by the limit
  // before it is narrowed to 32 bits.
  if (m_latest && t > *m_latest) return *m_latest;
  return static_cast<std::int32_t>(t);
}

RockRidgeWriter::Attributes RockRidgeWriter::AttributesOf(const CVfsNode* node) {
  Attributes a;
  a.serial = Serial(node);
  a.modified = a.accessed = a.changed = Clamp(node->tmTime);
  const bool folder = node->IsDirectory();
  if (folder) {
    const auto* dir = static_cast<const CVfsDirNode*>(node);
    // A folder counts its name, its own "." and the ".." of each direct subfolder: three
    // subfolders give 5. The count follows the user's tree, even where a subfolder is moved.
    a.links = 2;
    for (const auto& child : dir->Children())
      if (child->IsDirectory()) ++a.links;
  }
  if (const CVfsNode::PosixFacts* old = node->mediumPosix.get()) {
    // An entry of an earlier session keeps what that session recorded.
    a.mode = old->mode;
    // Recorded modes may lack the file type; it is added only then, so a recorded type is kept.
    if ((a.mode & S_IFMT) == 0) a.mode |= folder ? S_IFDIR : S_IFREG;
    a.uid = old->uid;
    a.gid = old->gid;
    a.accessed = Clamp(old->accessed.value_or(node->tmTime));
    a.changed = Clamp(old->changed.value_or(node->tmTime));
    return a;
  }
  struct stat st {};
  const bool link = !node->strLink.empty();
  // Remains false for a node without a source and for a source that cannot be examined; st is read
  // only when this is true.
  const bool known =
      !node->strSource.empty() && (link ? m_sourceFolder.LinkStat(node->strSource, &st)
                                        : m_sourceFolder.Stat(node->strSource, &st));
  if (m_mode == RockRidge::Real && known) {
    a.mode = static_cast<std::uint32_t>(st.st_mode) & 07777;
    a.uid = st.st_uid;
    a.gid = st.st_gid;
    a.accessed = Clamp(st.st_atime);
    a.changed = Clamp(st.st_ctime);
  } else if (m_mode == RockRidge::Real) {
    a.mode = folder ? 0755 : 0644;
  } else {
    // Rationalised mode drops owners and write permission and extends any execute bit to everyone:
    // a file with 0750 becomes 0555, one with 0640 becomes 0444.
    const bool executable = known && (st.st_mode & 0111) != 0;
    a.mode = folder || executable ? 0555 : 0444;
  }
  a.mode |= folder ? S_IFDIR : S_IFREG;
  // A plain assignment, because the regular file type set just above must not remain in a link's
  // mode.
  if (link) a.mode = S_IFLNK | 0777;
  return a;
}

// Writes the entries behind the base bytes and sets the record's length byte; the other base bytes
// are left as they are. What does not fit is added to m_area, which WriteContinuation puts out
// once the directory's records are done.
std::uint32_t RockRidgeWriter::Fill(std::uint8_t* rec, std::uint32_t base, const CVfsNode* node,
                                    RecordKind kind) {
  const std::vector<Entry> entries = EntriesOf(node, kind);
  const Split split = SplitEntries(entries, base);
  const Attributes a = AttributesOf(node);

  std::uint32_t continuationOffset = 0;
  if (split.continuation != 0) {
    continuationOffset = PlaceInArea(static_cast<std::uint32_t>(m_area.size()), split.continuation);
    m_area.resize(continuationOffset + split.continuation, 0);
  }
  std::uint8_t* out = rec + base;
  // Taken only after the resize, which may move the buffer.
  std::uint8_t* area = m_area.data() + continuationOffset;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Reached only when entries were split, since otherwise inlineCount equals the number of
    // entries. CE closes the part in the record, and the remaining entries continue in the area
    // without a break.
    if (i == split.inlineCount) {
      PutHeader(out, "CE", kCeLength);
      // CE states the block, the offset inside it and the length. These fill all 28 bytes together
      // with the header, so no clearing is needed first.
      PutBoth32(out + 4, m_extent + continuationOffset / kBlock);
      PutBoth32(out + 12, continuationOffset % kBlock);
      PutBoth32(out + 20, split.continuation);
      out = area;
    }
    const Entry& e = entries[i];
    std::memset(out, 0, e.length);
    switch (e.type) {
      case EntryType::SP:
        PutHeader(out, "SP", e.length);
        out[4] = 0xBE;
        out[5] = 0xEF;
        out[6] = 0;
        break;
      case EntryType::PX:
        PutHeader(out, "PX", e.length);
        PutBoth32(out + 4, a.mode);
        PutBoth32(out + 12, a.links);
        PutBoth32(out + 20, a.uid);
        PutBoth32(out + 28, a.gid);
        PutBoth32(out + 36, a.serial);
        break;
      case EntryType::TF:
        PutHeader(out, "TF", e.length);
        out[4] = 0x0E;  // modify, access, attributes; seven-byte form
        PutRecordTime(out + 5, a.modified);
        PutRecordTime(out + 12, a.accessed);
        PutRecordTime(out + 19, a.changed);
        break;
      case EntryType::NM:
        PutHeader(out, "NM", e.length);
        out[4] = e.more ? 0x01 : 0x00;
        std::memcpy(out + 5, node->strName.data() + e.nameOffset, e.length - kNmHeader);
        break;
      case EntryType::SL:
        PutHeader(out, "SL", e.length);
        out[4] = e.more ? 0x01 : 0x00;
        std::memcpy(out + 5, e.components.data(), e.components.size());
        break;
      case EntryType::CL:
        PutHeader(out, "CL", e.length);
        // The placeholder's node is the moved folder itself, so its extent must be assigned before
        // the records are written.
        PutBoth32(out + 4, node->dwExtent);
        break;
      case EntryType::PL:
        PutHeader(out, "PL", e.length);
        // For this kind the node is the original parent, not the folder whose ".." is being
        // written.
        PutBoth32(out + 4, node->dwExtent);
        break;
      case EntryType::RE:
        PutHeader(out, "RE", e.length);
        break;
      case EntryType::ER:
        PutHeader(out, "ER", e.length);
        out[4] = static_cast<std::uint8_t>(kErId.size());
        out[5] = static_cast<std::uint8_t>(kErDescriptor.size());
        out[6] = static_cast<std::uint8_t>(kErSource.size());
        out[7] = 1;
        std::memcpy(out + 8, kErId.data(), kErId.size());
        std::memcpy(out + 8 + kErId.size(), kErDescriptor.data(), kErDescriptor.size());
        std::memcpy(out + 8 + kErId.size() + kErDescriptor.size(), kErSource.data(),
                    kErSource.size());
        break;
    }
    out += e.length;
  }
  // Computed from the split and not from out, which may point into the area by now.
  const std::uint32_t length = EvenLength(base + split.inlineBytes);
  if (length > base + split.inlineBytes) rec[length - 1] = 0;
  rec[0] = static_cast<std::uint8_t>(length);
  return length;
}

// Writes the area collected since BeginDirectory, block by block. It must run before the next
// BeginDirectory, which discards the bytes. An empty area leaves the sink untouched, and the first
// failing write ends the call with its code.
int RockRidgeWriter::WriteContinuation(CIsoSink& sink) {
  if (m_area.empty()) return 0;
  for (std::size_t at = 0; at < m_area.size(); at += kBlock) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(kBlock, m_area.size() - at));
    if (int rc = sink.Append(m_area.data() + at, n, true)) return rc;
  }
  m_area.clear();
  return sink.CloseBlock();
}

}  // namespace isofs
