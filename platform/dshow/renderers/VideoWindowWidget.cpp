/*
 * Takes frames and geometry from other threads under FLock and paints them on the widget's own
 * thread. The setters store their values and post update() there. paintEvent copies the shared
 * state out under the lock, then converts and draws without it, so a slow conversion never holds
 * up the streaming thread.
 */
#include "platform/dshow/renderers/VideoWindowWidget.h"

#include <QMetaObject>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include "platform/dshow/renderers/AlphaBitmapMixer.h"

TVideoWindowWidget::TVideoWindowWidget(QWidget* parent) : QWidget(parent) {
  // Qt does not erase the window first, so paintEvent has to fill every pixel, borders included.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setWindowTitle(QStringLiteral("ActiveMovie Window"));
}

void TVideoWindowWidget::SetRawFrame(std::shared_ptr<const TRawVideoFrame> frame,
                                     std::shared_ptr<const TAlphaBitmapMixer> mixer) {
  {
    QMutexLocker l(&FLock);
    FRaw = std::move(frame);
    FMixer = std::move(mixer);
  }
  // Called with FLock released: Repaint takes it again and the mutex is not recursive.
  Repaint();
}

void TVideoWindowWidget::Repaint() {
  {
    // Frames faster than the window paints replace each other: one repaint waits at a time.
    QMutexLocker l(&FLock);
    if (FUpdateQueued) return;
    FUpdateQueued = true;
  }
  QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

void TVideoWindowWidget::SetGeometryRects(const QRect& source, const QRect& destination, int aspectX, int aspectY) {
  {
    QMutexLocker l(&FLock);
    FSource = source;
    FDestination = destination;
    FAspectX = aspectX;
    FAspectY = aspectY;
  }
  QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

QRect TVideoWindowWidget::PictureRect(const QSize& client) const {
  QMutexLocker l(&FLock);
  if (FDestination.isValid() && !FDestination.isEmpty()) return FDestination;
  const QRect src = FSource.isEmpty() && FRaw ? QRect(0, 0, FRaw->format.width, FRaw->format.height) : FSource;
  if (src.isEmpty() || client.isEmpty()) return QRect(QPoint(0, 0), client);
  // A 16:9 aspect in an 800x600 client area scales to 800x450 and lands at y = (600 - 450) / 2 =
  // 75.
  QSize shape = (FAspectX > 0 && FAspectY > 0) ? QSize(FAspectX, FAspectY) : src.size();
  shape.scale(client, Qt::KeepAspectRatio);
  return QRect(QPoint((client.width() - shape.width()) / 2, (client.height() - shape.height()) / 2), shape);
}

void TVideoWindowWidget::paintEvent(QPaintEvent*) {
  const QRect target = PictureRect(size());
  std::shared_ptr<const TRawVideoFrame> raw;
  std::shared_ptr<const TAlphaBitmapMixer> mixer;
  QRect source;
  {
    QMutexLocker l(&FLock);
    // Cleared in the same locked step that reads the frame, so a later frame queues its own
    // repaint.
    FUpdateQueued = false;
    raw = FRaw;
    mixer = FMixer;
    source = FSource;
  }
  QPainter p(this);
  if (!raw) {
    FScaledFrom.reset();
    p.fillRect(rect(), Qt::black);
    return;
  }
  // Converted straight to the device pixels it covers, so the painter only copies it.
  const qreal ratio = devicePixelRatioF();
  const QSize pixels(int(std::lround(target.width() * ratio)), int(std::lround(target.height() * ratio)));
  if (raw != FScaledFrom || source != FScaledSource || FScaled.size() != pixels) {
    // Forgotten before converting, so after a failure the next paint tries again.
    FScaledFrom.reset();
    if (!FScaler.Scale(*raw, source, pixels, FScaled)) {
      p.fillRect(rect(), Qt::black);
      return;
    }
    FScaledFrom = raw;
    FScaledSource = source;
  }
  // FScaled holds device pixels; the ratio makes it draw at target's logical size.
  FScaled.setDevicePixelRatio(ratio);
  // Black only around the picture: the picture covers the rest.
  for (const QRect& band : QRegion(rect()).subtracted(QRegion(target))) p.fillRect(band, Qt::black);
  p.drawImage(target.topLeft(), mixer ? mixer->Compose(FScaled) : FScaled);
}
