// The exported layout functions: sessions, tracks, positions and space of the one layout.
#include <algorithm>
#include <cstring>

#include "dwlayout/layout.h"
#include "common/source_files.h"
#include "layout/disc_layout.h"

namespace {

// Exported calls reach the one CDiscLayout instance through Layout() and act on its single session
// or on a track found by index, so what one call stores the next one sees. With no session, the
// session setters change nothing and may still return ZEZ_OK, while the getters give a default or
// ZEZ_NO_SUCH_ITEM. Track calls check the index through Track(), which gives null for an unknown
// one. The space and total calls refresh the positions before they read them.
CDiscLayout& Layout() { return CDiscLayout::Instance(); }

}  // namespace

int zezNew(eDiscMode mode, int withTree) {
  CDiscLayout& layout = Layout();
  layout.CreateSession(mode);
  // Only a DM_CDROM session gets the tree track here; for another mode withTree is ignored.
  if (mode == DM_CDROM && withTree != 0) {
    _zezTrackProp_t tree{};
    tree.dwOption1 = 1;
    tree.bMode = TM_MODE1;
    tree.eBlkSize = BS_2048;
    tree.bWriteSpeed = 2;
    tree.dwLength = kMinTrackBlocks;
    tree.eSource = TS_TREE;
    layout.AddTrack(tree);
  }
  return ZEZ_OK;
}

int zezGetNrSession() { return Layout().Session() != nullptr ? 1 : 0; }

// This version keeps one session: every session index addresses it.
int zezGetSessionProp(int /*session*/, _zezSessionProp_t* prop) {
  const CLayoutSession* session = Layout().Session();
  // A missing session is an error here, whereas zezSetSessionProp answers ZEZ_OK for the same
  // case.
  if (session == nullptr || prop == nullptr) return ZEZ_NO_SUCH_ITEM;
  *prop = session->m_prop;
  return ZEZ_OK;
}

namespace {
// The naming standards a tree is built by; any other value would reach the name rules unchecked.
bool KnownNaming(int naming) { return naming == NS_ISO9660 || naming == NS_JOLIET; }
}  // namespace

int zezSetSessionProp(int /*session*/, _zezSessionProp_t* prop) {
  CLayoutSession* session = Layout().Session();
  if (session == nullptr || prop == nullptr) return ZEZ_OK;
  if (!KnownNaming(prop->eNaming)) {
    // An unknown naming standard refuses only that field: the others are stored all the same, so
    // ZEZ_BAD_NAME does not mean the session is unchanged.
    const eNamingStd kept = session->m_prop.eNaming;
    session->m_prop = *prop;
    session->m_prop.eNaming = kept;
    return ZEZ_BAD_NAME;
  }
  session->m_prop = *prop;
  return ZEZ_OK;
}

int zezSetTargetSpace(std::uint32_t blocks) {
  if (CLayoutSession* session = Layout().Session()) session->m_prop.dwTargetSpace = blocks;
  return ZEZ_OK;
}

eNamingStd zezGetNamingStd() {
  const CLayoutSession* session = Layout().Session();
  return session != nullptr ? session->m_prop.eNaming : NS_ISO9660;
}

void zezSetNamingStd(eNamingStd naming) {
  // With no result to return, an unknown value is dropped silently and the old standard stays.
  if (!KnownNaming(naming)) return;
  if (CLayoutSession* session = Layout().Session()) session->m_prop.eNaming = naming;
}

int zezGetRockRidge() {
  const CLayoutSession* session = Layout().Session();
  return session != nullptr ? session->m_rockRidge : 0;
}

int zezSetRockRidge(int setting) {
  // The range is tested before the session is looked up, so a bad setting is reported even when
  // there is no session.
  if (setting < 0 || setting > 2) return ZEZ_BAD_NAME;
  if (CLayoutSession* session = Layout().Session()) session->m_rockRidge = setting;
  return ZEZ_OK;
}

int zezSetBoot(const char* biosPath, int infoTable, int loadSize, const char* efiPath) {
  isofs::BootSettings s;
  s.biosImage = biosPath != nullptr ? biosPath : "";
  s.efiImage = efiPath != nullptr ? efiPath : "";
  // All checks come before the session is touched, so a refused call leaves the earlier boot
  // settings whole. The load size bounds also make the cast to 16 bits below lossless.
  if (s.biosImage.size() > kMaxSourcePathLength || s.efiImage.size() > kMaxSourcePathLength ||
      loadSize < 1 || loadSize > 0xFFFF)
    return ZEZ_BAD_NAME;
  s.infoTable = infoTable != 0;
  s.loadSize = static_cast<std::uint16_t>(loadSize);
  if (CLayoutSession* session = Layout().Session()) session->m_boot = s;
  return ZEZ_OK;
}

int zezGetBoot(char* biosPath, int biosSize, int* infoTable, int* loadSize, char* efiPath,
               int efiSize) {
  const CLayoutSession* session = Layout().Session();
  const isofs::BootSettings s = session != nullptr ? session->m_boot : isofs::BootSettings{};
  // Copies at most size - 1 characters and always ends the text: a 20-character path in an 8-byte
  // buffer yields 7 characters and the zero. A null buffer or a size of zero or less is skipped,
  // so a caller may ask for just some of the values.
  auto copy = [](const std::string& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  };
  copy(s.biosImage, biosPath, biosSize);
  copy(s.efiImage, efiPath, efiSize);
  if (infoTable) *infoTable = s.infoTable ? 1 : 0;
  if (loadSize) *loadSize = s.loadSize;
  return ZEZ_OK;
}

