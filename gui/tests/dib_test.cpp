// The start-up picture's reader: Windows and OS/2 bitmaps, damaged and lying files, and the
// INTRO.BMP of the build.
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <vector>

#include "app/dib.h"
#include "gui_test_env.h"

using namespace dwgui;

namespace {

// Writes the low byte first, as BMP files store numbers: 0x0102 becomes 02 01. The vector is not
// grown, so at + 1 must already lie inside it.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
// Low byte first, like Put16. The builders use it for header fields, and the refused rows use it
// afterwards to falsify a single field of a finished file.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A Windows BMP: 14-byte file header, a header of headerSize bytes, colours × 4 table bytes,
// then the rows.
std::vector<uint8_t> WindowsBmp(int width, int height, int bits, int colours,
                                uint32_t headerSize = 40) {
  // Rows are padded to whole 32-bit words: 9 pixels of 8 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes.
  const size_t rowBytes = ((width * bits + 31) / 32) * 4;
  const size_t offset = 14 + headerSize + colours * 4;
  // Zero filling matters: the fields not written below, such as the compression at 30 and the
  // used-colour count at 46, stay 0.
  std::vector<uint8_t> b(offset + rowBytes * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, b.size());
  Put32(b, 10, offset);
  Put32(b, 14, headerSize);
  Put32(b, 18, width);
  Put32(b, 22, height);
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  // Red runs against blue so that a swapped channel shows: entry 3 has blue 3 and red 252. With
  // colours 0 no table is written and the pixels follow the header at once.
  for (int i = 0; i < colours; ++i) {
    b[14 + headerSize + 4 * i] = i;            // blue
    b[14 + headerSize + 4 * i + 2] = 255 - i;  // red
  }
  for (size_t i = offset; i < b.size(); ++i) b[i] = i % 7;
  return b;
}

// An OS/2 BMP: 12-byte header and 3-byte colour entries.
std::vector<uint8_t> Os2Bmp(int width, int height, int bits) {
  // This header has no colour count, so the table size follows from the depth: 4 bits give 16
  // entries, 48 bytes, and pixels from offset 74.
  const int colours = 1 << bits;
  const size_t rowBytes = ((width * bits + 31) / 32) * 4;
  const size_t offset = 14 + 12 + colours * 3;
  std::vector<uint8_t> b(offset + rowBytes * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, b.size());
  Put32(b, 10, offset);
  // The header size 12 marks the OS/2 form. Its width and height take two bytes each, which puts
  // planes at 22 and depth at 24 instead of 26 and 28.
  Put32(b, 14, 12);
  Put16(b, 18, width);
  Put16(b, 20, height);
  Put16(b, 22, 1);
  Put16(b, 24, bits);
  for (int i = 0; i < colours; ++i) {
    b[26 + 3 * i] = 10 * i;     // blue
    b[26 + 3 * i + 1] = 5 * i;  // green
    b[26 + 3 * i + 2] = 200;    // red
  }
  // At 4 bits per pixel each byte holds two pixels, entry 1 in the high half and entry 2 in the
  // low half; loadFromFile relies on this.
  for (size_t i = offset; i < b.size(); ++i) b[i] = 0x12;
  return b;
}

}  // namespace

// Most tests build a file in memory with WindowsBmp or Os2Bmp and hand it to ParseDib;
// loadFromFile and introBmp go through CDIB::Load and real files instead. The tests share no
// state, so their order is free.
class DibTest : public QObject {
  Q_OBJECT
 private slots:
  void construction();
  void windows8Bit();
  void os2FourBit();
  void refused_data();
  void refused();
  void loadFromFile();
  void introBmp();
};

void DibTest::construction() {
  CDIB dib;
  QVERIFY(dib.IsValid());
  QCOMPARE(dib.Width(), 32);
  QCOMPARE(dib.Height(), 32);
  QCOMPARE(dib.Picture().header.size(), size_t(40));
  QCOMPARE(dib.Picture().Info().biBitCount, uint16_t(8));
  QCOMPARE(dib.Create(5, 3), 1);
  QCOMPARE(dib.Picture().pixels.size(), size_t(8 * 3));  // (5 + 3) rounded down to 4, times 3
}

