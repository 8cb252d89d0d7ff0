// zezSave and zezOpen: the layout written to and rebuilt from an index file.
#include "layout/index_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dwhost/fs.h"
#include "dwhost/ui.h"
#include "dwlayout/vfs.h"
#include "isofs/iso_block_writer_sink.h"
#include "common/strings.h"
#include "isofs/vfs_volume.h"
#include "common/decoded_audio.h"
#include "layout/dir_reader.h"
#include "layout/disc_layout.h"
#include "layout/index_entry_facts.h"
#include "layout/index_extension.h"
#include "recording/block_writer.h"

using dwengine::EngineString;
using dwengine::StringId;

using namespace indexfile;

namespace {

constexpr std::uint32_t kBlock = 2048;

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool KnownSource(std::int32_t source) { return source == 0 || (source >= 2 && source <= 7); }

bool HasRecord(const std::vector<ExtensionRecord>& records, std::uint16_t tag, int entry) {
  for (const ExtensionRecord& r : records)
    if (r.tag == tag && r.scope == entry) return true;
  return false;
}

struct PendingEntry {
  std::vector<std::uint8_t> bytes;
};

// Blocks the entries take when each is kept within one block.
std::uint64_t EntryBlocks(const std::vector<PendingEntry>& entries) {
  std::uint64_t pos = 0;
  for (const PendingEntry& e : entries) {
    if (pos % kBlock + e.bytes.size() > kBlock) pos = (pos / kBlock + 1) * kBlock;
    pos += e.bytes.size();
  }
  return (pos + kBlock - 1) / kBlock;
}

// The records of the extension area: what this version stores beyond the track entries, and
// the records of later versions that asked to be kept.
std::vector<ExtensionRecord> ExtensionRecords(CDiscLayout& layout, int tracks) {
  std::vector<ExtensionRecord> records;
  for (int i = 0; i < tracks; ++i) {
    CLayoutTrack* track = layout.Track(i);
    if (track->m_prop.dwEmphasis != 0)
      records.push_back({kTagTrackEmphasis, static_cast<std::uint8_t>(i + 1), 0, {1}});
    if (track->m_copyPermitted)
      records.push_back({kTagTrackCopy, static_cast<std::uint8_t>(i + 1), 0, {1}});
    if (track->m_prop.eSource == TS_DECODED) {
      dwengine::DecodedAudioFacts facts;
      dwengine::CachedDecodedAudioFacts(track->m_source, facts);
      records.push_back({kTagTrackDecoded, static_cast<std::uint8_t>(i + 1), 0,
                         std::vector<std::uint8_t>(facts.format.begin(), facts.format.end())});
    }
  }
  if (layout.Session()->m_boot.On())
    records.push_back({kTagBoot, kLayoutScope, kExtensionKeep,
                       isofs::EncodeBootSettings(layout.Session()->m_boot)});
  for (int i = 0; i < tracks; ++i) {
    if (CVfsVolume* tree = layout.TreeOf(i)) {
      const bool joliet = CVfsVolume::CurrentNaming() == NS_JOLIET;
      std::vector<std::uint8_t> names = EncodeFullNames(*tree, joliet);
      if (!names.empty()) records.push_back({kTagFullNames, kLayoutScope, 0, std::move(names)});
      std::vector<std::uint8_t> attributes = EncodeMediumAttributes(*tree, joliet);
      if (!attributes.empty())
        records.push_back({kTagMediumAttributes, kLayoutScope, 0, std::move(attributes)});
      break;
    }
  }
  if (int rockRidge = layout.Session()->m_rockRidge)
    records.push_back(
        {kTagRockRidge, kLayoutScope, kExtensionKeep, {static_cast<std::uint8_t>(rockRidge)}});
  for (const ExtensionRecord& r : layout.m_keptExtensions)
    if (r.scope <= tracks) records.push_back(r);
  return records;
}

// Reads the extension area named by the header (none in files of earlier versions): 0, 103
// when it is damaged, 199 when it lies outside the file.
int ReadExtensionArea(CFileBlockSource& file, const std::uint8_t* header,
                      std::vector<ExtensionRecord>& records) {
  const std::uint32_t offset = Get32(header + kHeaderExtensionOffset);
  const std::uint32_t length = Get32(header + kHeaderExtensionLength);
  if (offset == 0) return 0;
  if (offset % kBlock != 0) return ZEZ_NOT_ISO_VOLUME;
  // The length is the file's word: an area that would end past the file is read as the file
  // ending early, before any room is made for it.
  if (offset > file.Size() || length > file.Size() - offset) return ZEZ_CD_UNREADABLE;
  std::vector<std::uint8_t> area(length);
  if (int rc = file.ReadBytes(offset, area.data(), area.size())) return rc;
  return DecodeExtensionArea(area, records);
}

}  // namespace

