#pragma once
// The video renderer's window: paints the last frame's source rectangle into the destination
// rectangle (the whole client area by default, then scaled with the picture's aspect kept and
// black borders), converted frames arriving from the streaming thread.
#include <QImage>
#include <QMutex>
#include <QWidget>

class TVideoWindowWidget : public QWidget {
 public:
  explicit TVideoWindowWidget(QWidget* parent = nullptr);

  // Any thread: replaces the picture and schedules a repaint.
  void SetFrame(const QImage& frame);
  // Any thread. An empty source is the whole frame; an empty destination the client area with
  // the aspect kept; aspectX/Y of 0 take the frame's own shape.
  void SetGeometryRects(const QRect& source, const QRect& destination, int aspectX, int aspectY);
  // Where the picture lands in a client area of that size.
  QRect PictureRect(const QSize& client) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  mutable QMutex FLock;
  QImage FFrame;
  QRect FSource;
  QRect FDestination;
  int FAspectX = 0;
  int FAspectY = 0;
};
