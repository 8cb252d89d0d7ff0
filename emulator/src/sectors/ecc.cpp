// P and Q parity of a raw sector: computed for synthesis, and syndromes for checking.
#include "dwemu/sectors.h"
#include "sectors/gf256.h"
#include "sectors/parity_words.h"

namespace dwemu {
namespace sectors {
namespace {

// Fills the two parity bytes (positions n-2 and n-1) of a code word of length n so that both
// syndromes vanish. With A the sum and B the weighted sum of the data bytes, the parity p0, p1
// solve p0 + p1 = A and alpha*p0 + p1 = B, so p0 = (A + B) / (alpha + 1) and p1 = A + p0.
template <typename IndexOf>
void FillParity(std::uint8_t* sector, unsigned plane, unsigned n, IndexOf indexOf) {
  const Gf256& gf = Gf256::Instance();
  std::uint8_t sum = 0;
  std::uint8_t weighted = 0;  // Horner: after all n-2 data bytes, times alpha twice below
  for (unsigned k = 0; k + 2 < n; ++k) {
    const std::uint8_t value = sector[PlaneOffset(plane, indexOf(k))];
    sum ^= value;
    weighted = gf.MulAlpha(weighted) ^ value;
  }
  weighted = gf.MulAlpha(gf.MulAlpha(weighted));
  const std::uint8_t p0 = gf.Div(static_cast<std::uint8_t>(sum ^ weighted), gf.Exp(1) ^ 1);
  const std::uint8_t p1 = static_cast<std::uint8_t>(sum ^ p0);
  sector[PlaneOffset(plane, indexOf(n - 2))] = p0;
  sector[PlaneOffset(plane, indexOf(n - 1))] = p1;
}

template <typename IndexOf>
Syndromes WordSyndromes(const std::uint8_t* sector, unsigned plane, unsigned n, IndexOf indexOf) {
  const Gf256& gf = Gf256::Instance();
  Syndromes result;
  for (unsigned k = 0; k < n; ++k) {
    const std::uint8_t value = sector[PlaneOffset(plane, indexOf(k))];
    result.sum ^= value;
    result.weighted = gf.MulAlpha(result.weighted) ^ value;
  }
  return result;
}

}  // namespace

Syndromes PSyndromes(const std::uint8_t* sector, unsigned plane, unsigned column) {
  return WordSyndromes(sector, plane, kPLength, [column](unsigned k) { return PIndex(column, k); });
}

Syndromes QSyndromes(const std::uint8_t* sector, unsigned plane, unsigned diagonal) {
  return WordSyndromes(sector, plane, kQLength,
                       [diagonal](unsigned k) { return QIndex(diagonal, k); });
}

}  // namespace sectors

void ComputeEccP(std::uint8_t sector[kRawSectorSize]) {
  using namespace sectors;
  for (unsigned plane = 0; plane < 2; ++plane)
    for (unsigned column = 0; column < kPColumns; ++column)
      FillParity(sector, plane, kPLength, [column](unsigned k) { return PIndex(column, k); });
}

void ComputeEccQ(std::uint8_t sector[kRawSectorSize]) {
  using namespace sectors;
  for (unsigned plane = 0; plane < 2; ++plane)
    for (unsigned diagonal = 0; diagonal < kQDiagonals; ++diagonal)
      FillParity(sector, plane, kQLength, [diagonal](unsigned k) { return QIndex(diagonal, k); });
}

}  // namespace dwemu
