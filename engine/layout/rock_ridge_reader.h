// Reading the Rock Ridge entries of a directory record of an earlier session: the POSIX
// attributes (PX), times (TF), the full name (NM), a link's target (SL), continued through
// continuation areas (CE), and the relocation marks (RE, CL). Every length and location is
// checked against the record and the source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "isofs/vfs_node.h"

class IDirBlockSource;

struct RockRidgeFacts {
  bool sharing = false;  // SP: the record opens a tree that uses system use entries
  std::optional<CVfsNode::PosixFacts> posix;  // PX, with TF's access and change times
  std::optional<std::int32_t> modified;       // TF
  std::optional<std::string> name;            // NM
  std::optional<std::string> link;            // SL
  bool relocated = false;                     // RE: listed where its placeholder points
  std::optional<std::uint32_t> childLink;     // CL: the moved folder's extent
};

// The facts of the system use bytes of one record (skip: bytes the tree's SP says to skip).
RockRidgeFacts ReadRockRidge(IDirBlockSource& source, const std::string& systemUse,
                             std::uint32_t skip);