void DibTest::windows8Bit() {
  // The file ends after 14 + 40 + 48 = 102 bytes, while 256 entries would need 1024 bytes of table
  // alone.
  const auto bytes = WindowsBmp(9, 4, 8, 0);  // used-colour count 0: 256 entries
  std::vector<uint8_t> withTable = WindowsBmp(9, 4, 8, 256);
  DibPicture picture;
  QCOMPARE(int(ParseDib(withTable.data(), withTable.size(), picture)), int(DibStatus::Ok));
  QCOMPARE(picture.header.size(), kDibHeaderBlockSize);
  QCOMPARE(picture.colourCount, 256u);
  QCOMPARE(picture.pixels.size(), size_t(12 * 4));
  // The header block holds the 40-byte info header, then four bytes per colour with red third;
  // WindowsBmp gave entry 3 the red 255 - 3.
  QCOMPARE(int(picture.header[40 + 4 * 3 + 2]), 252);  // red of entry 3
  // The table is missing from this file: refused, not read past the end.
  DibPicture other;
  QCOMPARE(int(ParseDib(bytes.data(), bytes.size(), other)), int(DibStatus::FailReadColorTable));
}

void DibTest::os2FourBit() {
  const auto bytes = Os2Bmp(7, 5, 4);
  DibPicture picture;
  QCOMPARE(int(ParseDib(bytes.data(), bytes.size(), picture)), int(DibStatus::Ok));
  QVERIFY(picture.fromOs2);
  QCOMPARE(picture.colourCount, 16u);
  const BitmapInfoHeader info = picture.Info();
  // The file said 12; the parser rewrites the header in the 40-byte Windows form, so later code
  // deals with one layout only.
  QCOMPARE(info.biSize, 40u);
  QCOMPARE(info.biWidth, 7);
  QCOMPARE(info.biHeight, 5);
  QCOMPARE(info.biBitCount, uint16_t(4));
  // Entry 15 widened to four bytes: blue, green, red, 0.
  QCOMPARE(int(picture.header[40 + 60]), 150);
  // Entry 15 begins at 40 + 15 * 4; its green is 5 * 15 = 75, moved from the three-byte entry in
  // the file.
  QCOMPARE(int(picture.header[40 + 61]), 75);
  QCOMPARE(int(picture.header[40 + 62]), 200);
  QCOMPARE(int(picture.header[40 + 63]), 0);
  QCOMPARE(int(picture.header[40 + 4 * 16]), 0);  // unused slots stay zero
}

// Every row spoils one thing in an otherwise well-formed file, so the status can be traced to that
// one fault.
void DibTest::refused_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("status");
  auto bytes = [](const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), v.size());
  };
  QTest::newRow("empty") << QByteArray() << int(DibStatus::FailReadFileHeader);
  // The explicit length keeps the two zero bytes; without it the array would end after "BM".
  QTest::newRow("short file header")
      << QByteArray("BM\0\0", 4) << int(DibStatus::FailReadFileHeader);
  auto notBm = WindowsBmp(4, 4, 8, 256);
  notBm[0] = 'X';
  QTest::newRow("not BM") << bytes(notBm) << int(DibStatus::NotStandard);
  // WindowsBmp moves the table and pixels behind the longer header, so the header size is the only
  // unusual thing here.
  QTest::newRow("124-byte header")
      << bytes(WindowsBmp(4, 4, 8, 256, 124)) << int(DibStatus::NotStandard);
  auto truncated = WindowsBmp(4, 4, 8, 256);
  // Thirty bytes hold the whole 14-byte file header but just 16 bytes of the info header; both
  // kinds of shortage share one status.
  truncated.resize(30);
  QTest::newRow("truncated header") << bytes(truncated) << int(DibStatus::FailReadFileHeader);
  auto os2Short = Os2Bmp(4, 4, 4);
  // Twenty of the 48 table bytes remain: six whole triples and a piece of the seventh.
  os2Short.resize(26 + 20);
  QTest::newRow("short RGB triples") << bytes(os2Short) << int(DibStatus::FailReadRgbTriple);
  auto lyingOffset = WindowsBmp(4, 4, 8, 256);
  Put32(lyingOffset, 10, 0xFFFFFF00u);
  QTest::newRow("pixel offset past end") << bytes(lyingOffset) << int(DibStatus::NotStandard);
  auto lyingSize = WindowsBmp(4, 4, 8, 256);
  // Rows of 4 bytes times 30000 would need 120000 bytes of pixels; the file has 16.
  Put32(lyingSize, 22, 30000);
  QTest::newRow("height larger than file") << bytes(lyingSize) << int(DibStatus::NotStandard);
  auto huge = WindowsBmp(4, 4, 8, 256);
  // Multiplied by 8 bits, this width no longer fits in 32 bits, so a size worked out in 32 bits
  // would come out wrong.
  Put32(huge, 18, 0x7FFFFFFF);
  QTest::newRow("absurd width") << bytes(huge) << int(DibStatus::NotStandard);
  auto colours = WindowsBmp(4, 4, 8, 256);
  Put32(colours, 46, 0xFFFFFFFFu);  // used colours: taken as at most 256
  QTest::newRow("colour count capped") << bytes(colours) << int(DibStatus::Ok);
  auto rle = WindowsBmp(4, 4, 8, 256);
  Put32(rle, 30, 1);
  QTest::newRow("compressed") << bytes(rle) << int(DibStatus::NotStandard);
}

