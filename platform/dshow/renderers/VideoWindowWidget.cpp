#include "platform/dshow/renderers/VideoWindowWidget.h"

#include <QMetaObject>
#include <QPainter>

TVideoWindowWidget::TVideoWindowWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setWindowTitle(QStringLiteral("ActiveMovie Window"));
}

void TVideoWindowWidget::SetFrame(const QImage& frame) {
  {
    QMutexLocker l(&FLock);
    FFrame = frame;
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
  const QRect src = FSource.isEmpty() ? FFrame.rect() : FSource;
  if (src.isEmpty() || client.isEmpty()) return QRect(QPoint(0, 0), client);
  QSize shape = (FAspectX > 0 && FAspectY > 0) ? QSize(FAspectX, FAspectY) : src.size();
  shape.scale(client, Qt::KeepAspectRatio);
  return QRect(QPoint((client.width() - shape.width()) / 2, (client.height() - shape.height()) / 2), shape);
}

void TVideoWindowWidget::paintEvent(QPaintEvent*) {
  const QRect target = PictureRect(size());
  QImage frame;
  QRect source;
  {
    QMutexLocker l(&FLock);
    frame = FFrame;
    source = FSource.isEmpty() ? FFrame.rect() : FSource;
  }
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (frame.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, frame, source);
}
