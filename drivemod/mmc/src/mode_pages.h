// MODE SENSE(10) and MODE SELECT(10) of one page: an 8-byte header, no block descriptor, the
// page from offset 8 (byte 0 page code, byte 1 page length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace mmc {

inline constexpr std::size_t kModeHeader10 = 8;
inline constexpr std::uint8_t kErrorRecoveryPage = 0x01;
inline constexpr std::uint8_t kWriteParametersPage = 0x05;
inline constexpr std::uint8_t kAudioControlPage = 0x0E;
inline constexpr std::uint8_t kCapabilitiesPage = 0x2A;

struct ModeData10 {
  std::uint8_t bytes[kModeHeader10 + 256] = {};
  std::size_t length = 0;  // bytes that arrived, header included
  std::uint8_t* page() { return bytes + kModeHeader10 + BlockDescriptorLength(); }
  const std::uint8_t* page() const { return bytes + kModeHeader10 + BlockDescriptorLength(); }
  std::size_t BlockDescriptorLength() const {
    return std::size_t{bytes[6]} << 8 | std::size_t{bytes[7]};
  }
  // The page's bytes that arrived (code and length bytes included).
  std::size_t PageBytes() const;
};

// MODE SENSE(10) of the current values of a page, judged; a page cut short or with another
// code is malformed (240).
std::uint32_t SensePage(std::uint8_t code, ModeData10& data);
// Changes a page: sense it, let change adjust it, send it back with MODE SELECT(10) (page format,
// header cleared, the block descriptor dropped).
std::uint32_t ChangePage(std::uint8_t code, const std::function<void(std::uint8_t* page)>& change);

}  // namespace mmc
