/*
 * Crops and scales a raw frame into a 32-bit QImage with swscale, without copying the input first.
 * Scale adjusts the source rectangle, describe points an AVFrame at its planes, and a second
 * AVFrame is pointed at the image's own pixels. The swscale context is kept between calls and
 * rebuilt when the source format or a size changes. TRawFramePool separately recycles frame
 * buffers among their holders.
 */
#include "platform/dshow/renderers/VideoFrameScaler.h"

#include <algorithm>
#include <thread>
#include "platform/dshow/MediaGuids.h"
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr std::size_t kPoolFrames = 4;

void keepBytes(void*, std::uint8_t*) {}  // the buffers are the caller's

// Wraps memory the caller owns, so that swscale refers to it instead of copying it.
AVBufferRef* borrow(const std::uint8_t* data, std::size_t size) {
  return av_buffer_create(const_cast<std::uint8_t*>(data), size, keepBytes, nullptr, AV_BUFFER_FLAG_READONLY);
}

struct TFrameRef {
  AVFrame* f = av_frame_alloc();
  ~TFrameRef() { av_frame_free(&f); }
};

// The planes of the source rectangle; false for a layout the scaler does not read.
bool describe(const TRawVideoFrame& frame, const QRect& r, AVFrame* f) {
  const TVideoFrameFormat& fmt = frame.format;
  const std::uint8_t* base = frame.bytes.data();
  const int s = fmt.stride, h = fmt.height;
  f->width = r.width();
  f->height = r.height();
  if (fmt.subtype == MEDIASUBTYPE_YUY2) {
    f->format = AV_PIX_FMT_YUYV422;
    f->data[0] = const_cast<std::uint8_t*>(base + std::size_t(r.top()) * s + std::size_t(r.left()) * 2);
    f->linesize[0] = s;
  } else if (fmt.subtype == MEDIASUBTYPE_YV12) {
    f->format = AV_PIX_FMT_YUV420P;
    const int cs = s / 2;
    const std::uint8_t* v = base + std::size_t(s) * h;
    const std::uint8_t* u = v + std::size_t(cs) * ((h + 1) / 2);
    // A rectangle starting at (10, 6) begins 3 chroma rows down and 5 bytes in. The planes are
    // handed over as Y, U, V although V comes first in memory.
    const std::size_t chroma = std::size_t(r.top() / 2) * cs + std::size_t(r.left() / 2);
    f->data[0] = const_cast<std::uint8_t*>(base + std::size_t(r.top()) * s + std::size_t(r.left()));
    f->data[1] = const_cast<std::uint8_t*>(u + chroma);
    f->data[2] = const_cast<std::uint8_t*>(v + chroma);
    f->linesize[0] = s;
    f->linesize[1] = f->linesize[2] = cs;
  } else if (fmt.subtype == MEDIASUBTYPE_NV12) {
    f->format = AV_PIX_FMT_NV12;
    f->data[0] = const_cast<std::uint8_t*>(base + std::size_t(r.top()) * s + std::size_t(r.left()));
    // U and V are interleaved, so the offset is counted in whole pairs: left 10 gives byte 10 of
    // the chroma row.
    f->data[1] = const_cast<std::uint8_t*>(base + std::size_t(s) * h + std::size_t(r.top() / 2) * s +
                                           std::size_t(r.left() / 2) * 2);
    f->linesize[0] = f->linesize[1] = s;
  } else if (fmt.subtype == MEDIASUBTYPE_RGB32 || fmt.subtype == MEDIASUBTYPE_ARGB32) {
    f->format = AV_PIX_FMT_BGR0;
    // A bottom-up bitmap is read from its last row upwards.
    const int row = fmt.bottomUp ? h - 1 - r.top() : r.top();
    f->data[0] = const_cast<std::uint8_t*>(base + std::size_t(row) * s + std::size_t(r.left()) * 4);
    // A negative line size makes swscale step backwards in memory, which turns the picture upright
    // without a copy.
    f->linesize[0] = fmt.bottomUp ? -s : s;
  } else {
    return false;
  }
  // The buffer reference spans the whole frame, not just the rectangle, and the frame's bytes must
  // stay alive until scaling ends.
  f->buf[0] = borrow(base, frame.bytes.size());
  return f->buf[0] != nullptr;
}

}  // namespace

