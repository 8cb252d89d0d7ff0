// libFuzzer target for the start-up picture's BMP reader: any byte string must be refused or
// parsed without reading past it, and a parsed picture's pixel rows must be as long as its
// header says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dib_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dwgui::DibPicture picture;
  if (dwgui::ParseDib(data, size, picture) != dwgui::DibStatus::Ok) return 0;
  const dwgui::BitmapInfoHeader info = picture.Info();
  const int64_t height = info.biHeight < 0 ? -static_cast<int64_t>(info.biHeight) : info.biHeight;
  const uint64_t expected = dwgui::DibPicture::RowBytes(info.biWidth, info.biBitCount) * height;
  if (picture.header.size() != dwgui::kDibHeaderBlockSize || picture.pixels.size() != expected ||
      picture.colourCount > dwgui::kDibColourSlots) {
    std::abort();
  }
  return 0;
}
