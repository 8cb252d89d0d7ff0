// CDIB: the start-up picture held in memory as a device-independent bitmap, loaded from a
// Windows or OS/2 BMP file and drawn stretched. Load diagnostics go to the debug output only.
#pragma once

#include <QImage>
#include <QString>

#include "dib_parser.h"

class QPainter;

class CDIB {
 public:
  CDIB();
  virtual ~CDIB() = default;

  // The bare picture of a given size; 1 on success, 0 (nothing held) when memory is short.
  virtual int Create(int width, int height);
  // Reads a BMP file; 1 on success, 0 with a diagnostic on the debug output otherwise.
  virtual int Load(const QString& path);
  // Draws the whole picture stretched onto the rectangle; nothing unless valid.
  virtual void Draw(QPainter* painter, int x, int y, int width, int height) const;
  // Pictures are not serialised.
  virtual void Serialize() {}

  bool IsValid() const { return picture_.valid; }
  int Width() const;
  int Height() const;
  // Entries of the colour table read from the file.
  int ColourCount() const { return static_cast<int>(picture_.colourCount); }
  const dwgui::DibPicture& Picture() const { return picture_; }
  // The picture as a Qt image with the colour table's colours (null when not valid).
  QImage ToImage() const;

 private:
  dwgui::DibPicture picture_;
};
