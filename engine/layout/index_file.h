// The index file (.cdx): the session record, one entry per track and, for a tree track, the
// index image of its directory tree. Block 0 is the header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace indexfile {

inline constexpr std::size_t kHeaderTargetSpace = 27;
inline constexpr std::size_t kHeaderOption2 = 31;
inline constexpr std::size_t kHeaderMode = 35;
inline constexpr std::size_t kHeaderEntryLocation = 36;  // 1: entries found through the table
inline constexpr std::size_t kHeaderOption1 = 47;
inline constexpr std::size_t kHeaderFirstTrack = 52;
inline constexpr std::size_t kHeaderLastTrack = 53;
inline constexpr std::size_t kHeaderStartAddr = 54;
inline constexpr std::size_t kHeaderCloseMode = 63;
inline constexpr std::size_t kHeaderOption3 = 64;
inline constexpr std::size_t kHeaderNaming = 65;
inline constexpr std::size_t kHeaderEntryCount = 1023;
inline constexpr std::size_t kHeaderOffsetTable = 1024;

// Track entry: 12 fixed bytes and the source path.
inline constexpr std::size_t kEntryFixed = 12;
inline constexpr std::size_t kEntryOption1 = 0;
inline constexpr std::size_t kEntryMode = 1;
inline constexpr std::size_t kEntryBlockSize = 2;
inline constexpr std::size_t kEntryOption2 = 6;
inline constexpr std::size_t kEntryEmphasis = 7;
inline constexpr std::size_t kEntryOption3 = 8;
inline constexpr std::size_t kEntryWriteSpeed = 9;
inline constexpr std::size_t kEntrySource = 10;
inline constexpr std::size_t kEntryPathLength = 11;

inline constexpr int kMaxEntries = 99;

}  // namespace indexfile
