#pragma once
// The video renderer's window: paints the last frame's source rectangle into the destination
// rectangle (the whole client area by default, then scaled with the picture's aspect kept and
// black borders). Frames come from the streaming thread as they were received and are converted
// here, on the window's thread, at the size they are shown at; the mixer's picture goes over
// them at that size.
#include <QImage>
#include <QMutex>
#include <QWidget>
#include <memory>
#include "platform/dshow/renderers/VideoFrameScaler.h"

class TAlphaBitmapMixer;

class TVideoWindowWidget : public QWidget {
 public:
  explicit TVideoWindowWidget(QWidget* parent = nullptr);

  // Any thread: the next picture as received, with the mixer whose picture goes over it (may be
  // null); schedules a repaint.
  void SetRawFrame(std::shared_ptr<const TRawVideoFrame> frame, std::shared_ptr<const TAlphaBitmapMixer> mixer);
  // Any thread: paints the current picture again (the mixer's picture changed).
  void Repaint();
  // Any thread. An empty source is the whole frame; an empty destination the client area with
  // the aspect kept; aspectX/Y of 0 take the frame's own shape.
  void SetGeometryRects(const QRect& source, const QRect& destination, int aspectX, int aspectY);
  // Where the picture lands in a client area of that size.
  QRect PictureRect(const QSize& client) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  mutable QMutex FLock;
  std::shared_ptr<const TRawVideoFrame> FRaw;
  std::shared_ptr<const TAlphaBitmapMixer> FMixer;
  QRect FSource;
  QRect FDestination;
  int FAspectX = 0;
  int FAspectY = 0;
  bool FUpdateQueued = false;
  // Used on the window's thread only.
  TVideoFrameScaler FScaler;
  QImage FScaled;
  // What FScaled shows: a repaint of the same frame at the same size (an exposed window, a
  // layer over it) does not convert it again.
  std::shared_ptr<const TRawVideoFrame> FScaledFrom;
  QRect FScaledSource;
};
