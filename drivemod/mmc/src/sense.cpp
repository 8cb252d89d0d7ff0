// Fixed format: key in byte 2, ASC and ASCQ in bytes 12 and 13. Descriptor format: key in byte 1,
// ASC and ASCQ in bytes 2 and 3.
#include "sense.h"

namespace mmc {

Sense DecodeSense(const std::uint8_t* bytes, std::size_t length) {
  Sense sense;
  if (length < 1) return sense;
  const std::uint8_t code = bytes[0] & 0x7F;
  if (code == 0x70 || code == 0x71) {
    if (length < 3) return sense;
    sense.key = bytes[2] & 0x0F;
    sense.asc = length > 12 ? bytes[12] : 0;
    sense.ascq = length > 13 ? bytes[13] : 0;
    sense.valid = length > 13;
  } else if (code == 0x72 || code == 0x73) {
    if (length < 4) return sense;
    sense.key = bytes[1] & 0x0F;
    sense.asc = bytes[2];
    sense.ascq = bytes[3];
    sense.valid = true;
  }
  return sense;
}

}  // namespace mmc
