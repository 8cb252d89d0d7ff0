// Byte-order swapping, fixed-width text fields and big-endian drive addresses, used wherever
// ISO 9660 fields and drive records are read or written.
#include <cstring>

#include "dwlayout/layout.h"

std::uint32_t dwToggleByteOrder(std::uint32_t value) {
  return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) |
         ((value & 0x00FF0000u) >> 8) | ((value & 0xFF000000u) >> 24);
}

unsigned short wToggleByteOrder(unsigned short value) {
  return static_cast<unsigned short>(((value & 0x00FFu) << 8) | ((value & 0xFF00u) >> 8));
}

void isoAString(const char* field, int width, char* dest) {
  if (dest == nullptr) return;
  const std::size_t n = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::memset(dest, 0, n + 1);
  if (field == nullptr || n == 0) return;
  std::size_t copied = 0;
  while (copied < n && field[copied] != '\0') {
    dest[copied] = field[copied];
    ++copied;
  }
  // Trailing padding goes; the scan stops at the first byte of the destination, so a field
  // made only of spaces becomes an empty string without touching memory before it.
  while (copied > 0 && dest[copied - 1] == ' ') dest[--copied] = '\0';
}

void AStringISO(char* field, const char* source, int width, unsigned char fill) {
  if (field == nullptr || width <= 0) return;
  const std::size_t n = static_cast<std::size_t>(width);
  std::size_t copied = 0;
  if (source != nullptr) {
    while (copied < n && source[copied] != '\0') {
      field[copied] = source[copied];
      ++copied;
    }
  }
  std::memset(field + copied, fill, n - copied);
}

std::uint32_t vcdrConvertAddress(unsigned char* bytes) {
  if (bytes == nullptr) return 0;
  return (static_cast<std::uint32_t>(bytes[0]) << 24) |
         (static_cast<std::uint32_t>(bytes[1]) << 16) |
         (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

int cdxIsCDROMDrive(unsigned short /*drive*/) { return 0; }
