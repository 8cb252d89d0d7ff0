// Big-endian fields as they appear in command blocks and drive answers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dwmod {

template <std::size_t N>
struct BigEndian {
  static_assert(N >= 1 && N <= 4);
  std::uint8_t bytes[N];

  constexpr void Set(std::uint32_t value) {
    for (std::size_t i = 0; i < N; ++i)
      bytes[N - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  constexpr std::uint32_t Get() const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < N; ++i) value = (value << 8) | bytes[i];
    return value;
  }
};

using Be16 = BigEndian<2>;
using Be24 = BigEndian<3>;
using Be32 = BigEndian<4>;
static_assert(sizeof(Be16) == 2 && sizeof(Be24) == 3 && sizeof(Be32) == 4);

// Reads a big-endian value of n bytes (n <= 4) at p.
inline std::uint32_t ReadBe(const std::uint8_t* p, std::size_t n) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < n; ++i) value = (value << 8) | p[i];
  return value;
}

// Writes value as n big-endian bytes (n <= 4) at p.
inline void WriteBe(std::uint8_t* p, std::size_t n, std::uint32_t value) {
  for (std::size_t i = 0; i < n; ++i) p[n - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace dwmod
