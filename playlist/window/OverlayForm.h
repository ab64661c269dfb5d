#pragma once
// The caption overlay: a borderless top-level window kept over the main window's video panel,
// into which the main window paints captions when they are shown outside the video renderer.
// Its picture is the panel's painting on the key colour: key pixels become fully transparent,
// the others take the key's alpha (255, or "CaptionBlendVal" with "CaptionTrans").
#include <QImage>
#include <QWidget>
#include <functional>
#include "foundation/graphics/FastDIB.h"
#include "platform/dshow/BCSync.h"

class TOverlayForm : public QWidget {
 public:
  // paint: the owner's caption panel painting into a picture of the window's size.
  TOverlayForm(QWidget* owner, std::function<void(TFastDIB&)> paint);

  // Places the window over a rectangle of the screen (the video panel's); the picture is
  // presented again when the place changed.
  void TSSize(const QRect& screenRect);
  // With refresh the picture is painted again; it is always presented.
  void DrawOverlayCaption(bool refresh);
  // The picture becomes the key colour (not presented).
  void ClearOverlayCaption();
  // The picture as last presented (ARGB).
  QImage Presented() const;

  std::uint32_t FColorKey = 0x101010;  // a Windows colour

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  std::function<void(TFastDIB&)> FPaint;
  TFastDIB FWorkBmp;
  TBCCritSec FCanvasLock;
  QImage FPresented;
  std::uint8_t FConstantAlpha = 255;
};
