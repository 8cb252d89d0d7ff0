// Pairing the records of a directory's primary copy with those of its Joliet copy, so that
// every entry read from a disc keeps its own long name, its own data and (for a directory) its
// own two extents. Discs written by this system sort both copies alike and pair record by
// record; other writers sort the primary copy by ISO name and the Joliet copy by long name, so
// their records are paired by what they share: a file's extent and length, a directory's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DirRecordKey {
  std::uint32_t extent = 0;
  std::uint32_t size = 0;
  std::uint8_t flags = 0;  // bit 1: directory
  std::string id;          // identifier bytes as recorded (UCS-2 big-endian in a Joliet copy)
};

// For each primary record, the index of its Joliet record, or -1 when it has none ("." and
// ".." records, and entries missing from the Joliet copy).
std::vector<int> PairJolietRecords(const std::vector<DirRecordKey>& primary,
                                   const std::vector<DirRecordKey>& joliet);
