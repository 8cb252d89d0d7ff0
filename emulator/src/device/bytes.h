// Big-endian fields, BCD and MSF conversions shared by the command handlers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dwemu::detail {

inline std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
inline std::uint32_t Be24(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}
inline std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
inline void PutBe16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
inline void PutBe24(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 16);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v);
}
inline void PutBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

inline std::uint8_t ToBcd(int v) { return static_cast<std::uint8_t>(((v / 10) << 4) | (v % 10)); }
inline bool FromBcd(std::uint8_t b, int* v) {
  if ((b >> 4) > 9 || (b & 0x0F) > 9) return false;
  *v = (b >> 4) * 10 + (b & 0x0F);
  return true;
}

struct Msf {
  int minute = 0, second = 0, frame = 0;
};

// An address as the time on the disc: LBA 0 is 00:02:00. Lead-in addresses (below -150) wrap
// around 100 minutes, as the disc's own Q times do.
inline Msf LbaToMsf(std::int32_t lba) {
  std::int64_t x = static_cast<std::int64_t>(lba) + 150;
  if (x < 0) x += 450000;
  Msf m;
  m.minute = static_cast<int>((x / 4500) % 100);
  m.second = static_cast<int>((x / 75) % 60);
  m.frame = static_cast<int>(x % 75);
  return m;
}
inline std::int32_t MsfToLba(int minute, int second, int frame) {
  return (minute * 60 + second) * 75 + frame - 150;
}

}  // namespace dwemu::detail
