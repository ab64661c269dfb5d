/*
 * Swaps the shown pixmap as the pointer enters, leaves, presses and releases, then calls the
 * matching callback; while Supported is false these events change no picture and call nothing.
 */
#include "controls/ImgBtn.h"

#include <QMouseEvent>

TImgBtn::TImgBtn(QWidget* owner) : QLabel(owner) {}

void TImgBtn::SetPic(const QPixmap& value) {
  FPic = value;
  setPixmap(value);
}

void TImgBtn::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  if (!Supported) return;
  FEntered = true;
  // FDown outlives a leave, so an enter that arrives with the button still held shows the pressed
  // picture.
  setPixmap(FDown ? FPicDown : FPicUp);
  if (OnMouseEnter) OnMouseEnter(nullptr);
}

void TImgBtn::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  if (!Supported) return;
  FEntered = false;
  setPixmap(FPic);
  if (OnMouseLeave) OnMouseLeave(nullptr);
}

void TImgBtn::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (!Supported || event->button() != Qt::LeftButton) return;
  FDown = true;
  if (FEntered) setPixmap(FPicDown);
  if (OnMouseDown) OnMouseDown(event);
}

void TImgBtn::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (!Supported || event->button() != Qt::LeftButton) return;
  FDown = false;
  if (FEntered) setPixmap(FPicUp);
  if (OnMouseUp) OnMouseUp(event);
}
