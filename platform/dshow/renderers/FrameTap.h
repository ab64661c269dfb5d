#pragma once
// A test hook of the video renderers: with ZUV_VIDEO_FRAME_DIR=DIR each renderer that shows a
// first frame takes the next number n of the process and writes DIR/n.log (line 1 "source
// <path>" of the graph's file source, then one line per frame shown: its media time in 100-ns
// units and the CLOCK_MONOTONIC time in ns), DIR/n-first.png, and DIR/n-last.png with the frame
// shown at the end of the stream or at a stop. The pictures are written by the process's picture
// writer (FramePictureWriter.h): whole by the process's end, or after FlushFramePictures().
// Without the variable nothing is done.
#include <QFile>
#include <QImage>
#include <QString>
#include <memory>
#include <mutex>
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/renderers/VideoFrameScaler.h"

class TFrameTap {
 public:
  TFrameTap();
  bool Active() const { return !FDir.isEmpty(); }
  // The graph's source file, noted when the graph pauses the renderer (the graph's thread, which
  // may take the graph's lock; a streaming thread inside the renderer may not).
  void NoteSource(IFilterGraph* graph);
  // A frame shown (any thread); the frame is kept, not copied.
  void Frame(std::shared_ptr<const TRawVideoFrame> frame, REFERENCE_TIME mediaTime);
  // A picture a presenter composed and presented (the presenters' share of the hook).
  void Picture(const QImage& picture, REFERENCE_TIME mediaTime);
  // The stream ended or the renderer stopped: the last frame shown is written.
  void End();

 private:
  QString FDir;
  std::mutex FLock;
  int FNumber = 0;
  QString FSource;
  QFile FLog;
  std::shared_ptr<const TRawVideoFrame> FLast;
  QImage FLastPicture;
  bool FLastWritten = true;
  // The log opened and the line of one frame written; true for the first frame.
  bool LogFrame(REFERENCE_TIME mediaTime);
};