int zezSave(char const* path) {
  CDiscLayout& layout = CDiscLayout::Instance();
  CLayoutSession* session = layout.Session();
  if (session == nullptr || path == nullptr) return ZEZ_NO_SUCH_ITEM;
  const std::string target = path;
  const int tracks = std::min(layout.TrackCount(), kMaxEntries);

  // 1. Size: header, index images, entries contiguous from block a.
  std::uint64_t a = 1;
  for (int i = 0; i < tracks; ++i)
    if (CVfsVolume* tree = layout.TreeOf(i)) a += tree->IndexImageBlocks();
  std::vector<PendingEntry> entries;
  std::uint64_t entryBytes = 0;
  for (int i = 0; i < tracks; ++i) {
    CLayoutTrack* track = layout.Track(i);
    const _zezTrackProp_t& p = track->m_prop;
    const std::string source = track->IsTree() ? std::string() : track->m_source;
    // The path's length is one byte: a longer path is never saved cut short.
    if (source.size() > 255) return ZEZ_BAD_NAME;
    PendingEntry e;
    e.bytes.assign(kEntryFixed + source.size(), 0);
    e.bytes[kEntryOption1] = p.dwOption1 != 0;
    e.bytes[kEntryMode] = p.bMode;
    Put32(&e.bytes[kEntryBlockSize], static_cast<std::uint32_t>(p.eBlkSize));
    e.bytes[kEntryOption2] = p.dwOption2 != 0;
    e.bytes[kEntryEmphasis] = p.dwEmphasis != 0;
    e.bytes[kEntryOption3] = static_cast<std::uint8_t>(p.dwOption3);
    e.bytes[kEntryWriteSpeed] = p.bWriteSpeed;
    e.bytes[kEntrySource] = static_cast<std::uint8_t>(p.eSource);
    e.bytes[kEntryPathLength] = static_cast<std::uint8_t>(source.size());
    std::memcpy(e.bytes.data() + kEntryFixed, source.data(), source.size());
    track->m_indexEntryOffset = static_cast<std::uint32_t>(a * kBlock + entryBytes);
    entryBytes += e.bytes.size();
    entries.push_back(std::move(e));
  }
  const std::uint64_t areaOffset = (a + EntryBlocks(entries)) * kBlock;
  const std::vector<std::uint8_t> area = EncodeExtensionArea(ExtensionRecords(layout, tracks));
  const std::uint64_t blocks = areaOffset / kBlock + (area.size() + kBlock - 1) / kBlock;

  // 2. Free space where the file goes.
  std::optional<std::uint64_t> free = dwhost::FreeSpace(DirectoryOf(target));
  if (free && *free < (blocks + 1) * kBlock) return ZEZ_DEST_NO_SPACE;

  // 3. The layout is written to a temporary file beside the target and put in its place only
  // when complete, so a failed save leaves the old file as it was.
  std::string temp = DirectoryOf(target) + "/.dwidx-XXXXXX";
  int tempFd = ::mkstemp(temp.data());
  if (tempFd < 0) return ZEZ_OUTPUT_NOT_OPENED;
  struct stat old {};
  mode_t mode = 0644;
  if (::stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(tempFd, mode);
  ::close(tempFd);

  int rc = 0;
  {
    CBlockWriter writer(nullptr, nullptr);
    if (!writer.OpenFile(temp)) {
      std::remove(temp.c_str());
      return ZEZ_OUTPUT_NOT_OPENED;
    }
    writer.SetTrackFormat(2048, 0, 0, 0);
    if (!writer.BeginTrack(static_cast<std::uint32_t>(blocks))) rc = 10;

    // 4. Header.
    std::uint8_t header[kBlock] = {};
    std::memcpy(header, "DWIDX", 5);
    header[5] = 2;
    const _zezSessionProp_t& s = session->m_prop;
    Put32(header + kHeaderTargetSpace, s.dwTargetSpace);
    Put32(header + kHeaderOption2, s.dwOption2);
    header[kHeaderMode] = static_cast<std::uint8_t>(s.eMode);
    header[kHeaderEntryLocation] = tracks > 0 && layout.Track(tracks - 1)->IsTree();
    header[kHeaderOption1] = s.dwOption1 != 0;
    header[kHeaderFirstTrack] = s.bFirstTrack;
    header[kHeaderLastTrack] = s.bLastTrack;
    Put32(header + kHeaderStartAddr, s.dwStartAddr);
    header[kHeaderCloseMode] = static_cast<std::uint8_t>(s.dwCloseMode);
    header[kHeaderOption3] = s.dwOption3 != 0;
    header[kHeaderNaming] = static_cast<std::uint8_t>(s.eNaming);
    header[kHeaderEntryCount] = static_cast<std::uint8_t>(tracks);
    Put32(header + kHeaderExtensionOffset, static_cast<std::uint32_t>(areaOffset));
    Put32(header + kHeaderExtensionLength, static_cast<std::uint32_t>(area.size()));
    for (int i = 0; i < tracks; ++i)
      Put32(header + kHeaderOffsetTable + 4 * i, layout.Track(i)->m_indexEntryOffset);
    if (rc == 0) rc = writer.Append(header, kBlock, true);

    // 5. Index images.
    CBlockWriterSink sink(writer);
    for (int i = 0; i < tracks && rc == 0; ++i)
      if (CVfsVolume* tree = layout.TreeOf(i)) rc = tree->Write(0, sink, false);

    // 6. Entries, each within one block.
    for (const PendingEntry& e : entries) {
      if (rc != 0) break;
      rc = writer.Append(e.bytes.data(), e.bytes.size(), false);
    }
    if (rc == 0) rc = writer.CloseBlock(true);
    // 7. The extension area.
    if (rc == 0) rc = writer.Append(area.data(), area.size(), true);
    if (rc == 0) rc = writer.CloseBlock(true);
    int end = writer.EndTrack(1);
    if (rc == 0) rc = end;
  }
  if (rc == 0) {
    int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) rc = 9;
    if (fd >= 0) ::close(fd);
  }
  if (rc == 0 && std::rename(temp.c_str(), target.c_str()) != 0) rc = 9;
  if (rc != 0) std::remove(temp.c_str());
  if (rc == 0) layout.m_indexPath = target;
  return rc;
}

