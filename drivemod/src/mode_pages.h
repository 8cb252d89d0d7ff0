// Mode parameter pages of recorder model 1 and the read-then-modify rule for changing them.
//
// MODE SENSE and MODE SELECT of six bytes carry a 4-byte header (byte 0 mode data length, byte 3
// block descriptor length, 8), one 8-byte block descriptor (byte 0 density, bytes 5-7 block
// length) and the page from offset 12 (byte 0 page code, byte 1 page length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "command.h"

namespace kx {

inline constexpr std::size_t kModeHeader = 4;
inline constexpr std::size_t kBlockDescriptor = 4;  // offset of the block descriptor
inline constexpr std::size_t kPage = 12;            // offset of the page
inline constexpr std::size_t kLargestModeData = 32;

struct ModePage {
  std::uint8_t code;
  std::uint8_t senseLength;  // bytes asked for and written back
  std::uint8_t senseFlags;   // request flags of its MODE SENSE
};

inline constexpr ModePage kErrorRecoveryPage{0x01, 20, 0x08};
inline constexpr ModePage kAudioControlPage{0x0E, 28, 0x08};
inline constexpr ModePage kSpeedPage{0x20, 16, 0x08};
inline constexpr ModePage kVendorWritePage{0x22, 32, 0x00};
inline constexpr ModePage kWriteModePage{0x23, 16, 0x08};
inline constexpr ModePage kDiscFormatPage{0x24, 24, 0x00};
inline constexpr ModePage kMediumStatusPage{0x25, 16, 0x00};

// Mode data of one page, zeroed before the drive fills it.
struct ModeData {
  std::uint8_t bytes[kLargestModeData] = {};
  std::uint8_t* page() { return bytes + kPage; }
  const std::uint8_t* page() const { return bytes + kPage; }
};

Request ModeSenseRequest(const ModePage& page, ModeData& data);
Request ModeSelectRequest(ModeData& data, std::uint8_t length);

// MODE SENSE of a page, judged.
std::uint32_t SensePage(const ModePage& page, ModeData& data);
// MODE SELECT of length bytes, judged.
std::uint32_t SelectPage(ModeData& data, std::uint8_t length);

// Changes a page: MODE SENSE, clear the mode data length, set the page code and page length,
// let change adjust the fields (a non-zero result stops before anything is written), then
// MODE SELECT of the same length. Every other byte goes back as sensed.
std::uint32_t ChangePage(const ModePage& page, std::uint8_t pageLength,
                         const std::function<std::uint32_t(ModeData&)>& change);

}  // namespace kx
