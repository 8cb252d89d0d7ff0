// Independent reference computations for the sector tests, written from the code definitions
// (ECMA-130 clause 14 and Annex A) rather than from the library's tables:
//  - the EDC as a plain polynomial division, bit by bit, of the data read least significant
//    bit first by P(x) = (x^16+x^15+x^2+1)(x^16+x^2+x+1);
//  - GF(2^8) products by shift and add, reduced by x^8+x^4+x^3+x^2+1;
//  - the P and Q syndromes from their check matrices over the two byte planes.
// Two parity bytes per code word and two independent check rows mean the parity is the only
// solution of "all syndromes zero", so zero syndromes prove the parity right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sectors_reference {

// Remainder of M(x) * x^32 modulo P(x), M taken bit by bit with each byte's bit 0 first (the
// highest power). The stored EDC holds the remainder's x^31 coefficient in bit 0 of its first
// byte, so the value comparable to a little-endian load is the remainder with its bits reversed.
inline std::uint32_t EdcByDivision(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t generator = 0x18001801BULL;  // degree 32
  std::uint64_t remainder = 0;
  auto shiftIn = [&](unsigned bit) {
    remainder = (remainder << 1) | bit;
    if (remainder & (1ULL << 32)) remainder ^= generator;
  };
  for (std::size_t i = 0; i < size; ++i)
    for (int bit = 0; bit < 8; ++bit) shiftIn((data[i] >> bit) & 1u);
  for (int bit = 0; bit < 32; ++bit) shiftIn(0);
  std::uint32_t reversed = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (remainder & (1ULL << bit)) reversed |= 1u << (31 - bit);
  return reversed;
}

inline std::uint8_t GfMultiply(std::uint8_t a, std::uint8_t b) {
  unsigned product = 0;
  unsigned shifted = a;
  for (int bit = 0; bit < 8; ++bit) {
    if (b & (1u << bit)) product ^= shifted;
    shifted <<= 1;
    if (shifted & 0x100) shifted ^= 0x11D;
  }
  return static_cast<std::uint8_t>(product);
}

inline std::uint8_t AlphaPower(unsigned power) {
  std::uint8_t value = 1;
  for (unsigned i = 0; i < power; ++i) value = GfMultiply(value, 2);
  return value;
}

// Counts the P and Q code words (over both planes) whose syndromes are not zero.
inline int NonZeroSyndromes(const std::uint8_t* sector) {
  int failing = 0;
  for (int plane = 0; plane < 2; ++plane) {
    std::vector<std::uint8_t> v(1170);
    for (int n = 0; n < 1170; ++n) v[n] = sector[12 + 2 * n + plane];
    // P: Vp(Np, Mp) = V(43*Mp + Np), Mp = 0..25, check rows 1 and alpha^(25-Mp).
    for (int np = 0; np < 43; ++np) {
      std::uint8_t s0 = 0, s1 = 0;
      for (int mp = 0; mp < 26; ++mp) {
        const std::uint8_t value = v[43 * mp + np];
        s0 ^= value;
        s1 ^= GfMultiply(AlphaPower(25 - mp), value);
      }
      failing += (s0 | s1) != 0;
    }
    // Q: Vq(Nq, Mq) = V((44*Mq + 43*Nq) mod 1118) for Mq < 43, V(1118 + Nq) and V(1144 + Nq)
    // for Mq = 43, 44; check rows 1 and alpha^(44-Mq).
    for (int nq = 0; nq < 26; ++nq) {
      std::uint8_t s0 = 0, s1 = 0;
      for (int mq = 0; mq < 45; ++mq) {
        const int index = mq < 43 ? (44 * mq + 43 * nq) % 1118 : (mq == 43 ? 1118 : 1144) + nq;
        const std::uint8_t value = v[index];
        s0 ^= value;
        s1 ^= GfMultiply(AlphaPower(44 - mq), value);
      }
      failing += (s0 | s1) != 0;
    }
  }
  return failing;
}

inline std::uint32_t LoadLe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

}  // namespace sectors_reference