namespace {

// Reads and checks one track entry at a byte offset: it must lie within one block.
int ReadEntry(CFileBlockSource& file, std::uint64_t offset, _zezTrackProp_t& prop,
              std::string& source, std::size_t& length) {
  std::uint8_t fixed[kEntryFixed];
  if (offset % kBlock + kEntryFixed > kBlock) return ZEZ_NOT_ISO_VOLUME;
  if (int rc = file.ReadBytes(offset, fixed, sizeof fixed)) return rc;
  const std::size_t pathLength = fixed[kEntryPathLength];
  if (offset % kBlock + kEntryFixed + pathLength > kBlock) return ZEZ_NOT_ISO_VOLUME;
  char path[256];
  if (int rc = file.ReadBytes(offset + kEntryFixed, path, pathLength)) return rc;
  const std::uint8_t mode = fixed[kEntryMode];
  const auto blockSize = static_cast<std::int32_t>(Get32(fixed + kEntryBlockSize));
  const auto kind = static_cast<std::int32_t>(static_cast<std::int8_t>(fixed[kEntrySource]));
  if (mode > 4 || static_cast<std::uint32_t>(blockSize) != BlockSizeOfTrackMode(mode) ||
      !KnownSource(kind))
    return ZEZ_NOT_ISO_VOLUME;
  prop = {};
  prop.dwOption1 = fixed[kEntryOption1] != 0;
  prop.bMode = mode;
  prop.eBlkSize = static_cast<eBlockSize>(blockSize);
  prop.dwOption2 = fixed[kEntryOption2] != 0;
  prop.dwEmphasis = fixed[kEntryEmphasis] != 0;
  prop.dwOption3 = static_cast<std::uint32_t>(
      static_cast<std::int32_t>(static_cast<std::int8_t>(fixed[kEntryOption3])));
  prop.bWriteSpeed = fixed[kEntryWriteSpeed];
  prop.eSource = static_cast<eTrackSource>(kind);
  source.assign(path, pathLength);
  length = kEntryFixed + pathLength;
  return 0;
}

}  // namespace

