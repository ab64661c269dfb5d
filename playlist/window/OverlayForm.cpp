#include "playlist/window/OverlayForm.h"
#include <QBitmap>
#include <QPainter>
#include <QRegion>
#include "foundation/options/OptionHelpers.h"

namespace {
// The pixels that show: without a compositing window manager the window's shape is all that
// keeps the video visible around the captions.
QRegion shownRegion(const QImage& image) {
  QImage mask(image.size(), QImage::Format_MonoLSB);
  mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // 1, black: inside the shape
  mask.fill(0);
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(row[x]) >= 128) mask.setPixel(x, y, 1);
  }
  return QRegion(QBitmap::fromImage(mask));
}
}  // namespace

TOverlayForm::TOverlayForm(QWidget* owner, std::function<void(TFastDIB&)> paint)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      FPaint(std::move(paint)) {
  setObjectName(QStringLiteral("OverlayForm"));
  setWindowTitle(QStringLiteral("OverlayForm"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setEnabled(false);
  setFocusPolicy(Qt::NoFocus);
}

void TOverlayForm::TSSize(const QRect& screenRect) {
  if (screenRect == geometry()) return;
  setGeometry(screenRect);
  DrawOverlayCaption(false);
}

void TOverlayForm::ClearOverlayCaption() {
  TBCAutoLock l(&FCanvasLock);
  if (FWorkBmp.Empty()) return;
  FWorkBmp.FillRect(0, 0, FWorkBmp.Width(), FWorkBmp.Height(), FColorKey & 0xFFFFFF);
}

void TOverlayForm::DrawOverlayCaption(bool refresh) {
  TBCAutoLock l(&FCanvasLock);
  if (refresh) {
    if (FWorkBmp.Width() != width() || FWorkBmp.Height() != height()) FWorkBmp.SetSize(width(), height());
    if (FWorkBmp.Empty()) return;
    FConstantAlpha = std::uint8_t(CaptionOpacity());
    // The key in the bitmap's byte order (red and blue swapped), with the alpha byte.
    const std::uint32_t swapped = SwapRedBlue(FColorKey & 0xFFFFFF);
    const std::uint32_t key = (std::uint32_t(FConstantAlpha) << 24) | swapped;
    FWorkBmp.FillRect(0, 0, FWorkBmp.Width(), FWorkBmp.Height(), key);
    if (FPaint) FPaint(FWorkBmp);
    for (int y = 0; y < FWorkBmp.Height(); ++y) {
      std::uint32_t* p = FWorkBmp.GetScanLine(y);
      for (int x = 0; x < FWorkBmp.Width(); ++x) p[x] = (p[x] & 0xFFFFFF) == swapped ? 0 : p[x] | key;
    }
  }
  if (FWorkBmp.Empty()) return;
  QImage picture(reinterpret_cast<const uchar*>(FWorkBmp.PBits()), FWorkBmp.Width(), FWorkBmp.Height(),
                 FWorkBmp.Width() * 4, QImage::Format_ARGB32);
  FPresented = picture.copy();
  // Nothing to show: a shape outside the window (an empty one would mean no shape at all).
  const QRegion shown = shownRegion(FPresented);
  setMask(shown.isEmpty() ? QRegion(width() + 1, height() + 1, 1, 1) : shown);
  update();
}

QImage TOverlayForm::Presented() const { return FPresented; }

void TOverlayForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, FPresented);
}

void TOverlayForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  raise();
}
