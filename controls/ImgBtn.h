#pragma once
// An image that acts as a button: its normal picture, the hover picture while the pointer is
// over it and the pressed picture while it is held there. Unsupported, it is a plain image.
#include <QLabel>
#include <QPixmap>
#include <functional>

class QMouseEvent;

class TImgBtn : public QLabel {
 public:
  explicit TImgBtn(QWidget* owner = nullptr);
  // Shows the picture and keeps it as the normal one.
  void SetPic(const QPixmap& value);
  void SetPicDown(const QPixmap& value) { FPicDown = value; }
  void SetPicUp(const QPixmap& value) { FPicUp = value; }
  const QPixmap& Pic() const { return FPic; }
  bool Entered() const { return FEntered; }
  bool Down() const { return FDown; }
  bool Supported = true;
  // The picture shown now.
  QPixmap Shown() const { return pixmap(); }
  std::function<void(QMouseEvent*)> OnMouseEnter, OnMouseLeave, OnMouseDown, OnMouseUp;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool FEntered = false;
  bool FDown = false;
  QPixmap FPic, FPicDown, FPicUp;
};