int zezAddTrack(_zezTrackProp_t* prop) {
  if (prop == nullptr) return ZEZ_NO_SUCH_ITEM;
  // A tree track's lpszSource is not looked at, and a null path passes both tests. The length is
  // checked first, so IsSpecialFile only sees paths within the limit.
  if (prop->eSource != TS_TREE && prop->lpszSource != nullptr &&
      std::strlen(prop->lpszSource) > kMaxSourcePathLength)
    return ZEZ_BAD_NAME;
  if (prop->eSource != TS_TREE && prop->lpszSource != nullptr &&
      dwengine::IsSpecialFile(prop->lpszSource))
    return ZEZ_NOT_REGULAR_FILE;
  return Layout().AddTrack(*prop);
}

int zezDeleteTrack(int track) { return Layout().DeleteTrack(track); }

int zezGetTrackProp(int index, _zezTrackProp_t* prop, int pathSize) {
  const CLayoutTrack* track = Layout().Track(index);
  if (track == nullptr || prop == nullptr) return ZEZ_NO_SUCH_ITEM;
  // The struct copy below overwrites lpszSource, so the caller's buffer pointer is saved first and
  // put back afterwards.
  char* const buffer = prop->lpszSource;
  *prop = track->m_prop;
  prop->lpszSource = buffer;
  if (track->IsFileSourced() && pathSize > 0 && buffer != nullptr) {
    const std::size_t size = static_cast<std::size_t>(pathSize);
    // Clearing the whole buffer also supplies the end of the text, since at most size - 1 bytes
    // are copied over it. pathSize must therefore not exceed the buffer's real size.
    std::memset(buffer, 0, size);
    const std::size_t n = std::min(track->m_source.size(), size - 1);
    std::memcpy(buffer, track->m_source.data(), n);
  }
  return ZEZ_OK;
}

int zezSetTrackProp(int index, _zezTrackProp_t* prop) {
  CLayoutTrack* track = Layout().Track(index);
  if (track == nullptr || prop == nullptr) return ZEZ_NO_SUCH_ITEM;
  if (prop->eSource != TS_TREE && prop->lpszSource != nullptr &&
      std::strlen(prop->lpszSource) > kMaxSourcePathLength)
    return ZEZ_BAD_NAME;
  if (prop->eSource != TS_TREE && prop->lpszSource != nullptr &&
      dwengine::IsSpecialFile(prop->lpszSource))
    return ZEZ_NOT_REGULAR_FILE;
  track->m_prop = *prop;
  // The path is kept as text in m_source, so the track does not depend on the caller's pointer
  // after the call.
  track->m_prop.lpszSource = nullptr;
  track->m_source = prop->lpszSource != nullptr ? prop->lpszSource : "";
  if (track->IsFileSourced()) {
    const std::uint32_t blockSize =
        prop->eBlkSize > 0 ? static_cast<std::uint32_t>(prop->eBlkSize) : 0;
    // For a file track the length worked out from the file replaces the caller's dwLength; other
    // tracks keep what was passed. A negative block size goes in as 0 instead of wrapping to a
    // huge unsigned number.
    track->m_prop.dwLength = FileTrackLength(track->m_source, track->m_prop.eSource, blockSize);
  }
  return ZEZ_OK;
}

void zezGetSpace(std::uint32_t* targetSpace, std::uint32_t* endPosition) {
  CDiscLayout& layout = Layout();
  const CLayoutSession* session = layout.Session();
  // Refreshes even when endPosition is null, so the call updates the layout as well as reporting
  // on it.
  const std::uint32_t end = layout.RefreshPositions();
  if (targetSpace != nullptr) *targetSpace = session != nullptr ? session->m_prop.dwTargetSpace : 0;
  if (endPosition != nullptr) *endPosition = end;
}

void zezRefreshPosition() { Layout().RefreshPositions(); }

int zezGetTotalEntry() {
  CDiscLayout& layout = Layout();
  const CLayoutTrack* first = layout.Track(0);
  if (first == nullptr) return 0;
  // The first track decides what is counted: tracks when it comes from a file, otherwise the
  // entries in the root of its tree.
  if (first->IsFileSourced()) return layout.TrackCount();
  const CVfsVolume* tree = layout.TreeOf(0);
  return tree != nullptr ? tree->RootEntryCount() : 0;
}

int zezSetTrackCopy(int index, int permitted) {
  CLayoutTrack* track = Layout().Track(index);
  if (track == nullptr) return ZEZ_NO_SUCH_ITEM;
  track->m_copyPermitted = permitted != 0;
  return ZEZ_OK;
}

int zezGetTrackCopy(int index) {
  const CLayoutTrack* track = Layout().Track(index);
  // -1 means no such track, which keeps it apart from 0, copying not permitted.
  return track == nullptr ? -1 : track->m_copyPermitted ? 1 : 0;
}

std::uint32_t zezGetTotalBlk() {
  CDiscLayout& layout = Layout();
  layout.RefreshPositions();
  // Summed in 64 bits and capped: two tracks of 0x80000000 blocks give 0xFFFFFFFF, where a 32-bit
  // sum would wrap to 0.
  std::uint64_t total = 0;
  for (int i = 0; i < layout.TrackCount(); ++i) total += layout.Track(i)->m_prop.dwLength;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
}
