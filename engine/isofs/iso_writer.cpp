// The bytes of the image: volume descriptors, path tables, directory records and file data,
// written in one pass to the output stream, as the full image or as the index image.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <deque>
#include <vector>

#include "common/source_files.h"
#include "isofs/el_torito.h"
#include "isofs/image_date.h"
#include "isofs/iso_records.h"
#include "isofs/iso_sink.h"
#include "isofs/relocation.h"
#include "isofs/rock_ridge.h"
#include "isofs/vfs_text.h"
#include "isofs/vfs_volume.h"

using isofs::BlocksOf;
using isofs::kBlock;
using isofs::PutRecordTime;

namespace {

void Put32LE(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
void Put32BE(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
void Put16LE(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put16BE(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void PutBoth32(std::uint8_t* p, std::uint32_t v) {
  Put32LE(p, v);
  Put32BE(p + 4, v);
}

// One directory record. In the index image the last four bytes of a named record hold the
// offset of its source record. On the medium that offset means nothing, and readers that check
// the system use area take any bytes there for system use entries: the recorded image fills
// the area with one padding entry ("PD") instead, which every such reader skips.
enum class Tail { None, SourceOffset, Padding };

std::uint32_t BuildRecord(std::uint8_t* rec, std::uint32_t length, std::uint32_t extent,
                          std::uint32_t size, std::int32_t time, std::uint8_t flags,
                          const std::string& id, Tail tail, std::uint32_t sourceOffset) {
  std::memset(rec, 0, length);
  rec[0] = static_cast<std::uint8_t>(length);
  PutBoth32(rec + 2, extent);
  PutBoth32(rec + 10, size);
  PutRecordTime(rec + 18, time);
  rec[25] = flags;
  Put16LE(rec + 28, 1);
  Put16BE(rec + 30, 1);
  rec[32] = static_cast<std::uint8_t>(id.size());
  std::memcpy(rec + 33, id.data(), id.size());
  if (tail == Tail::SourceOffset) {
    Put32LE(rec + length - 4, sourceOffset);
  } else if (tail == Tail::Padding) {
    std::uint32_t systemUse =
        33 + static_cast<std::uint32_t>(id.size()) + ((id.size() & 1) ? 0 : 1);
    if (length >= systemUse + 4) {
      rec[systemUse] = 'P';
      rec[systemUse + 1] = 'D';
      rec[systemUse + 2] = static_cast<std::uint8_t>(length - systemUse);
      rec[systemUse + 3] = 1;
    }
  }
  return length;
}

// A descriptor date of sixteen digits (UTC) and offset 0.
void PutDescriptorDate(char* field, std::int32_t seconds) {
  std::time_t t = seconds;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d00", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::memcpy(field, text, 16);
  field[16] = 0;
}

std::uint32_t DirExtent(const CVfsNode* node, bool jolietCopy) {
  return (jolietCopy && node->IsDirectory()) ? node->dwJolietExtent : node->dwExtent;
}

}  // namespace

namespace {

// Breadth first from the root, children of each directory in the order of the table's
// identifiers (the index image keeps name order).
std::vector<std::pair<const CVfsDirNode*, std::uint16_t>> PathOrder(const CVfsDirNode* root,
                                                                    bool jolietVolume,
                                                                    isofs::RecordCopy copy) {
  std::vector<std::pair<const CVfsDirNode*, std::uint16_t>> order{{root, 1}};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const CVfsDirNode* dir = order[i].first;
    auto number = static_cast<std::uint16_t>(std::min<std::size_t>(i + 1, 0xFFFF));
    for (const CVfsNode* child : isofs::RecordOrder(dir, jolietVolume, copy))
      if (child->IsDirectory() && (copy.joliet || copy.index || !isofs::IsPlaceholder(dir, child)))
        order.emplace_back(static_cast<const CVfsDirNode*>(child), number);
  }
  return order;
}

int AppendZeros(CIsoSink& sink, std::uint64_t count) {
  static const std::uint8_t zeros[kBlock] = {};
  while (count > 0) {
    auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kBlock));
    if (int rc = sink.Append(zeros, n, true)) return rc;
    count -= n;
  }
  return 0;
}

}  // namespace

int CVfsVolume::WriteDescriptors(CIsoSink& sink, const Geometry& g, std::int64_t start,
                                 std::uint32_t volumeSpace) {
  const auto at = [start](std::int64_t rel) { return static_cast<std::uint32_t>(start + rel); };
  // A boot record follows the primary descriptor: every later block moves by one.
  const std::int64_t b = g.boot;
  const std::uint32_t R = g.R;
  tagIsoVolumeDescriptor& d = m_volDesc;
  auto* raw = reinterpret_cast<std::uint8_t*>(&d);
  PutBoth32(raw + 80, volumeSpace);
  std::uint32_t mTable = g.joliet ? at(19 + b) : at(18 + b);
  std::uint32_t lTable = g.joliet ? at(19 + b + 2 * R) : at(18 + b + R);
  PutBoth32(raw + 132, g.primarySize);
  Put32LE(raw + 140, lTable);
  Put32BE(raw + 148, mTable);
  BuildRecord(raw + 156, 34, m_root->dwExtent, m_root->dwSize, RecordTime(m_root->tmTime), 0x02,
              std::string(1, '\0'), Tail::None, 0);
  if (int rc = sink.Append(raw, kBlock, true)) return rc;
  if (g.boot) {
    std::uint8_t record[kBlock];
    isofs::BuildBootRecord(record, BootCatalogBlock(g, start));
    if (int rc = sink.Append(record, kBlock, true)) return rc;
  }

  if (g.joliet) {
    std::uint8_t* s = m_jolietDesc;
    std::memcpy(s, raw, kBlock);
    s[0] = 2;
    s[7] = 0;
    s[88] = 0x25;
    s[89] = 0x2F;
    s[90] = 0x40;
    // Identifier fields as big-endian UCS-2 of their first n/2 characters.
    static constexpr struct {
      std::size_t offset, width;
    } kFields[] = {
        {8, 32},    {40, 32},  {190, 128}, {318, 128}, {446, 128},
        {574, 128}, {702, 37}, {739, 37},  {776, 37},
    };
    for (const auto& f : kFields) {
      std::string text(reinterpret_cast<const char*>(raw + f.offset), f.width);
      std::size_t chars = f.width / 2;
      std::u32string cps = isofs::DecodeUtf8(text);
      cps.resize(chars, U' ');
      std::string ucs = isofs::ToUcs2BigEndian(isofs::EncodeUtf8(cps), chars);
      ucs.resize(2 * chars, '\0');
      std::memcpy(s + f.offset, ucs.data(), 2 * chars);
    }
    PutBoth32(s + 132, g.jolietSize);
    Put32LE(s + 140, at(19 + b + 3 * R));
    Put32BE(s + 148, at(19 + b + R));
    BuildRecord(s + 156, 34, m_root->dwJolietExtent, m_root->dwSize, RecordTime(m_root->tmTime),
                0x02, std::string(1, '\0'), Tail::None, 0);
    if (int rc = sink.Append(s, kBlock, true)) return rc;
  }

  std::uint8_t terminator[kBlock] = {};
  terminator[0] = 0xFF;
  std::memcpy(terminator + 1, "CD001", 5);
  terminator[6] = 1;
  return sink.Append(terminator, kBlock, true);
}

int CVfsVolume::WritePathTables(CIsoSink& sink, const Geometry& g) {
  const auto primaryOrder = PathOrder(m_root.get(), g.joliet, {false, g.index});
  const auto jolietOrder = g.joliet ? PathOrder(m_root.get(), true, {true, g.index})
                                    : std::vector<std::pair<const CVfsDirNode*, std::uint16_t>>{};
  const std::uint64_t region = static_cast<std::uint64_t>(g.R) * kBlock;

  auto writeTable = [&](const auto& order, bool jolietTable, bool bigEndian) -> int {
    std::uint64_t written = 0;
    std::uint8_t rec[8 + 256 + 1];
    for (const auto& [dir, parent] : order) {
      std::string id;
      if (dir == m_root.get())
        id.assign(1, '\0');
      else
        id = isofs::RecordIdentifier(dir, g.joliet, {jolietTable, g.index});
      std::uint32_t length = isofs::PathRecordLength(id.size());
      std::memset(rec, 0, length);
      rec[0] = static_cast<std::uint8_t>(id.size());
      std::uint32_t extent = jolietTable ? dir->dwJolietExtent : dir->dwExtent;
      if (bigEndian) {
        Put32BE(rec + 2, extent);
        Put16BE(rec + 6, parent);
      } else {
        Put32LE(rec + 2, extent);
        Put16LE(rec + 6, parent);
      }
      std::memcpy(rec + 8, id.data(), id.size());
      if (int rc = sink.Append(rec, length, true)) return rc;
      written += length;
    }
    // Every table region has the same length; the shorter tables are padded with zeros.
    return AppendZeros(sink, region - std::min(region, written));
  };

  if (!g.joliet) {
    if (int rc = writeTable(primaryOrder, false, true)) return rc;
    return writeTable(primaryOrder, false, false);
  }
  if (int rc = writeTable(primaryOrder, false, true)) return rc;
  if (int rc = writeTable(jolietOrder, true, true)) return rc;
  if (int rc = writeTable(primaryOrder, false, false)) return rc;
  return writeTable(jolietOrder, true, false);
}

int CVfsVolume::WriteDirectory(CIsoSink& sink, const CVfsDirNode* dir, bool joliet, bool jolietCopy,
                               bool index) {
  std::uint8_t rec[256];
  const bool medium = !jolietCopy && !index;
  const CVfsDirNode* parent = medium ? isofs::PrimaryParent(dir) : dir->parent;
  // The "." record states the length of the copy it opens. In the index image that is the
  // length of the index copy, which the reader takes from it: a directory of an earlier
  // session states its medium lengths in its parent's records, and those need not be ours.
  const std::uint32_t ownSize = index ? ComputeDirSize(dir, joliet, true) : dir->dwSize;
  // The primary copy on the medium carries the POSIX entries when the layout asks for them.
  isofs::RockRidgeWriter* rr = (!jolietCopy && !index) ? m_rockRidge : nullptr;
  if (rr) rr->BeginDirectory(dir->dwExtent + BlocksOf(ownSize));
  std::uint32_t length = 34;
  BuildRecord(rec, 34, DirExtent(dir, jolietCopy), ownSize, RecordTime(dir->tmTime),
              dir->bFlags | 0x02, std::string(1, '\0'), Tail::None, 0);
  if (rr) length = rr->Fill(rec, 34, dir, isofs::RecordKind::Self);
  if (int rc = sink.Append(rec, length, false)) return rc;
  BuildRecord(rec, 34, DirExtent(parent, jolietCopy), isofs::RecordedSize(parent, jolietCopy),
              RecordTime(parent->tmTime), parent->bFlags | 0x02, std::string(1, '\1'), Tail::None,
              0);
  if (rr) {
    // A moved folder's ".." names the relocation folder; its entries name the original parent.
    const isofs::RecordKind kind = isofs::ParentKind(dir);
    length = rr->Fill(rec, 34, kind == isofs::RecordKind::MovedParent ? dir->parent : parent, kind);
  }
  if (int rc = sink.Append(rec, length, false)) return rc;
  const isofs::RecordCopy copy{jolietCopy, index};
  for (const CVfsNode* child : isofs::RecordOrder(dir, joliet, copy)) {
    std::string id = isofs::RecordIdentifier(child, joliet, copy);
    length = isofs::RecordLength(child, joliet, copy);
    if (rr) {
      const auto base = static_cast<std::uint32_t>(33 + id.size() + ((id.size() & 1) ? 0 : 1));
      const isofs::RecordKind kind = isofs::EntryKind(dir, child);
      // The placeholder of a moved folder is an empty file.
      const bool placeholder = kind == isofs::RecordKind::Placeholder;
      BuildRecord(rec, base, DirExtent(child, jolietCopy),
                  placeholder ? 0 : isofs::RecordedSize(child, jolietCopy),
                  RecordTime(child->tmTime),
                  placeholder ? static_cast<std::uint8_t>(child->bFlags & ~0x02) : child->bFlags,
                  id, Tail::None, 0);
      length = rr->Fill(rec, base, child, kind);
    } else {
      BuildRecord(rec, length, DirExtent(child, jolietCopy), isofs::RecordedSize(child, jolietCopy),
                  RecordTime(child->tmTime), child->bFlags, id,
                  index ? Tail::SourceOffset : Tail::Padding, child->dwIndexRecOff);
    }
    if (int rc = sink.Append(rec, length, false)) return rc;
  }
  if (int rc = sink.CloseBlock()) return rc;
  // The shorter copy is padded to the length both copies state.
  const std::uint32_t written = CopySize(dir, joliet, copy);
  return AppendZeros(sink, std::max(ownSize, written) - written);
}

int CVfsVolume::WriteFileData(CIsoSink& sink, const CVfsNode* file) {
  // An empty file gives no bytes; a write that checks its sources still checks it (a link kept
  // as a link needs only its target, which the layout holds).
  if (file->dwSize == 0) return file->strLink.empty() ? sink.CheckEmptySource(file->strSource) : 0;
  // A folder entered as a file (vfsAddFile with a folder as its source) has no bytes to give:
  // its block is zeros.
  if ((file->bFlags & 0x02) != 0) {
    if (int rc = sink.CheckFolderSource(file->strSource)) return rc;
    if (int rc = AppendZeros(sink, file->dwSize)) return rc;
    return sink.CloseBlock();
  }
  if (file == m_bootImages.bios && isofs::BootNow().infoTable) return WriteBootImage(sink, file);
  // Exactly dwSize bytes, whatever the file holds now, keep every later extent where the
  // layout put it.
  return sink.AppendFile(file->strSource, file->dwSize);
}

std::uint32_t CVfsVolume::BootCatalogBlock(const Geometry& g, std::int64_t start) const {
  // The block before the root directory.
  return RootPosition(g, start) - 1;
}

int CVfsVolume::WriteBootImage(CIsoSink& sink, const CVfsNode* file) {
  // The BIOS image with the boot information table patched in: read whole (boot images are
  // small), exactly dwSize bytes as every file.
  std::vector<std::uint8_t> bytes(file->dwSize, 0);
  const dwengine::OpenedSource source = dwengine::OpenRegularSource(file->strSource);
  const int fd = source.fd;
  if (fd < 0) return sink.AppendFile(file->strSource, file->dwSize);
  // A changed image is refused as every other source (the sink says how).
  if (source.size != file->dwSize) {
    ::close(fd);
    return sink.AppendFile(file->strSource, file->dwSize);
  }
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got != bytes.size()) return sink.AppendFile(file->strSource, file->dwSize);
  isofs::PatchBootInfoTable(bytes, m_imageStart + 16, file->dwExtent);
  for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(kBlock, bytes.size() - at));
    if (int rc = sink.Append(bytes.data() + at, n, true)) return rc;
  }
  return sink.CloseBlock();
}

