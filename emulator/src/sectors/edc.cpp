// The sector EDC, a 32-bit CRC computed a byte at a time from a table.
#include <array>

#include "dwemu/sectors.h"

namespace dwemu {
namespace {

// 0x8001801B with its bits reversed, because the EDC shifts least significant bit first.
constexpr std::uint32_t kReflectedPolynomial = 0xD8018001u;

constexpr std::array<std::uint32_t, 256> MakeEdcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) ? kReflectedPolynomial : 0u);
    table[byte] = crc;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kEdcTable = MakeEdcTable();

}  // namespace

std::uint32_t ComputeEdc(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) crc = (crc >> 8) ^ kEdcTable[(crc ^ data[i]) & 0xFFu];
  return crc;
}

}  // namespace dwemu
