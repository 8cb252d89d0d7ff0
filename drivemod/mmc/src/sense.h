// Sense data in both formats a drive may send: fixed (0x70/0x71) and descriptor (0x72/0x73).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mmc {

struct Sense {
  std::uint8_t key = 0;  // sense key, low four bits only
  std::uint8_t asc = 0;
  std::uint8_t ascq = 0;
  bool valid = false;  // a known response code and enough bytes for key, ASC and ASCQ
};

// Decodes sense bytes; never reads past length.
Sense DecodeSense(const std::uint8_t* bytes, std::size_t length);

}  // namespace mmc
