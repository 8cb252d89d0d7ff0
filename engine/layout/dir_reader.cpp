// The directory reader shared by the index file and session loading.
#include "layout/dir_reader.h"
#include "common/source_files.h"
#include "common/source_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dwhost/controls.h"
#include "dwlayout/layout.h"
#include "common/file_reads.h"
#include "common/strings.h"
#include "isofs/iso_records.h"
#include "isofs/rock_ridge.h"
#include "isofs/vfs_text.h"
#include "isofs/vfs_tree_ops.h"
#include "isofs/vfs_volume.h"
#include "layout/disc_layout.h"
#include "layout/rock_ridge_reader.h"
#include "layout/session_load_pairing.h"
#include "dwlayout/recording.h"

using dwengine::EngineString;
using dwengine::StringId;

namespace {

constexpr std::uint32_t kBlock = 2048;
constexpr int kDamaged = 103;
constexpr int kUnreadable = 199;

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsDescriptor(const std::uint8_t* block, std::uint8_t type) {
  return block[0] == type && std::memcmp(block + 1, "CD001", 5) == 0;
}

struct Record {
  std::uint32_t extent = 0;
  std::uint32_t size = 0;
  std::uint8_t flags = 0;
  std::uint8_t date[7] = {};
  std::string id;
  std::string systemUse;  // the bytes after the identifier and its padding
  bool hasTail = false;
  std::uint32_t tail = 0;  // the last four bytes: a source record offset in index files
};

// Reads the records of one copy of a directory. Every record whose length byte is not zero and
// that fits into the usable bytes of its block is taken, including one that ends exactly at the
// end of the block.
int ReadRecords(IDirBlockSource& source, std::uint32_t first, std::uint32_t bytes,
                std::vector<Record>& out) {
  const std::uint32_t blocks = (bytes + kBlock - 1) / kBlock;
  if (static_cast<std::uint64_t>(first) + blocks > source.BlockLimit()) return kUnreadable;
  std::uint8_t buffer[kBlock];
  std::uint32_t remaining = bytes;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    if (int rc = source.ReadBlock(first + b, buffer)) return rc;
    const std::uint32_t usable = std::min(remaining, kBlock);
    remaining -= usable;
    std::uint32_t pos = 0;
    while (pos < usable) {
      const std::uint32_t length = buffer[pos];
      if (length == 0) break;
      if (pos + length > usable) break;
      const std::uint8_t* rec = buffer + pos;
      const std::uint32_t idLength = rec[32];
      if (length < 34 || idLength == 0 || 33 + idLength > length) return kDamaged;
      Record r;
      r.extent = Le32(rec + 2);
      r.size = Le32(rec + 10);
      std::memcpy(r.date, rec + 18, 7);
      r.flags = rec[25];
      r.id.assign(reinterpret_cast<const char*>(rec + 33), idLength);
      const std::uint32_t systemUse = 33 + idLength + ((idLength & 1) ? 0 : 1);
      if (length > systemUse)
        r.systemUse.assign(reinterpret_cast<const char*>(rec + systemUse), length - systemUse);
      if (length >= systemUse + 4) {
        r.hasTail = true;
        r.tail = Le32(rec + length - 4);
      }
      out.push_back(std::move(r));
      pos += length;
    }
  }
  return 0;
}

// The moment a recording date names: its calendar time less its offset from UTC (signed, in
// 15-minute steps; values outside -48..52 are no offset).
std::int32_t RecordTime(const std::uint8_t* d) {
  std::tm tm{};
  tm.tm_year = d[0];
  // The recorded month is 1-based; it is taken as 0-based only for years after 1970.
  tm.tm_mon = d[0] > 70 ? d[1] - 1 : d[1];
  tm.tm_mday = d[2];
  tm.tm_hour = d[3];
  tm.tm_min = d[4];
  tm.tm_sec = d[5];
  std::time_t t = timegm(&tm);
  if (t == static_cast<std::time_t>(-1)) return 0;
  const auto offset = static_cast<std::int8_t>(d[6]);
  if (offset >= -48 && offset <= 52) t -= static_cast<std::time_t>(offset) * 15 * 60;
  return static_cast<std::int32_t>(t);
}

// A file identifier without its version: one ";1" goes, and with it the "." that stands for
// an empty extension. Identifiers without a version (discs of earlier versions) stay.
std::string WithoutVersion(std::string id, bool isDir) {
  if (isDir || id.size() < 3 || id.compare(id.size() - 2, 2, ";1") != 0) return id;
  id.resize(id.size() - 2);
  if (id.size() > 1 && id.back() == '.') id.pop_back();
  return id;
}

