// The Qt-free core of the start-up picture's bitmap reader: it turns the bytes of a Windows or
// OS/2 BMP file into the header block (40-byte information header plus 256 colour slots) and the
// pixel rows the drawing side needs. Every size, offset and count is checked against the file
// before anything is allocated or copied, so a file that lies is refused, never trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dwgui {

// Layout of the 40-byte information header inside the header block.
#pragma pack(push, 1)
struct BitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40);

inline constexpr size_t kDibHeaderSize = 40;
inline constexpr size_t kDibColourSlots = 256;
inline constexpr size_t kDibHeaderBlockSize = kDibHeaderSize + 4 * kDibColourSlots;  // 1064

// Limits that keep a damaged file from asking for absurd buffers.
inline constexpr int32_t kDibMaxDimension = 32768;
inline constexpr uint64_t kDibMaxPixelBytes = 256ull << 20;

// What went wrong, one value per diagnostic text of the loader.
enum class DibStatus {
  Ok,
  FailOpen,            // "Load BMP - fail to open file.\n"
  FailReadFileHeader,  // "Load BMP - fail to read file header.\n"
  NotStandard,         // "Load BMP - not standard BMP file.\n"
  FailAllocHeader,     // "Load BMP - fail to alocate memory for BMP Header.\n"
  FailReadColorTable,  // "Load BMP - fail to read color table.\n"
  FailReadRgbTriple,   // "Load BMP - fail to read RGBTriple.\n"
  FailAllocBuffer,     // "Load BMP - fail to allocate buffer.\n"
};

// The diagnostic text of a status (empty for Ok).
const char* DibDiagnostic(DibStatus status);

struct DibPicture {
  std::vector<uint8_t> header;  // 1064 bytes after a load, 40 after Create
  std::vector<uint8_t> pixels;  // rows as stored in the file, each padded to 4 bytes
  bool valid = false;
  bool fromOs2 = false;      // the file carried a 12-byte OS/2 header
  uint32_t colourCount = 0;  // colour table entries read from the file

  BitmapInfoHeader Info() const;
  // Bytes per stored row: bit count × width rounded up to 32 bits.
  static uint64_t RowBytes(int32_t width, uint16_t bitCount);
};

// Parses a whole BMP file held in memory. On failure `picture` is left untouched.
DibStatus ParseDib(const uint8_t* data, size_t size, DibPicture& picture);

// The bare picture of a given size: 40-byte header (8 bits per pixel) and zeroed pixel rows.
bool CreateDib(int32_t width, int32_t height, DibPicture& picture);

}  // namespace dwgui
