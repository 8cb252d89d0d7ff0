// The one layout of the process: its session, its tracks in order, and the admission rules and
// position arithmetic that every layout, tree, index-file and recording function works through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dwlayout/layout.h"
#include "isofs/el_torito.h"
#include "isofs/vfs_volume.h"
#include "layout/index_extension.h"

// A layout holds at most this many tracks.
inline constexpr int kMaxTracks = 99;
// 4 seconds: the shortest track a disc may carry.
inline constexpr std::uint32_t kMinTrackBlocks = 300;
// Pre-gap kept free before a new track when testing the space left on the medium.
inline constexpr std::uint32_t kPreGapBlocks = 150;
// 74 minutes × 60 × 75.
inline constexpr std::uint32_t kDefaultTargetSpace = 333000;
// The longest source path the index file can keep: it stores a path's length in one byte.
// Longer paths are refused where they enter the layout, so what is saved is what is recorded.
inline constexpr std::size_t kMaxSourcePathLength = 255;

class CLayoutSession {
 public:
  _zezSessionProp_t m_prop{};
  int m_rockRidge = 0;         // zezGetRockRidge
  isofs::BootSettings m_boot;  // zezGetBoot
};

class CLayoutTrack {
 public:
  // m_prop.lpszSource is always null inside the engine; the path lives in m_source.
  _zezTrackProp_t m_prop{};
  std::string m_source;
  std::unique_ptr<CVfsVolume> m_tree;    // only for TS_TREE tracks
  std::uint32_t m_indexEntryOffset = 0;  // byte offset of its entry in the last index file
  bool m_copyPermitted = false;          // recorded copy permitted whatever the recording's choice

  bool IsTree() const { return m_prop.eSource == TS_TREE; }
  bool IsFileSourced() const { return m_prop.eSource != TS_TREE; }
};

class CDiscLayout {
 public:
  static CDiscLayout& Instance();

  CLayoutSession* Session();  // nullptr before the first zezNew / zezOpen
  int TrackCount() const;
  CLayoutTrack* Track(int index);  // nullptr outside the track list
  CVfsVolume* TreeOf(int index);   // nullptr unless a tree track with its tree

  // Destroys every session and track and clears the previous-session flag.
  void Clear();
  // Clears the layout and creates session 0 with its defaults and the given mode.
  void CreateSession(eDiscMode mode);

  // Builds a track from a record as zezAddTrack does: copies the record, takes the path and
  // computes the length from the file, or makes an empty tree for a TS_TREE record.
  static std::unique_ptr<CLayoutTrack> MakeTrack(const _zezTrackProp_t& prop);
  // Applies the admission rules in order; on success appends the track and counts it in the
  // session. Returns 0 or the code of the first failing rule (the track is then destroyed).
  int Admit(std::unique_ptr<CLayoutTrack> track);
  // MakeTrack followed by Admit: the body of zezAddTrack, also used when loading an index file.
  int AddTrack(const _zezTrackProp_t& prop);
  // Removes a track and uncounts it from the session. Returns 0, or 1 when there is none.
  int DeleteTrack(int index);

  // Assigns every track's start from the session's start, lays tree tracks out at their start
  // (recomputing their lengths) and returns the end position.
  std::uint32_t RefreshPositions();

  // Set when the directory of the medium's last session has been read into the tree track;
  // stays set until the layout is replaced.
  bool m_previousSession = false;
  // The index file the layout was last saved to or opened from (empty: none).
  std::string m_indexPath;
  // Records of the index file's extension area that a later version asked to keep.
  std::vector<indexfile::ExtensionRecord> m_keptExtensions;

 private:
  CDiscLayout() = default;

  std::vector<std::unique_ptr<CLayoutSession>> m_sessions;
  std::vector<std::unique_ptr<CLayoutTrack>> m_tracks;
};

// Length in blocks of a file-sourced track from its source file: file size ÷ block size rounded
// up; a WAV track counts only its RIFF data chunk. 0 when the file is missing or empty.
std::uint32_t FileTrackLength(const std::string& path, eTrackSource source,
                              std::uint32_t blockSize);