// Length of the index copy of a directory: its "." record states it (the parent's record of a
// directory of an earlier session states the medium's lengths instead).
int IndexCopyLength(IDirBlockSource& source, std::uint32_t first, std::uint32_t& bytes) {
  if (first >= source.BlockLimit()) return kUnreadable;
  std::uint8_t buffer[kBlock];
  if (int rc = source.ReadBlock(first, buffer)) return rc;
  if (buffer[0] < 34 || buffer[32] != 1 || buffer[33] != 0) return kDamaged;
  bytes = Le32(buffer + 10);
  return 0;
}

// Names read back may not contain what would break tree paths.
std::string SafeName(std::string name) {
  for (char& c : name)
    if (c == '\\' || c == '\0') c = '_';
  if (name.empty() || name == "." || name == "..") name = "_";
  return name;
}

std::string TrimSpaces(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool IsDotRecord(const Record& r) { return r.id.size() == 1 && (r.id[0] == 0 || r.id[0] == 1); }

// The Joliet record of each primary record (layout/session_load_pairing.h).
std::vector<int> PairRecords(const std::vector<Record>& primary,
                             const std::vector<Record>& joliet) {
  auto keys = [](const std::vector<Record>& records) {
    std::vector<DirRecordKey> out;
    for (const Record& r : records) out.push_back({r.extent, r.size, r.flags, r.id});
    return out;
  };
  return PairJolietRecords(keys(primary), keys(joliet));
}

}  // namespace

CFileBlockSource::~CFileBlockSource() {
  if (m_fd >= 0) ::close(m_fd);
}

bool CFileBlockSource::Open(const std::string& path) {
  m_fd = dwengine::OpenRegularFd(path);
  if (m_fd < 0) return false;
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) return false;
  m_size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool CFileBlockSource::ReadWhole() {
  // An index file of the largest tree a CD holds stays well below this; anything larger is
  // no index file and is read piece by piece rather than held in memory.
  constexpr std::uint64_t kWholeLimit = 256ull << 20;
  if (m_fd < 0 || m_size > kWholeLimit) return false;
  m_whole.resize(static_cast<std::size_t>(m_size));
  if (!dwengine::ReadExactly(m_fd, 0, m_whole.data(), m_whole.size())) {
    m_whole.clear();
    return false;
  }
  m_inMemory = true;
  return true;
}

int CFileBlockSource::ReadBytes(std::uint64_t offset, void* buffer, std::size_t size) {
  if (m_fd < 0 || offset > m_size || size > m_size - offset) return kUnreadable;
  if (m_inMemory) {
    if (size > 0) std::memcpy(buffer, m_whole.data() + offset, size);
    return 0;
  }
  return dwengine::ReadExactly(m_fd, offset, buffer, size) ? 0 : kUnreadable;
}

int CFileBlockSource::ReadBlock(std::uint32_t block, std::uint8_t* buffer) {
  return ReadBytes(static_cast<std::uint64_t>(block) * kBlock, buffer, kBlock);
}

std::uint64_t CFileBlockSource::BlockLimit() const { return (m_size + kBlock - 1) / kBlock; }