std::shared_ptr<TRawVideoFrame> TRawFramePool::Take() {
  std::lock_guard<std::mutex> l(FLock);
  // A use count of 1 means the pool alone holds the frame. Reused frames keep their previous
  // contents, and the lock stops two Take calls from choosing the same one. When all four are in
  // use, the extra frame stays outside the pool and is freed with its last holder.
  for (const auto& f : FFrames)
    if (f.use_count() == 1) return f;
  auto f = std::make_shared<TRawVideoFrame>();
  if (FFrames.size() < kPoolFrames) FFrames.push_back(f);
  return f;
}

TVideoFrameScaler::~TVideoFrameScaler() { sws_freeContext(FSws); }

bool TVideoFrameScaler::Scale(const TRawVideoFrame& frame, QRect source, QSize size, QImage& into) {
  const TVideoFrameFormat& fmt = frame.format;
  if (size.isEmpty() || fmt.FrameBytes() == 0 || frame.bytes.size() < fmt.FrameBytes()) return false;
  const QRect whole(0, 0, fmt.width, fmt.height);
  source = source.isEmpty() ? whole : source & whole;
  // Chroma is shared by pixel pairs: the rectangle starts on an even pixel.
  source.setLeft(source.left() & ~1);
  // Moving an edge leaves the opposite one in place, so the rectangle grows: columns 5 to 14
  // become 4 to 14, 11 pixels wide.
  source.setTop(source.top() & ~1);
  // A source wholly outside the frame has an empty intersection and ends here.
  if (source.isEmpty()) return false;
  TFrameRef src, dst;
  if (!src.f || !dst.f || !describe(frame, source, src.f)) return false;
  // An image of the right size and format is written again, which saves an allocation per frame.
  if (into.size() != size || into.format() != QImage::Format_RGB32) into = QImage(size, QImage::Format_RGB32);
  if (into.isNull()) return false;
  if (!FSws || FSrcFormat != src.f->format || FSrcW != src.f->width || FSrcH != src.f->height || FDstW != size.width() ||
      FDstH != size.height()) {
    sws_freeContext(FSws);
    FSws = sws_alloc_context();
    if (!FSws) return false;
    av_opt_set_int(FSws, "srcw", src.f->width, 0);
    av_opt_set_int(FSws, "srch", src.f->height, 0);
    av_opt_set_int(FSws, "src_format", src.f->format, 0);
    av_opt_set_int(FSws, "dstw", size.width(), 0);
    av_opt_set_int(FSws, "dsth", size.height(), 0);
    av_opt_set_int(FSws, "dst_format", AV_PIX_FMT_BGRA, 0);
    // Area averaging: a clean shrink and bilinear when it grows, cheaper than bilinear's shrink.
    av_opt_set_int(FSws, "sws_flags", SWS_AREA, 0);
    // Slice threads cost more than they give on pictures up to full HD.
    const bool large = std::int64_t(src.f->width) * src.f->height > 1920 * 1088;
    // Half the hardware threads, held between 1 and 4: 16 give 4, and an unknown count of 0 gives
    // 1. A 1920x1080 source stays on one thread, a 2560x1440 one does not.
    av_opt_set_int(FSws, "threads", large ? std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4) : 1, 0);
    if (sws_init_context(FSws, nullptr, nullptr) < 0) {
      sws_freeContext(FSws);
      // The null pointer makes the next call build a context again and keeps the destructor from
      // freeing this one twice.
      FSws = nullptr;
      return false;
    }
    FSrcFormat = src.f->format;
    FSrcW = src.f->width;
    FSrcH = src.f->height;
    FDstW = size.width();
    FDstH = size.height();
  }
  dst.f->format = AV_PIX_FMT_BGRA;  // QImage's RGB32 in memory order, alpha 255
  dst.f->width = size.width();
  dst.f->height = size.height();
  // The non-const bits call detaches an image that shares its pixels, so other copies of the
  // QImage are not overwritten.
  dst.f->data[0] = into.bits();
  dst.f->linesize[0] = int(into.bytesPerLine());
  // With a buffer set, swscale writes into the image's memory; left empty, it would allocate an
  // output buffer of its own.
  dst.f->buf[0] = borrow(into.bits(), std::size_t(into.sizeInBytes()));
  if (!dst.f->buf[0]) return false;
  return sws_scale_frame(FSws, dst.f, src.f) >= 0;
}
