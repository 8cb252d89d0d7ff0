// What the image builder writes for each node: identifiers of both hierarchies, the order of
// the records in each copy of a directory and the lengths of directory and path table records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "isofs/vfs_node.h"
#include "isofs/rock_ridge_kind.h"

namespace isofs {

inline constexpr std::uint32_t kBlock = 2048;
// Joliet identifiers are cut to the Joliet limit so that no record outgrows its length byte.
inline constexpr std::size_t kJolietIdChars = 64;

inline std::uint32_t BlocksOf(std::uint64_t bytes) {
  return static_cast<std::uint32_t>((bytes + kBlock - 1) / kBlock);
}

// Which copy of a directory is written, and for which image. The index image keeps the records
// of both copies in name order with the lengths of the Joliet records (its reader pairs them
// record by record); the image on the medium follows the order the standards give each copy.
struct RecordCopy {
  bool joliet = false;  // the Joliet copy
  bool index = false;   // the index image
};

// Identifier of a node in the Joliet hierarchy: big-endian UCS-2 of its name.
std::string JolietIdentifier(const CVfsNode* node);
// Identifier of a node in the primary hierarchy: its ISO name, cut to what its record holds.
// On the medium a file's identifier carries the version ";1" (after a "." when the name has
// none); the index image keeps the bare name.
std::string PrimaryIdentifier(const CVfsNode* node, bool joliet, bool index = true);
// Identifier of a record of one copy.
std::string RecordIdentifier(const CVfsNode* node, bool jolietVolume, RecordCopy copy);
// Length of the record of a named entry in one copy. In the index image of a Joliet volume
// both hierarchies use the length of the Joliet record, so the two copies break into blocks
// alike.
// kind: what the record of the primary copy on the medium is (a placeholder or a moved folder
// carries one more entry).
std::uint32_t RecordLength(const CVfsNode* node, bool jolietVolume, RecordCopy copy,
                           RecordKind kind = RecordKind::Entry);
// The children of a directory in the order of their records in one copy: the primary copy by
// identifier (name, then extension, each padded with spaces), the Joliet copy by UCS-2 code
// units, the index image in name order.
std::vector<const CVfsNode*> RecordOrder(const CVfsDirNode* dir, bool jolietVolume,
                                         RecordCopy copy);
// The order of two primary identifiers (<0, 0, >0); ties of name and extension put the higher
// version first.
int ComparePrimaryIdentifiers(std::string_view a, std::string_view b);
// The order of two Joliet identifiers: UCS-2 code units, a prefix first.
int CompareJolietIdentifiers(std::string_view a, std::string_view b);

// Data length that a record of the node states in one hierarchy. A directory of an earlier
// session that is neither local nor modified is not written again: its records keep the
// lengths its copies have on the medium. Every other node states its own dwSize.
std::uint32_t RecordedSize(const CVfsNode* node, bool jolietCopy);

// Path table record length for an identifier of n bytes.
inline std::uint32_t PathRecordLength(std::size_t n) {
  return static_cast<std::uint32_t>(8 + n + (n & 1));
}

// Writes the 7-byte recording date and time of a directory record (also Rock Ridge's short
// time form): UTC calendar time with offset 0, the same moment for every reader in every time
// zone; zeros for a moment the form cannot hold.
void PutRecordTime(std::uint8_t* p, std::int32_t seconds);

}  // namespace isofs
