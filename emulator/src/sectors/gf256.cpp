// Tables of GF(2^8) built once from the primitive polynomial.
#include "sectors/gf256.h"

namespace dwemu::sectors {

Gf256::Gf256() {
  unsigned value = 1;
  for (unsigned power = 0; power < 255; ++power) {
    exp_[power] = static_cast<std::uint8_t>(value);
    // The second copy serves sums of logarithms: Mul reaches index 508 at most, Div 509.
    exp_[power + 255] = static_cast<std::uint8_t>(value);
    log_[value] = power;
    value <<= 1;
    // Reduces back to eight bits: 0x80 doubles to 0x100, which becomes 0x1D.
    if (value & 0x100) value ^= 0x11D;
  }
  exp_[510] = exp_[0];
  exp_[511] = exp_[1];
  for (unsigned a = 0; a < 256; ++a) {
    unsigned doubled = a << 1;
    if (doubled & 0x100) doubled ^= 0x11D;
    mulAlpha_[a] = static_cast<std::uint8_t>(doubled);
  }
}

const Gf256& Gf256::Instance() {
  // Built on the first call; C++ makes this initialization thread-safe.
  static const Gf256 field;
  return field;
}

}  // namespace dwemu::sectors
