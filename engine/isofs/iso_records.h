// What the image builder writes for each node: identifiers of both hierarchies and the lengths
// of directory and path table records.
#pragma once

#include <cstdint>
#include <string>

#include "isofs/vfs_node.h"

namespace isofs {

inline constexpr std::uint32_t kBlock = 2048;
// Joliet identifiers are cut to the Joliet limit so that no record outgrows its length byte.
inline constexpr std::size_t kJolietIdChars = 64;

inline std::uint32_t BlocksOf(std::uint64_t bytes) {
  return static_cast<std::uint32_t>((bytes + kBlock - 1) / kBlock);
}

// Identifier of a node in the Joliet hierarchy: big-endian UCS-2 of its name.
std::string JolietIdentifier(const CVfsNode* node);
// Identifier of a node in the primary hierarchy (its ISO name), cut to what its record holds.
std::string PrimaryIdentifier(const CVfsNode* node, bool joliet);
// Length of the record of a named entry. In a Joliet volume both hierarchies use the length
// of the Joliet record, so the two copies of a directory break into blocks alike.
std::uint32_t NamedRecordLength(const CVfsNode* node, bool joliet);

// Data length that a record of the node states in one hierarchy. A directory of an earlier
// session that is neither local nor modified is not written again: its records keep the
// lengths its copies have on the medium. Every other node states its own dwSize.
std::uint32_t RecordedSize(const CVfsNode* node, bool jolietCopy);

// Path table record length for an identifier of n bytes.
inline std::uint32_t PathRecordLength(std::size_t n) {
  return static_cast<std::uint32_t>(8 + n + (n & 1));
}

}  // namespace isofs
