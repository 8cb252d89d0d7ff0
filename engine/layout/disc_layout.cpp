// The layout singleton: sessions, tracks, admission rules and position arithmetic.
#include "layout/disc_layout.h"

#include <algorithm>
#include <limits>

#include "dwhost/fs.h"
#include "dwhost/platform.h"
#include "common/decoded_audio.h"
#include "layout/wav_file.h"

namespace {

std::uint32_t ClampToBlocks(std::uint64_t value) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value > kMax ? kMax : value);
}

// Whole file sizes are used here (never their low 32 bits), so an image larger than 4 GB gets
// its true length and fails the space rule instead of passing as a small track.
std::uint32_t BlocksFor(std::uint64_t bytes, std::uint32_t blockSize) {
  if (blockSize == 0) return 0;
  return ClampToBlocks((bytes + blockSize - 1) / blockSize);
}

std::uint32_t TreeLength(CVfsVolume& tree, std::uint32_t start) {
  return std::max(tree.LayOut(start), kMinTrackBlocks);
}

}  // namespace

std::uint32_t FileTrackLength(const std::string& path, eTrackSource source,
                              std::uint32_t blockSize) {
  if (path.empty()) return 0;
  if (source == TS_WAV) {
    // A WAV track is the sound of its data chunk (files without one: everything after
    // the 44-byte header), exactly the bytes the block writer records for it.
    if (const std::optional<dwengine::WavInfo> info = dwengine::ReadWavInfo(path))
      return BlocksFor(dwengine::AudioRangeOf(*info).size, blockSize);
    const std::optional<dwhost::FileFacts> facts = dwhost::FindFile(path);
    if (!facts || facts->isDirectory || facts->size <= dwengine::kCanonicalWavHeader) return 0;
    return BlocksFor(facts->size - dwengine::kCanonicalWavHeader, blockSize);
  }
  if (source == TS_DECODED) {
    // The decoded length, padded with silence to a whole block: what the block writer records.
    dwengine::DecodedAudioFacts audio;
    if (!dwengine::CachedDecodedAudioFacts(path, audio)) return 0;
    return BlocksFor(audio.cdFrames * dwengine::kCdFrameBytes, blockSize);
  }
  const std::optional<dwhost::FileFacts> facts = dwhost::FindFile(path);
  if (!facts || facts->isDirectory) return 0;
  return BlocksFor(facts->size, blockSize);
}

CDiscLayout& CDiscLayout::Instance() {
  // Never destroyed: a layout of many thousand entries would otherwise be taken apart node by
  // node as the process ends, which is all it is good for then.
  static CDiscLayout& layout = *new CDiscLayout;
  return layout;
}

CLayoutSession* CDiscLayout::Session() {
  return m_sessions.empty() ? nullptr : m_sessions.front().get();
}

int CDiscLayout::TrackCount() const { return static_cast<int>(m_tracks.size()); }

CLayoutTrack* CDiscLayout::Track(int index) {
  if (index < 0 || index >= TrackCount()) return nullptr;
  return m_tracks[static_cast<std::size_t>(index)].get();
}

CVfsVolume* CDiscLayout::TreeOf(int index) {
  CLayoutTrack* track = Track(index);
  if (track == nullptr || !track->IsTree()) return nullptr;
  return track->m_tree.get();
}

void CDiscLayout::Clear() {
  m_tracks.clear();
  m_sessions.clear();
  m_previousSession = false;
  m_keptExtensions.clear();
  m_indexPath.clear();
}

void CDiscLayout::CreateSession(eDiscMode mode) {
  Clear();
  auto session = std::make_unique<CLayoutSession>();
  _zezSessionProp_t& prop = session->m_prop;
  prop.eMode = mode;
  prop.dwOption1 = 1;
  prop.dwTargetSpace = kDefaultTargetSpace;
  prop.dwOption2 = 0;
  prop.bFirstTrack = 0;
  prop.bLastTrack = 0;
  prop.dwStartAddr = 0;
  prop.dwCloseMode = 1;
  prop.dwOption3 = 0;
  prop.eNaming = dwhost::PlatformKind() == dwhost::kPlatformWin95 ? NS_JOLIET : NS_ISO9660;
  m_sessions.push_back(std::move(session));
}

