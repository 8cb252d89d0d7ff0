// A judge of the record order of an ISO 9660 image: every directory of the primary hierarchy
// sorted by identifier (name, then extension, each padded with spaces, higher version first),
// every directory of a Joliet hierarchy by UCS-2 code units, no identifier twice among its
// siblings, and both path tables of each hierarchy ordered by level, parent number and
// identifier.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dwtesting {

// The problems found, one line each; empty when the image is in order. start is the block
// address the image was laid out for (its extents are absolute).
std::vector<std::string> IsoOrderProblems(const std::string& imagePath, std::uint32_t start = 0);

}  // namespace dwtesting