int zezOpen(char const* path, CEdit* status) {
  if (path == nullptr) return 9;
  CFileBlockSource file;
  if (!file.Open(path)) return 9;
  // Read in one go: a tree of many entries is otherwise one small read per record. A file
  // that cannot be read whole is read piece by piece, so its errors stay those of the reads.
  file.ReadWhole();
  std::uint8_t header[kBlock];
  if (int rc = file.ReadBlock(0, header)) return rc;

  // 2. Session from the header.
  CDiscLayout& layout = CDiscLayout::Instance();
  layout.CreateSession(static_cast<eDiscMode>(header[kHeaderMode]));
  _zezSessionProp_t& s = layout.Session()->m_prop;
  s.eMode = static_cast<eDiscMode>(header[kHeaderMode]);
  s.dwOption1 = header[kHeaderOption1];
  s.dwTargetSpace = Get32(header + kHeaderTargetSpace);
  s.dwOption2 = Get32(header + kHeaderOption2);
  s.bFirstTrack = header[kHeaderFirstTrack];
  s.bLastTrack = header[kHeaderFirstTrack];
  s.dwStartAddr = Get32(header + kHeaderStartAddr);
  s.dwCloseMode = header[kHeaderCloseMode];
  s.dwOption3 = header[kHeaderOption3];
  // A naming standard the name rules do not know makes the file unreadable, not the engine.
  if (header[kHeaderNaming] != NS_ISO9660 && header[kHeaderNaming] != NS_JOLIET) return 199;
  s.eNaming = static_cast<eNamingStd>(header[kHeaderNaming]);
  std::vector<ExtensionRecord> extensions;
  if (int rc = ReadExtensionArea(file, header, extensions)) return rc;
  // Without the record (every earlier file) the primary hierarchy has no POSIX entries.
  for (const ExtensionRecord& r : extensions)
    if (r.tag == kTagRockRidge && r.scope == kLayoutScope && r.payload.size() == 1 &&
        r.payload[0] <= 2)
      layout.Session()->m_rockRidge = r.payload[0];
  for (const ExtensionRecord& r : extensions)
    if (r.tag == kTagBoot && r.scope == kLayoutScope &&
        !isofs::DecodeBootSettings(r.payload, layout.Session()->m_boot))
      return 103;

  // 3. Track entries.
  const int count = header[kHeaderEntryCount];
  if (count > kMaxEntries) return ZEZ_NOT_ISO_VOLUME;
  const bool byTable = header[kHeaderEntryLocation] == 1;
  std::set<std::string> reported;
  std::vector<int> trackOfEntry(static_cast<std::size_t>(count) + 1, -1);
  std::uint64_t position = kBlock;  // sequential reading starts at block 1
  for (int i = 0; i < count; ++i) {
    _zezTrackProp_t prop{};
    std::string source;
    std::size_t length = 0;
    std::uint64_t offset = byTable ? Get32(header + kHeaderOffsetTable + 4 * i) : position;
    if (int rc = ReadEntry(file, offset, prop, source, length)) return rc;
    // A decoded track is only taken with its record: kind 7 alone is no known source.
    if (prop.eSource == TS_DECODED && !HasRecord(extensions, kTagTrackDecoded, i + 1)) return 103;
    if (!byTable) {
      position = offset + length;
      // The next entry starts the next block when this one ends its block or only zeros
      // follow in it.
      std::uint64_t blockEnd = (position / kBlock + 1) * kBlock;
      if (position % kBlock == 0) {
        blockEnd = position;
      } else {
        std::vector<std::uint8_t> rest(blockEnd - position);
        bool zeros = file.ReadBytes(position, rest.data(), rest.size()) != 0;
        if (!zeros) {
          zeros = true;
          for (std::uint8_t b : rest) zeros = zeros && b == 0;
        }
        if (zeros) position = blockEnd;
      }
    }
    prop.lpszSource = source.empty() ? nullptr : source.data();
    if (!byTable && prop.eSource != TS_TREE) {
      std::optional<dwhost::FileFacts> facts = dwhost::FindFile(source);
      if (!facts || !facts->exists || facts->isDirectory) {
        if (reported.insert(source).second) {
          std::string text = EngineString(StringId::FileNotFound);
          text.replace(text.find("%1"), 2, source);
          dwhost::MessageBox(text, EngineString(StringId::Caption), MB_OK | MB_ICONEXCLAMATION);
        }
        continue;
      }
    }
    reported.insert(source);
    // Earlier versions set emphasis on every track whatever the user chose: only a file with
    // the extension area says which tracks really have it.
    prop.dwEmphasis = 0;
    for (const ExtensionRecord& r : extensions)
      if (r.tag == kTagTrackEmphasis && r.scope == i + 1 && !r.payload.empty())
        prop.dwEmphasis = r.payload[0] != 0;
    const int before = layout.TrackCount();
    layout.AddTrack(prop);
    if (layout.TrackCount() > before) trackOfEntry[static_cast<std::size_t>(i) + 1] = before;
    for (const ExtensionRecord& r : extensions)
      if (r.tag == kTagTrackCopy && r.scope == i + 1 && !r.payload.empty() &&
          layout.TrackCount() > before)
        layout.Track(before)->m_copyPermitted = r.payload[0] != 0;
  }
  // Records of later versions that ask to be kept go with the layout, moved to their track.
  for (ExtensionRecord& r : extensions) {
    if (r.tag == kTagTrackEmphasis || r.tag == kTagTrackDecoded || r.tag == kTagRockRidge ||
        r.tag == kTagBoot || r.tag == kTagTrackCopy || r.tag == kTagFullNames ||
        r.tag == kTagMediumAttributes || (r.flags & kExtensionKeep) == 0)
      continue;
    if (r.scope != kLayoutScope) {
      if (r.scope > count || trackOfEntry[r.scope] < 0) continue;
      r.scope = static_cast<std::uint8_t>(trackOfEntry[r.scope] + 1);
    }
    layout.m_keptExtensions.push_back(std::move(r));
  }

  // 4. The tree of the first tree track from the index image at block 1.
  for (int i = 0; i < layout.TrackCount(); ++i) {
    if (CVfsVolume* tree = layout.TreeOf(i)) {
      int rc = LoadDirectoryTree(*tree, file, 1, DirReaderMode::Index, status);
      if (rc != 0) return rc;
      const bool joliet = zezGetNamingStd() == NS_JOLIET;
      for (const ExtensionRecord& r : extensions)
        if (r.tag == kTagMediumAttributes && r.scope == kLayoutScope)
          ApplyMediumAttributes(*tree, r.payload, joliet);
      for (const ExtensionRecord& r : extensions)
        if (r.tag == kTagFullNames && r.scope == kLayoutScope)
          ApplyFullNames(*tree, r.payload, joliet);
      break;
    }
  }
  // 5. Positions.
  layout.RefreshPositions();
  layout.m_indexPath = path;
  return 0;
}
