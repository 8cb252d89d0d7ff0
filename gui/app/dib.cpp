// CDIB (see dib.h).
#include "dib.h"

#include <QDebug>
#include <QFile>
#include <QPainter>

namespace {
// Files larger than this are not pictures we would draw on a notice.
constexpr qint64 kMaxFileBytes = 300ll << 20;

void Diagnose(dwgui::DibStatus status) {
  qDebug().noquote().nospace() << QString::fromLatin1(dwgui::DibDiagnostic(status)).trimmed();
}
}  // namespace

// A new object already holds a 32 by 32 picture, so IsValid() is true before any Load unless
// memory ran out.
CDIB::CDIB() { Create(32, 32); }

int CDIB::Create(int width, int height) {
  return dwgui::CreateDib(width, height, picture_) ? 1 : 0;
}

int CDIB::Width() const { return picture_.Info().biWidth; }
int CDIB::Height() const {
  const int h = picture_.Info().biHeight;
  return h < 0 ? -h : h;
}

// Parses into a local picture and takes it over only on success. A failure just clears the valid
// flag: the older header stays, so Width() and Height() still report its size while drawing stops.
int CDIB::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Diagnose(dwgui::DibStatus::FailOpen);
    picture_.valid = false;
    return 0;
  }
  // Checked before readAll, so an oversized file is never pulled into memory.
  if (file.size() > kMaxFileBytes) {
    Diagnose(dwgui::DibStatus::FailAllocBuffer);
    picture_.valid = false;
    return 0;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  dwgui::DibPicture loaded;
  const dwgui::DibStatus status =
      dwgui::ParseDib(reinterpret_cast<const uint8_t*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()), loaded);
  if (status != dwgui::DibStatus::Ok) {
    Diagnose(status);
    picture_.valid = false;
    return 0;
  }
  picture_ = std::move(loaded);
  return 1;
}

// Converts the stored rows on each call; nothing is cached. Depths up to 8 bits become an indexed
// image with the palette, deeper ones are converted to RGB pixel by pixel.
QImage CDIB::ToImage() const {
  if (!picture_.valid) return {};
  const dwgui::BitmapInfoHeader info = picture_.Info();
  const int width = info.biWidth;
  const int height = Height();
  const bool bottomUp = info.biHeight > 0;
  const uint64_t rowBytes = dwgui::DibPicture::RowBytes(width, info.biBitCount);
  // The signs are checked first because the height is then multiplied as an unsigned number.
  if (width <= 0 || height <= 0 || picture_.pixels.size() < rowBytes * height) return {};

  // The palette: all 256 colourTable of the header block (unused ones are zero, hence black).
  QList<QRgb> palette;
  // A picture from Create has a 40-byte header without colour slots, so its palette is all black.
  const uint8_t* colourTable = picture_.header.size() >= dwgui::kDibHeaderBlockSize
                                   ? picture_.header.data() + dwgui::kDibHeaderSize
                                   : nullptr;
  for (size_t i = 0; i < dwgui::kDibColourSlots; ++i) {
    // Slots are stored blue, green, red, unused, hence the reversed indices.
    palette.append(colourTable
                       ? qRgb(colourTable[4 * i + 2], colourTable[4 * i + 1], colourTable[4 * i])
                       : qRgb(0, 0, 0));
  }

  const bool indexed = info.biBitCount <= 8;
  QImage image(width, height, indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
  if (image.isNull()) {
    qDebug() << "DRAW - Fail to allocate memory.";
    return {};
  }
  if (indexed) image.setColorTable(palette);
  for (int y = 0; y < height; ++y) {
    // A positive height means the last row is stored first: with height 3, y 0 reads stored row 2.
    const uint8_t* src = picture_.pixels.data() + rowBytes * (bottomUp ? height - 1 - y : y);
    uchar* dst = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      switch (info.biBitCount) {
        case 1:
          // The leftmost pixel is the highest bit: x 10 reads byte 1, shifted right by 5.
          dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
          break;
        case 4:
          // The even pixel sits in the high half of the byte: x 5 reads the low half of byte 2.
          dst[x] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
          break;
        case 8:
          dst[x] = src[x];
          break;
        case 16: {
          const unsigned v = src[2 * x] | (src[2 * x + 1] << 8);  // 5-5-5
          // Scales 0 to 31 onto 0 to 255, so 0x7C00 becomes full red.
          reinterpret_cast<QRgb*>(dst)[x] =
              qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
          break;
        }
        case 24:
          reinterpret_cast<QRgb*>(dst)[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          break;
        case 32:
          reinterpret_cast<QRgb*>(dst)[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
          break;
        default:
          break;
      }
    }
  }
  return image;
}

void CDIB::Draw(QPainter* painter, int x, int y, int width, int height) const {
  if (!picture_.valid || painter == nullptr) return;
  const QImage image = ToImage();
  if (image.isNull()) return;
  painter->save();
  // Smooths the picture when the rectangle differs from its size; save and restore keep the hint
  // from leaking to the caller's painter.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter->drawImage(QRect(x, y, width, height), image);
  painter->restore();
}
