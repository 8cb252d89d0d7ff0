// The P and Q code words of a raw sector (ECMA-130, Annex A).
//
// Bytes 12 to 2351 are 1170 16-bit words; the low bytes and the high bytes of the words form two
// planes of 1170 bytes each, coded alike and independently. In each plane:
//  - P: the first 1118 bytes stand in 26 rows of 43; each of the 43 columns is a (26,24)
//    Reed-Solomon code word whose last two bytes (rows 24, 25) are the P parity.
//  - Q: 26 diagonals of 43 bytes taken from those 1118 bytes (step 44 modulo 1118), each followed
//    by its two Q parity bytes stored at 1118 + d and 1144 + d: (45,43) code words.
// Both codes have the check rows (1 1 ... 1) and (alpha^(n-1) ... alpha 1).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dwemu::sectors {

inline constexpr unsigned kPlaneBytes = 1170;
inline constexpr unsigned kPColumns = 43;
inline constexpr unsigned kPLength = 26;
inline constexpr unsigned kQDiagonals = 26;
inline constexpr unsigned kQLength = 45;
inline constexpr unsigned kPCoveredBytes = kPColumns * kPLength;  // 1118

// Sector byte offset of byte `index` of a plane (0: low bytes, 1: high bytes).
constexpr std::size_t PlaneOffset(unsigned plane, unsigned index) { return 12 + 2 * index + plane; }

// Plane index of position `k` (0..25) of P column `column`.
constexpr unsigned PIndex(unsigned column, unsigned k) { return kPColumns * k + column; }

// Plane index of position `k` (0..44) of Q diagonal `diagonal`.
constexpr unsigned QIndex(unsigned diagonal, unsigned k) {
  if (k < kQLength - 2) return (44 * k + 43 * diagonal) % kPCoveredBytes;
  return kPCoveredBytes + (k - (kQLength - 2)) * kQDiagonals + diagonal;
}

struct Syndromes {
  std::uint8_t sum = 0;       // S0: plain sum of the code word
  std::uint8_t weighted = 0;  // S1: sum of alpha^(n-1-k) times byte k
  bool Zero() const { return sum == 0 && weighted == 0; }
};

// Syndromes of one code word of a sector.
Syndromes PSyndromes(const std::uint8_t* sector, unsigned plane, unsigned column);
Syndromes QSyndromes(const std::uint8_t* sector, unsigned plane, unsigned diagonal);

}  // namespace dwemu::sectors
