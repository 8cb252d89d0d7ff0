// Arithmetic in GF(2^8) as the CD parity uses it: primitive polynomial x^8+x^4+x^3+x^2+1
// (0x11D), primitive element alpha = x (the byte 0x02).
#pragma once

#include <array>
#include <cstdint>

namespace dwemu::sectors {

class Gf256 {
 public:
  static const Gf256& Instance();

  std::uint8_t Exp(unsigned power) const { return exp_[power % 255]; }
  // Logarithm to base alpha; value must not be zero.
  unsigned Log(std::uint8_t value) const { return log_[value]; }
  std::uint8_t Mul(std::uint8_t a, std::uint8_t b) const {
    if (a == 0 || b == 0) return 0;
    return exp_[log_[a] + log_[b]];
  }
  // a / b with b non-zero.
  std::uint8_t Div(std::uint8_t a, std::uint8_t b) const {
    if (a == 0) return 0;
    return exp_[log_[a] + 255 - log_[b]];
  }
  std::uint8_t MulAlpha(std::uint8_t a) const { return mulAlpha_[a]; }

 private:
  Gf256();
  std::array<std::uint8_t, 512> exp_{};  // doubled so that Mul needs no modulo
  std::array<unsigned, 256> log_{};
  std::array<std::uint8_t, 256> mulAlpha_{};
};

}  // namespace dwemu::sectors
