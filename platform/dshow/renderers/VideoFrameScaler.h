#pragma once
// Frames the renderer received, kept as they came, and their conversion to 32-bit RGB at the size
// they are shown at: colour conversion and scaling in one pass of libswscale (its SIMD rows, on
// a few slice threads), into an image kept while the size stays.
#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include "platform/dshow/renderers/VideoFrameFormat.h"
#include "platform/win32/UninitialisedAllocator.h"

struct SwsContext;

struct TRawVideoFrame {
  TVideoFrameFormat format;
  std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>> bytes;  // written whole before it is read
};

// A few frame buffers used in turn: one that nobody holds any more is written again, so the
// streaming thread does not allocate a frame's worth of memory per frame.
class TRawFramePool {
 public:
  std::shared_ptr<TRawVideoFrame> Take();

 private:
  std::mutex FLock;
  std::vector<std::shared_ptr<TRawVideoFrame>> FFrames;
};

class TVideoFrameScaler {
 public:
  TVideoFrameScaler() = default;
  TVideoFrameScaler(const TVideoFrameScaler&) = delete;
  TVideoFrameScaler& operator=(const TVideoFrameScaler&) = delete;
  ~TVideoFrameScaler();

  // The source rectangle (empty: the whole frame) of the frame at size into `into` (RGB32,
  // BT.601 studio-range YUV); false for a frame shorter than its format or an empty size.
  bool Scale(const TRawVideoFrame& frame, QRect source, QSize size, QImage& into);

 private:
  SwsContext* FSws = nullptr;
  int FSrcFormat = -1, FSrcW = 0, FSrcH = 0, FDstW = 0, FDstH = 0;
};