int LoadDirectoryTree(CVfsVolume& volume, IDirBlockSource& source, std::uint32_t descriptorBlock,
                      DirReaderMode mode, CEdit* status) {
  const bool index = mode == DirReaderMode::Index;
  std::uint8_t primary[kBlock];
  if (int rc = source.ReadBlock(descriptorBlock, primary)) return rc;
  if (!IsDescriptor(primary, 1)) return kDamaged;
  std::uint8_t joliet[kBlock];
  bool haveJoliet = false;
  for (std::uint32_t i = 1; i <= 2 && !haveJoliet; ++i) {
    if (int rc = source.ReadBlock(descriptorBlock + i, joliet)) return rc;
    haveJoliet = IsDescriptor(joliet, 2);
  }
  zezSetNamingStd(haveJoliet ? NS_JOLIET : NS_ISO9660);
  const eNamingStd naming = haveJoliet ? NS_JOLIET : NS_ISO9660;

  CVfsDirNode* root;
  if (index) {
    volume.ResetTree();
    std::memcpy(&volume.VolDesc(), primary, kBlock);
    if (haveJoliet) std::memcpy(volume.JolietDesc(), joliet, kBlock);
    root = volume.Root();
    root->dwExtent = Le32(primary + 156 + 2);
    root->dwSize = Le32(primary + 156 + 10);
    root->tmTime = RecordTime(primary + 156 + 18);
    if (haveJoliet) root->dwJolietExtent = Le32(joliet + 156 + 2);
    root->dwIndexExtent = root->dwExtent;
    root->bLocal = true;
    volume.SetCurrent(root);
  } else {
    root = volume.Root();
    root->dwExtent = Le32(primary + 156 + 2);
    root->dwSize = Le32(primary + 156 + 10);
    if (haveJoliet) root->dwJolietExtent = Le32(joliet + 156 + 2);
  }
  // On a disc the Joliet copy of a directory has its own length, which other writers make
  // longer than the primary copy; an index file keeps both copies the same length.
  std::unordered_map<const CVfsDirNode*, std::uint32_t> jolietSizes;
  if (haveJoliet && !index) jolietSizes[root] = Le32(joliet + 156 + 10);

  // The front end is served between directories; switching background mode off (or a quit)
  // ends the load with 201 (299).
  struct PumpScope {
    PumpScope() { zezEnableBkground(1); }
    ~PumpScope() { zezEnableBkground(0); }
  } pump;

  // A directory is read once: one that is met again (itself, an ancestor, or any other seen
  // before) is damage, and so are more directories than the source has blocks.
  std::unordered_set<std::uint32_t> seen{index ? root->dwIndexExtent : root->dwExtent};
  std::deque<CVfsDirNode*> queue{root};
  bool askingOn = true;
  bool rockRidge = false;
  dwengine::SourceFolder folder;  // sources are looked at relative to their folder
  while (!queue.empty()) {
    if (int rc = zezBkgroundRefresh()) return rc;
    CVfsDirNode* dir = queue.front();
    queue.pop_front();
    if (status != nullptr) {
      std::string text = EngineString(StringId::LoadingDirectory);
      text.replace(text.find("%1"), 2, dir->strName);
      status->SetWindowText(text);
    }
    const std::uint32_t first = index ? dir->dwIndexExtent : dir->dwExtent;
    std::uint32_t bytes = dir->dwSize;
    if (index)
      if (int rc = IndexCopyLength(source, first, bytes)) return rc;
    const std::uint32_t blocks = (bytes + kBlock - 1) / kBlock;
    std::vector<Record> records;
    if (int rc = ReadRecords(source, first, bytes, records)) return rc;
    std::vector<Record> jolietRecords;
    // A directory of a disc whose Joliet copy was not found is read from its primary copy.
    const auto jolietSize = jolietSizes.find(dir);
    const bool withJoliet = haveJoliet && (index || jolietSize != jolietSizes.end());
    if (withJoliet) {
      std::uint32_t jolietFirst = index ? first + blocks : dir->dwJolietExtent;
      std::uint32_t jolietBytes = index ? bytes : jolietSize->second;
      if (int rc = ReadRecords(source, jolietFirst, jolietBytes, jolietRecords)) return rc;
    }
    std::vector<int> pairs;
    if (withJoliet) pairs = PairRecords(records, jolietRecords);
    // A disc whose root opens with SP keeps POSIX attributes in its records.
    if (!index && dir == root && !records.empty() && IsDotRecord(records[0]))
      rockRidge = ReadRockRidge(source, records[0].systemUse, 0).sharing;

    bool replaceRest = false;
    std::size_t relocatedRecords = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const Record& r = records[i];
      const Record* j = withJoliet && pairs[i] >= 0
                            ? &jolietRecords[static_cast<std::size_t>(pairs[i])]
                            : nullptr;
      if (IsDotRecord(r) || (j != nullptr && j->id.size() <= 1)) continue;
      RockRidgeFacts facts;
      if (rockRidge) facts = ReadRockRidge(source, r.systemUse, 0);
      // A moved folder is read where its placeholder points.
      if (facts.relocated) {
        ++relocatedRecords;
        continue;
      }
      Record moved;
      if (facts.childLink) {
        moved = r;
        moved.extent = *facts.childLink;
        moved.flags |= 0x02;
        if (int rc = IndexCopyLength(source, moved.extent, moved.size)) return rc;
        j = nullptr;
      }
      const Record& rec = facts.childLink ? moved : r;

      std::unique_ptr<CVfsNode> node;
      const bool isDir = (rec.flags & 0x02) != 0;
      if (isDir)
        node = std::make_unique<CVfsDirNode>();
      else
        node = std::make_unique<CVfsFileNode>();
      node->dwExtent = rec.extent;
      node->dwJolietExtent = rec.extent;
      node->dwSize = rec.size;
      node->bFlags = rec.flags;
      node->tmTime = RecordTime(r.date);
      node->bLocal = index;
      node->bModified = false;
      node->eCreated = naming;
      std::string primaryName =
          r.id[0] == 0 ? std::string("\\") : WithoutVersion(TrimSpaces(r.id), isDir);
      if (j != nullptr) {
        node->strName = SafeName(
            WithoutVersion(isofs::FromUcs2BigEndian(
                               reinterpret_cast<const std::uint8_t*>(j->id.data()), j->id.size()),
                           isDir));
        node->strIsoName = SafeName(primaryName);
        if (isDir) node->dwJolietExtent = j->extent;
      } else {
        node->strName = SafeName(primaryName);
        node->strIsoName = node->strName;
      }
      // A full name longer than Joliet holds gets a Joliet name of ours once it is in the tree.
      bool longName = false;
      if (facts.name && !facts.name->empty()) {
        node->strName = SafeName(*facts.name);
        longName = isofs::CharCount(node->strName) > isofs::kJolietIdChars;
      }
      const std::string name = node->strName;
      if (facts.modified) node->tmTime = *facts.modified;
      if (facts.posix) node->mediumPosix = std::make_unique<CVfsNode::PosixFacts>(*facts.posix);
      if (facts.link && !isDir) node->strLink = *facts.link;
      if (index) {
        if (!r.hasTail) return kDamaged;
        std::uint8_t head[6];
        if (int rc = source.ReadBytes(r.tail, head, sizeof head)) return rc;
        char path[256];
        if (int rc = source.ReadBytes(static_cast<std::uint64_t>(r.tail) + 6, path, head[5]))
          return rc;
        node->bLocal = head[0] != 0;
        node->dwIndexExtent = Le32(head + 1);
        node->strSource.assign(path, head[5]);
        // A link kept as a link was saved as an empty file whose source is the link.
        if (!isDir && node->dwSize == 0 && isofs::RockRidgeOn() &&
            folder.MayBeLink(node->strSource))
          if (std::optional<isofs::LinkFacts> link = isofs::ReadLink(node->strSource, &folder))
            node->strLink = link->target;
      }

      if (isDir) {
        std::unique_ptr<CVfsDirNode> dirNode(static_cast<CVfsDirNode*>(node.release()));
        // The lengths of both copies on the medium (an index file repeats them for the
        // entries of an earlier session).
        if (!dirNode->bLocal) {
          dirNode->dwMediumSize = rec.size;
          dirNode->dwMediumJolietSize = j != nullptr ? j->size : r.size;
        }
        CVfsDirNode* added = nullptr;
        int answer = isofs::AddDirNode(volume, dir, std::move(dirNode), askingOn, &added);
        if (added != nullptr && longName) CVfsVolume::DeriveJolietName(added);
        if (added != nullptr) {
          if (j != nullptr && !index) jolietSizes[added] = j->size;
          std::uint32_t key = index ? added->dwIndexExtent : added->dwExtent;
          if (!seen.insert(key).second || seen.size() > source.BlockLimit()) return kDamaged;
          queue.push_back(added);
        } else if (answer == 201) {
          break;
        } else if (answer == 202) {
          replaceRest = true;
        } else if (answer == 203) {
          replaceRest = true;
          askingOn = false;
        }
      } else {
        int answer = isofs::AddFileNode(volume, dir, std::move(node), replaceRest, askingOn);
        if (longName)
          if (CVfsNode* added = dir->Find(name)) CVfsVolume::DeriveJolietName(added);
        if (answer == 201) break;
        if (answer == 203) {
          replaceRest = true;
          askingOn = false;
        }
      }
    }
    // The relocation folder of the disc, emptied by reading its folders in their places: the
    // next session has its own.
    if (relocatedRecords != 0 && dir != root && dir->parent == root && dir->ChildCount() == 0 &&
        !dir->bLocal)
      root->Detach(dir);
  }
  // The next session carries the attributes on: a layout without them takes them on.
  if (rockRidge && zezGetRockRidge() == 0) zezSetRockRidge(1);
  return 0;
}

int LoadTreeFromBlockFile(int track, const std::string& path, std::uint32_t descriptorBlock,
                          bool indexMode) {
  CVfsVolume* tree = CDiscLayout::Instance().TreeOf(track);
  if (tree == nullptr) return ZEZ_NO_SUCH_ITEM;
  CFileBlockSource file;
  if (!file.Open(path)) return 9;
  return LoadDirectoryTree(*tree, file, descriptorBlock,
                           indexMode ? DirReaderMode::Index : DirReaderMode::Merge, nullptr);
}