std::vector<std::pair<const std::string*, std::uint64_t>> CVfsVolume::FilesInWriteOrder(
    bool joliet) const {
  // The walk of WriteFull, keeping the files whose bytes it copies from their source.
  std::vector<std::pair<const std::string*, std::uint64_t>> files;
  std::vector<const CVfsNode*> stack{m_root.get()};
  while (!stack.empty()) {
    const CVfsNode* node = stack.back();
    stack.pop_back();
    if (node->IsDirectory()) {
      const auto order =
          isofs::RecordOrder(static_cast<const CVfsDirNode*>(node), joliet, {false, false});
      for (std::size_t i = order.size(); i-- > 0;)
        if (order[i]->bLocal || order[i]->bModified) stack.push_back(order[i]);
    } else if (node->bLocal && node->dwSize > 0 && (node->bFlags & 0x02) == 0 &&
               node != m_bootImages.bios) {
      files.emplace_back(&node->strSource, node->dwSize);
    }
  }
  return files;
}

int CVfsVolume::WriteFull(CIsoSink& sink, const Geometry& g, std::uint32_t volumeSpace) {
  const bool joliet = g.joliet;
  if (int rc = AppendZeros(sink, 16ull * kBlock)) return rc;
  if (m_latestTime) {
    // The image's date goes into the descriptors written, not into the layout's own.
    tagIsoVolumeDescriptor& d = m_volDesc;
    char created[17], modified[17];
    std::memcpy(created, d.szCreationDate, 17);
    std::memcpy(modified, d.szModificationDate, 17);
    PutDescriptorDate(d.szCreationDate, *m_latestTime);
    PutDescriptorDate(d.szModificationDate, *m_latestTime);
    const int rc = WriteDescriptors(sink, g, m_imageStart, volumeSpace);
    std::memcpy(d.szCreationDate, created, 17);
    std::memcpy(d.szModificationDate, modified, 17);
    if (rc != 0) return rc;
  } else if (int rc = WriteDescriptors(sink, g, m_imageStart, volumeSpace)) {
    return rc;
  }
  if (int rc = WritePathTables(sink, g)) return rc;
  if (g.boot) {
    std::uint8_t catalog[kBlock];
    isofs::BuildBootCatalog(catalog, m_bootImages, isofs::BootNow());
    if (int rc = sink.Append(catalog, kBlock, true)) return rc;
  }
  sink.ExpectFiles(FilesInWriteOrder(joliet));
  std::vector<const CVfsNode*> stack{m_root.get()};
  while (!stack.empty()) {
    const CVfsNode* node = stack.back();
    stack.pop_back();
    if (node->IsDirectory()) {
      auto* dir = static_cast<const CVfsDirNode*>(node);
      if (int rc = WriteDirectory(sink, dir, joliet, false, false)) return rc;
      if (m_rockRidge)
        if (int rc = m_rockRidge->WriteContinuation(sink)) return rc;
      if (joliet && !IsRelocationFolder(dir))
        if (int rc = WriteDirectory(sink, dir, joliet, true, false)) return rc;
      const auto order = isofs::RecordOrder(dir, joliet, {false, false});
      for (std::size_t i = order.size(); i-- > 0;) {
        const CVfsNode* child = order[i];
        if ((child->bLocal || child->bModified) && !isofs::IsPlaceholder(dir, child))
          stack.push_back(child);
      }
    } else if (node->bLocal) {
      if (int rc = WriteFileData(sink, node)) return rc;
    }
  }
  return sink.Finish();
}

