#pragma once
// A solid BMP picture for the skin tests; its corners hold the key colour (magenta), so that
// only the corners are see-through where skins take a corner as the transparent colour.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

inline QByteArray SolidBmp(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(colour);
  for (int x : {0, w - 1})
    for (int y : {0, h - 1}) image.setPixelColor(x, y, QColor(255, 0, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}