void DibTest::refused() {
  QFETCH(QByteArray, file);
  QFETCH(int, status);
  DibPicture picture;
  QCOMPARE(int(ParseDib(reinterpret_cast<const uint8_t*>(file.constData()), file.size(), picture)),
           status);
  // The flag must agree with the status in both directions; the capped colour count is the one row
  // that ends valid.
  QCOMPARE(picture.valid, status == int(DibStatus::Ok));
}

void DibTest::loadFromFile() {
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("good.bmp"));
  const QString bad = dir.filePath(QStringLiteral("bad.bmp"));
  const auto bytes = Os2Bmp(8, 2, 4);
  {
    // The inner scope closes the file, which flushes its buffer before Load reads it.
    QFile f(good);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  {
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const auto v5 = WindowsBmp(4, 4, 8, 256, 124);
    f.write(reinterpret_cast<const char*>(v5.data()), v5.size());
  }
  CDIB dib;
  QCOMPARE(dib.Load(good), 1);
  QCOMPARE(dib.ColourCount(), 16);
  const QImage image = dib.ToImage();
  QCOMPARE(image.size(), QSize(8, 2));
  QCOMPARE(QColor(image.pixel(0, 0)), QColor(200, 5, 10));   // high nibble 1 of 0x12
  QCOMPARE(QColor(image.pixel(1, 0)), QColor(200, 10, 20));  // low nibble 2

  // Announced before the call that logs it; the test also fails if the message does not come.
  QTest::ignoreMessage(QtDebugMsg, "Load BMP - not standard BMP file.");
  QCOMPARE(dib.Load(bad), 0);
  // A failed load does not leave the earlier good picture in place.
  QVERIFY(!dib.IsValid());
  QTest::ignoreMessage(QtDebugMsg, "Load BMP - fail to open file.");
  QCOMPARE(dib.Load(dir.filePath(QStringLiteral("missing.bmp"))), 0);
}

void DibTest::introBmp() {
  const QString path = QFileInfo(dwtest::ProgramPath()).dir().filePath(QStringLiteral("INTRO.BMP"));
  CDIB dib;
  QCOMPARE(dib.Load(path), 1);
  QCOMPARE(dib.Picture().Info().biBitCount, uint16_t(8));
  QCOMPARE(dib.ColourCount(), 256);
  QVERIFY(dib.Width() > 100 && dib.Height() > 200);
  // Not a blank picture: many colours are used.
  const QImage image = dib.ToImage();
  QSet<QRgb> colours;
  // Every third pixel in both directions is enough to count colours and keeps the loop short.
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  }
  QVERIFY(colours.size() > 40);
}

QTEST_MAIN(DibTest)
#include "dib_test.moc"
