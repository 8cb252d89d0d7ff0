// BMP parsing for the start-up picture (see dib_parser.h).
#include "dib_parser.h"

#include <cstring>
#include <limits>
#include <new>

namespace dwgui {
namespace {

// Turns BMP bytes into a DibPicture, or makes a blank one. ParseDib works front to back: file
// header, information header, shape limits, colour table, pixel rows, and it returns a status at
// the first check that fails. Both header kinds end up as one 40-byte Windows header with
// four-byte colour slots, so the drawing side needs to know one layout only. The picture is filled
// in the last steps, after both buffers have been made.
constexpr size_t kFileHeaderSize = 14;
constexpr uint16_t kBitmapType = 19778;  // "BM" read as a little-endian 16-bit value
constexpr size_t kOs2HeaderSize = 12;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift; a top byte of 0x80 or more would otherwise
// reach the sign bit of an int.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Default colour count by depth when the header's used-colour count is zero.
uint32_t DefaultColourCount(uint16_t bitCount) {
  switch (bitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

bool SupportedDepth(uint16_t bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
         bitCount == 32;
}

}  // namespace

const char* DibDiagnostic(DibStatus status) {
  switch (status) {
    case DibStatus::Ok:
      return "";
    case DibStatus::FailOpen:
      return "Load BMP - fail to open file.\n";
    case DibStatus::FailReadFileHeader:
      return "Load BMP - fail to read file header.\n";
    case DibStatus::NotStandard:
      return "Load BMP - not standard BMP file.\n";
    case DibStatus::FailAllocHeader:
      return "Load BMP - fail to alocate memory for BMP Header.\n";
    case DibStatus::FailReadColorTable:
      return "Load BMP - fail to read color table.\n";
    case DibStatus::FailReadRgbTriple:
      return "Load BMP - fail to read RGBTriple.\n";
    case DibStatus::FailAllocBuffer:
      return "Load BMP - fail to allocate buffer.\n";
  }
  return "";
}

// Copies the header out instead of casting the byte pointer. Without a full header all fields are
// zero, so the width and height read as 0.
BitmapInfoHeader DibPicture::Info() const {
  BitmapInfoHeader info{};
  if (header.size() >= sizeof info) std::memcpy(&info, header.data(), sizeof info);
  return info;
}

// The width is widened to 64 bits before negation and multiplication, so neither can overflow.
// Width 5 at 24 bits is 120 bits, rounded up to 128, which gives 16 bytes.
uint64_t DibPicture::RowBytes(int32_t width, uint16_t bitCount) {
  const uint64_t bits =
      static_cast<uint64_t>(width < 0 ? -static_cast<int64_t>(width) : width) * bitCount;
  return ((bits + 31) / 32) * 4;
}

DibStatus ParseDib(const uint8_t* data, size_t size, DibPicture& picture) {
  if (data == nullptr || size < kFileHeaderSize) return DibStatus::FailReadFileHeader;
  if (ReadU16(data) != kBitmapType) return DibStatus::NotStandard;
  const uint32_t pixelOffset = ReadU32(data + 10);

  // The information header: a Windows header is used as read, an OS/2 header is widened.
  if (size < kFileHeaderSize + 4) return DibStatus::FailReadFileHeader;
  const uint8_t* info = data + kFileHeaderSize;
  // The header's own size field tells the two formats apart: 40 is Windows, 12 is OS/2, and other
  // sizes are refused.
  const uint32_t headerSize = ReadU32(info);
  BitmapInfoHeader header{};
  bool os2 = false;
  if (headerSize == kDibHeaderSize) {
    if (size < kFileHeaderSize + kDibHeaderSize) return DibStatus::FailReadFileHeader;
    std::memcpy(&header, info, sizeof header);
  } else if (headerSize == kOs2HeaderSize) {
    if (size < kFileHeaderSize + kOs2HeaderSize) return DibStatus::FailReadFileHeader;
    os2 = true;
    header.biSize = kDibHeaderSize;
    // OS/2 sizes are 16-bit and read as unsigned, so such a picture never has a negative height
    // and is always bottom-up.
    header.biWidth = ReadU16(info + 4);
    header.biHeight = ReadU16(info + 6);
    header.biPlanes = ReadU16(info + 8);
    header.biBitCount = ReadU16(info + 10);
  } else {
    return DibStatus::NotStandard;
  }

  // Sanity of the picture's shape. Our drawing side reads uncompressed rows only.
  const int64_t height =
      header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  // A negative height marks top-down rows and is allowed; only its magnitude is limited. These
  // limits also keep the later size arithmetic within 64 bits.
  if (header.biWidth <= 0 || height == 0 || header.biWidth > kDibMaxDimension ||
      height > kDibMaxDimension || !SupportedDepth(header.biBitCount) ||
      header.biCompression != 0) {
    return DibStatus::NotStandard;
  }

  uint32_t colours =
      header.biClrUsed != 0 ? header.biClrUsed : DefaultColourCount(header.biBitCount);
  // The count comes from the file, so it is cut to the 256 slots of the block before it steers any
  // copy.
  if (colours > kDibColourSlots) colours = kDibColourSlots;

  std::vector<uint8_t> block;
  try {
    // Zero filling leaves the slots that the file does not supply black.
    block.assign(kDibHeaderBlockSize, 0);
  } catch (const std::bad_alloc&) {
    return DibStatus::FailAllocHeader;
  }
  std::memcpy(block.data(), &header, sizeof header);

  // The colour table lies right behind the header as it is stored in the file.
  const size_t tableOffset = kFileHeaderSize + (os2 ? kOs2HeaderSize : kDibHeaderSize);
  uint8_t* colourTable = block.data() + kDibHeaderSize;
  if (os2) {
    // The subtraction cannot wrap, since the size check for this header kind has already passed.
    if (size - tableOffset < static_cast<size_t>(colours) * 3) return DibStatus::FailReadRgbTriple;
    for (uint32_t i = 0; i < colours; ++i) {
      // Three-byte entries are spread to four-byte slots: entry 2 moves from table offset 6 to
      // slot offset 8.
      std::memcpy(colourTable + 4 * i, data + tableOffset + 3 * i, 3);
      colourTable[4 * i + 3] = 0;
    }
  } else {
    if (size - tableOffset < static_cast<size_t>(colours) * 4) return DibStatus::FailReadColorTable;
    std::memcpy(colourTable, data + tableOffset, static_cast<size_t>(colours) * 4);
  }

  // The pixel rows start at the file header's offset and must lie wholly inside the file.
  const uint64_t rowBytes = DibPicture::RowBytes(header.biWidth, header.biBitCount);
  // The limits above allow up to 131072 bytes times 32768 rows, 4 GiB, which needs 64 bits; the
  // next line cuts that to 256 MiB.
  const uint64_t pixelBytes = rowBytes * static_cast<uint64_t>(height);
  if (pixelBytes > kDibMaxPixelBytes) return DibStatus::FailAllocBuffer;
  // The offset is compared first so that the subtraction cannot wrap.
  if (pixelOffset > size || size - pixelOffset < pixelBytes) return DibStatus::NotStandard;

  std::vector<uint8_t> pixels;
  try {
    pixels.assign(data + pixelOffset, data + pixelOffset + pixelBytes);
  } catch (const std::bad_alloc&) {
    return DibStatus::FailAllocBuffer;
  }

  // Nothing from here on can fail, which is what keeps the caller's picture untouched on every
  // error return.
  picture.header = std::move(block);
  picture.pixels = std::move(pixels);
  picture.valid = true;
  picture.fromOs2 = os2;
  picture.colourCount = colours;
  return DibStatus::Ok;
}

// Unlike ParseDib this clears the picture first, so a failure leaves it empty and not valid.
bool CreateDib(int32_t width, int32_t height, DibPicture& picture) {
  picture = DibPicture{};
  if (width <= 0 || height <= 0 || width > kDibMaxDimension || height > kDibMaxDimension) {
    return false;
  }
  BitmapInfoHeader header{};
  header.biSize = kDibHeaderSize;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 8;
  try {
    // Only the header is made, without colour slots; readers tell by the block's size that there
    // is no table.
    picture.header.assign(kDibHeaderSize, 0);
    std::memcpy(picture.header.data(), &header, sizeof header);
    // The pixel area keeps the old loader's size: width + 3 rounded down to 4, times height.
    picture.pixels.assign(static_cast<size_t>((width + 3) & ~3) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    picture = DibPicture{};
    return false;
  }
  picture.valid = true;
  return true;
}

}  // namespace dwgui
