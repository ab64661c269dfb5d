#pragma once
// A control that shows one 32-bit picture unscaled from its top-left corner; where the picture
// does not reach (or when it is empty) the parent shows through.
#include <QPainter>
#include <QWidget>
#include "foundation/graphics/FastDIB.h"

class TSkinImage : public QWidget {
 public:
  explicit TSkinImage(QWidget* parent = nullptr) : QWidget(parent) {}
  TFastDIB& Picture() { return FPicture; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (FPicture.Empty() || !FPicture.PBits()) return;
    QPainter p(this);
    const int w = std::min(width(), int(FPicture.Width())), h = std::min(height(), int(FPicture.Height()));
    const QImage picture(reinterpret_cast<const uchar*>(FPicture.PBits()), FPicture.Width(), FPicture.Height(),
                         FPicture.Width() * 4, QImage::Format_RGB32);
    p.drawImage(QPoint(0, 0), picture, QRect(0, 0, w, h));
  }

 private:
  TFastDIB FPicture;
};