std::unique_ptr<CLayoutTrack> CDiscLayout::MakeTrack(const _zezTrackProp_t& prop) {
  auto track = std::make_unique<CLayoutTrack>();
  track->m_prop = prop;
  track->m_prop.lpszSource = nullptr;
  if (prop.eSource != TS_TREE) {
    track->m_source = prop.lpszSource != nullptr ? prop.lpszSource : "";
    const std::uint32_t blockSize =
        prop.eBlkSize > 0 ? static_cast<std::uint32_t>(prop.eBlkSize) : 0;
    track->m_prop.dwLength = FileTrackLength(track->m_source, prop.eSource, blockSize);
  } else {
    track->m_tree = std::make_unique<CVfsVolume>();
    track->m_prop.dwLength = TreeLength(*track->m_tree, track->m_prop.dwStartAddr);
  }
  return track;
}

int CDiscLayout::Admit(std::unique_ptr<CLayoutTrack> track) {
  CLayoutSession* session = Session();
  if (session == nullptr || track == nullptr) return ZEZ_NO_SUCH_ITEM;
  const _zezTrackProp_t& prop = track->m_prop;

  if (prop.dwLength < kMinTrackBlocks) return ZEZ_TRACK_TOO_SHORT;

  // The new track's pre-gap is reserved in this test only; positions carry no gaps.
  const std::uint64_t used = RefreshPositions();
  const std::uint64_t target = session->m_prop.dwTargetSpace;
  if (used >= target || target - used <= std::uint64_t{prop.dwLength} + kPreGapBlocks)
    return ZEZ_MEDIUM_NO_SPACE;

  if (TrackCount() >= kMaxTracks) return ZEZ_TOO_MANY_TRACKS;

  const bool isData = prop.bMode == TM_MODE1 || prop.bMode == TM_M2F1;
  switch (session->m_prop.eMode) {
    case DM_AUDIO:
      if (prop.bMode != TM_CDDA) return ZEZ_AUDIO_ONLY;
      break;
    case DM_CDROM:
      if (!isData) return ZEZ_FIRST_MUST_BE_DATA;
      break;
    case DM_MIXED:
      if (TrackCount() == 0 && !isData) return ZEZ_FIRST_MUST_BE_DATA;
      if (TrackCount() > 0 && prop.bMode != TM_CDDA) return ZEZ_MIXED_ONE_DATA;
      break;
    default:  // CD-ROM/XA, custom and CD-Extra layouts take any mode.
      break;
  }

  track->m_prop.dwStartAddr = ClampToBlocks(used);
  const bool isTree = track->IsTree();
  m_tracks.push_back(std::move(track));
  ++session->m_prop.bLastTrack;
  if (isTree) RefreshPositions();
  return ZEZ_OK;
}

int CDiscLayout::AddTrack(const _zezTrackProp_t& prop) {
  if (Session() == nullptr) return ZEZ_NO_SUCH_ITEM;
  return Admit(MakeTrack(prop));
}

int CDiscLayout::DeleteTrack(int index) {
  if (Track(index) == nullptr) return ZEZ_NO_SUCH_ITEM;
  m_tracks.erase(m_tracks.begin() + index);
  if (CLayoutSession* session = Session(); session != nullptr && session->m_prop.bLastTrack > 0)
    --session->m_prop.bLastTrack;
  return ZEZ_OK;
}

std::uint32_t CDiscLayout::RefreshPositions() {
  const CLayoutSession* session = Session();
  std::uint64_t pos = session != nullptr ? session->m_prop.dwStartAddr : 0;
  for (const std::unique_ptr<CLayoutTrack>& track : m_tracks) {
    track->m_prop.dwStartAddr = ClampToBlocks(pos);
    if (track->IsTree() && track->m_tree != nullptr)
      track->m_prop.dwLength = TreeLength(*track->m_tree, track->m_prop.dwStartAddr);
    pos += track->m_prop.dwLength;
  }
  return ClampToBlocks(pos);
}
