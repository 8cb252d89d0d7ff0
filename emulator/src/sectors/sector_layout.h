// Fixed parts of the raw sector layouts shared by synthesis and checking.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dwemu::sectors {

// Sync pattern: one zero byte, ten 0xFF bytes, one zero byte.
inline constexpr std::array<std::uint8_t, 12> kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

inline constexpr std::size_t kModeByteOffset = 15;
inline constexpr std::size_t kUserOffsetMode1 = 16;
inline constexpr std::size_t kEdcOffsetMode1 = 2064;  // EDC over bytes 0..2063
inline constexpr std::size_t kSubheaderOffset = 16;   // two copies of 4 bytes
inline constexpr std::size_t kSubheaderSize = 8;
inline constexpr std::size_t kUserOffsetXa = 24;
inline constexpr std::size_t kEdcOffsetForm1 = 2072;  // EDC over bytes 16..2071
inline constexpr std::size_t kEdcOffsetForm2 = 2348;  // EDC over bytes 16..2347
inline constexpr std::size_t kDataSize = 2048;
inline constexpr std::size_t kForm2DataSize = 2324;
inline constexpr std::size_t kMode2Size = 2336;

// Submode bits of the subheader's third byte.
inline constexpr std::uint8_t kSubmodeData = 0x08;
inline constexpr std::uint8_t kSubmodeForm2 = 0x20;

}  // namespace dwemu::sectors