int CVfsVolume::Write(std::uint32_t volumeSpace, CIsoSink& sink, bool full) {
  const bool joliet = CurrentNaming() == NS_JOLIET;
  const Geometry g = ComputeGeometry(joliet, !full);
  SetStart(m_imageStart);
  AssignPositions(m_root.get(), m_root->dwExtent, joliet);

  if (full) {
    m_latestTime = isofs::ImageDate();
    m_bootImages = g.boot ? isofs::ResolveBootImages(*this) : isofs::BootImages{};
    std::optional<isofs::RockRidgeWriter> rockRidge;
    if (isofs::RockRidgeOn()) rockRidge.emplace(isofs::RockRidgeNow(), m_latestTime);
    m_rockRidge = rockRidge ? &*rockRidge : nullptr;
    const int rc = WriteFull(sink, g, volumeSpace);
    m_rockRidge = nullptr;
    m_latestTime.reset();
    return rc;
  }

  // Index image: blocks count from the start of the index file, whose block 1 holds the
  // primary descriptor (as if the system area started 15 blocks before the file).
  const std::uint32_t rootPos = RootPosition(g, -15);
  AssignIndexPositions(g, rootPos);
  const std::uint32_t savedExtent = m_root->dwExtent;
  const std::uint32_t savedJoliet = m_root->dwJolietExtent;
  m_root->dwExtent = rootPos;
  if (joliet) m_root->dwJolietExtent = rootPos + BlocksOf(m_root->dwSize);

  int rc = WriteDescriptors(sink, g, -15, volumeSpace);
  if (rc == 0) rc = WritePathTables(sink, g);
  std::vector<const CVfsDirNode*> stack{m_root.get()};
  while (rc == 0 && !stack.empty()) {
    const CVfsDirNode* dir = stack.back();
    stack.pop_back();
    // Directories that are not laid out in this session keep their medium size, but their
    // index copy holds every record the tree has.
    rc = WriteDirectory(sink, dir, joliet, false, true);
    if (rc == 0 && joliet) rc = WriteDirectory(sink, dir, joliet, true, true);
    for (std::size_t i = dir->ChildCount(); i-- > 0;) {
      const CVfsNode* child = dir->Child(i);
      if (child->IsDirectory()) stack.push_back(static_cast<const CVfsDirNode*>(child));
    }
  }
  std::deque<const CVfsNode*> queue{m_root.get()};
  std::uint8_t rec[6 + 255];
  while (rc == 0 && !queue.empty()) {
    const CVfsNode* node = queue.front();
    queue.pop_front();
    std::size_t length = std::min<std::size_t>(node->strSource.size(), 255);
    rec[0] = node->bLocal ? 1 : 0;
    Put32LE(rec + 1, node->dwIndexExtent);
    rec[5] = static_cast<std::uint8_t>(length);
    std::memcpy(rec + 6, node->strSource.data(), length);
    rc = sink.Append(rec, static_cast<std::uint32_t>(6 + length), true);
    if (node->IsDirectory())
      for (const auto& child : static_cast<const CVfsDirNode*>(node)->Children())
        queue.push_back(child.get());
  }
  if (rc == 0) rc = sink.CloseBlock();

  m_root->dwExtent = savedExtent;
  m_root->dwJolietExtent = savedJoliet;
  SetStart(m_imageStart);
  AssignPositions(m_root.get(), m_root->dwExtent, joliet);
  return rc;
}
