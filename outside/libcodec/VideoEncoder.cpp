/*
 * Encodes pictures through FFmpeg, one call per picture, and returns the compressed bytes in the
 * caller's buffer. Open checks the parameter block, configures and opens the codec, and allocates
 * one reusable frame in the encoder's pixel format, plus a scaler when the caller's format
 * differs. Encode copies or converts each picture into that frame, sends it, and collects whatever
 * packets are ready. Packets that cannot go out in the same call wait in FQueued, which is served
 * first to keep stream order. Once draining has begun, no further picture is accepted.
 */
#include "outside/libcodec/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <cstring>
#include "outside/libcodec/CodecIds.h"

namespace {

// The library's pixel-format numbers are an older FFmpeg's: translated, never cast.
AVPixelFormat inputFormat(std::uint32_t n) {
  switch (n) {
    case 0: return AV_PIX_FMT_YUV420P;
    case 1: return AV_PIX_FMT_YUYV422;
    case 2: return AV_PIX_FMT_BGR24;  // a 24-bit RGB picture in Windows byte order
    // The JPEG encoders' number: the caller's pictures are video ones all the same, and are
    // stretched to the full range those encoders write.
    case 12: return AV_PIX_FMT_YUV420P;
    case 30: return AV_PIX_FMT_BGRA;
    default: return AV_PIX_FMT_NONE;
  }
}

bool isPlanar420(AVPixelFormat f) { return f == AV_PIX_FMT_YUV420P; }

// Chooses the format the encoder is opened with: the caller's own where the codec lists it, else
// the codec's first. A codec without a list is taken to accept the wanted one. The JPEG encoders
// are asked first for the full-range 4:2:0 format, which differs from each input format, so Open
// then creates a scaler and the range is stretched there.
AVPixelFormat encoderFormat(const AVCodec* codec, AVPixelFormat wanted) {
  if (!codec->pix_fmts) return wanted;
  if (codec->id == AV_CODEC_ID_MJPEG || codec->id == AV_CODEC_ID_LJPEG)
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
      if (*f == AV_PIX_FMT_YUVJ420P) return *f;
  for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
    if (*f == wanted) return wanted;
  return codec->pix_fmts[0];
}

const AVCodec* findEncoder(AVCodecID id) {
  // H.264 is encoded by x264 where this FFmpeg has it.
  if (id == AV_CODEC_ID_H264)
    if (const AVCodec* x264 = avcodec_find_encoder_by_name("libx264")) return x264;
  return avcodec_find_encoder(id);
}

}  // namespace

bool TVideoEncodeParams::Read(const std::uint32_t* b, TVideoEncodeParams& p) {
  // The first word must hold the block's size in bytes; on a mismatch p keeps its previous values.
  if (!b || b[0] != 72) return false;
  p.codecId = b[1];
  p.fourcc = b[2];
  p.width = int(b[4]);
  p.height = int(b[5]);
  p.aspectX = int(b[6]);
  p.aspectY = int(b[7]);
  p.quality = int(b[8]);
  p.frameDuration = std::int32_t(b[9]);
  p.pixelFormat = b[12];
  p.flags = b[13];
  return true;
}

// Open also deletes half-built objects, so some of these pointers may still be null; the FFmpeg
// free functions accept that.
TLibVideoEncoder::~TLibVideoEncoder() {
  avcodec_free_context(&FCtx);
  av_frame_free(&FFrame);
  av_frame_free(&FInput);
  av_packet_free(&FPacket);
  sws_freeContext(FSws);
}

TLibVideoEncoder* TLibVideoEncoder::Open(const TVideoEncodeParams& p) {
  const AVCodecID id = VideoCodecIdToAV(p.codecId, p.fourcc);
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : findEncoder(id);
  const AVPixelFormat in = inputFormat(p.pixelFormat);
  // Rejected before anything is allocated, so there is nothing to release on this path.
  if (!codec || in == AV_PIX_FMT_NONE || p.width <= 0 || p.height <= 0 || p.width > 16384 || p.height > 16384)
    return nullptr;
  auto* e = new TLibVideoEncoder;
  e->FCtx = avcodec_alloc_context3(codec);
  e->FFrame = av_frame_alloc();
  e->FPacket = av_packet_alloc();
  if (!e->FCtx || !e->FFrame || !e->FPacket) {
    delete e;
    return nullptr;
  }
  AVCodecContext* c = e->FCtx;
  c->width = p.width;
  c->height = p.height;
  c->pix_fmt = encoderFormat(codec, in);
  // The frame duration is in 100 ns units; none means 25 pictures a second.
  const int duration = p.frameDuration > 0 ? p.frameDuration : 400000;
  // The time base is one picture's duration in seconds, so timestamps simply count pictures:
  // 400000 / 10000000 reduces to 1/25, and the frame rate is its inverse, 25.
  AVRational tb{duration, 10000000};
  av_reduce(&tb.num, &tb.den, tb.num, tb.den, 1 << 30);
  c->time_base = tb;
  c->framerate = av_inv_q(tb);
  if (p.aspectX > 0 && p.aspectY > 0) {
    // Turns the display aspect into the shape of one pixel. A 720x576 picture shown at 16:9 gives
    // 16*576 : 9*720, which reduces to 64:45.
    AVRational sar{p.aspectX * p.height, p.aspectY * p.width};
    av_reduce(&sar.num, &sar.den, sar.num, sar.den, 1 << 30);
    c->sample_aspect_ratio = sar;
  }
  c->codec_tag = p.fourcc;
  if (p.flags & 0x400000) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Every picture comes back from its own call: no reordering, no look-ahead.
  c->max_b_frames = 0;
  c->gop_size = 12;
  c->thread_count = 1;
  // Quality 1..100: the larger, the finer; 0 leaves the encoder's own rate.
  const int q = p.quality;
  if (q > 0 && std::strcmp(codec->name, "libx264") == 0) {
    // x264's scale runs the other way, 0 being the finest: quality 100 gives 0, 75 gives 12 and 1
    // gives 50. Values above 100 count as 100.
    av_opt_set_int(c->priv_data, "crf", (100 - std::min(q, 100)) * 51 / 100, 0);
  } else if (q > 0) {
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // Other encoders get a fixed quantiser from 2 to 31, in lambda units: quality 100 gives 2, 50
    // gives 16 and 1 gives 31.
    c->global_quality = FF_QP2LAMBDA * (2 + (100 - std::min(q, 100)) * 29 / 99);
  }
  if (std::strcmp(codec->name, "libx264") == 0) {
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
  }
  if (id == AV_CODEC_ID_SNOW) c->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    delete e;
    return nullptr;
  }
  e->FInputFormat = in;
  e->FFrame->format = c->pix_fmt;
  e->FFrame->width = c->width;
  e->FFrame->height = c->height;
  if (av_frame_get_buffer(e->FFrame, 0) < 0) {
    delete e;
    return nullptr;
  }
  // FSws stays null when the formats agree, and fill takes that as the sign to copy the planes
  // directly.
  if (c->pix_fmt != in) {
    e->FSws = sws_getContext(c->width, c->height, in, c->width, c->height, c->pix_fmt, SWS_BICUBIC, nullptr, nullptr,
                             nullptr);
    if (!e->FSws) {
      delete e;
      return nullptr;
    }
  }
  return e;
}

// The caller's picture into the frame the encoder takes.
bool TLibVideoEncoder::fill(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int stride) {
  // The encoder may still hold a reference to the buffers of the last picture sent; this gives the
  // frame buffers of its own before they are overwritten.
  if (av_frame_make_writable(FFrame) < 0 || stride <= 0) return false;
  const AVPixelFormat in = AVPixelFormat(FInputFormat);
  const int w = FCtx->width, h = FCtx->height;
  const std::uint8_t* src[4] = {y, u, v, nullptr};
  // Chroma lines are half the luma stride, rounded up: a stride of 5 gives 3. Packed formats clear
  // these entries below.
  int lines[4] = {stride, (stride + 1) / 2, (stride + 1) / 2, 0};
  if (isPlanar420(in)) {
    if (!u || !v) return false;
  } else {
    src[1] = src[2] = nullptr;
    lines[1] = lines[2] = 0;
    const int bytes = in == AV_PIX_FMT_BGRA ? 4 : in == AV_PIX_FMT_BGR24 ? 3 : 2;
    if (stride < w * bytes) return false;
  }
  if (FSws) return sws_scale(FSws, src, lines, 0, h, FFrame->data, FFrame->linesize) == h;
  av_image_copy(FFrame->data, FFrame->linesize, src, lines, in, w, h);
  return true;
}

// A picture that cannot be filled or sent returns 0 before the queue is touched, so waiting
// packets stay for a later call.
int TLibVideoEncoder::Encode(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int stride,
                             std::uint8_t* out, int outSize, bool& key) {
  key = false;
  if (!out || outSize <= 0) return 0;
  if (y && !FDraining) {
    if (!fill(y, u, v, stride)) return 0;
    FFrame->pts = FPts++;
    if (avcodec_send_frame(FCtx, FFrame) < 0) return 0;
  } else if (!y && !FDraining) {
    // The null frame that starts draining is sent only once; later calls just go on collecting
    // packets until 0 comes back.
    FDraining = true;
    avcodec_send_frame(FCtx, nullptr);
  }
  // The first packet goes straight out; an encoder that gives more for one picture keeps the
  // rest for the next calls.
  int written = 0;
  if (!FQueued.empty()) {
    auto& [bytes, isKey] = FQueued.front();
    if (int(bytes.size()) <= outSize) {
      std::memcpy(out, bytes.data(), bytes.size());
      written = int(bytes.size());
      key = isKey;
    }
    FQueued.pop_front();
  }
  // The encoder is emptied on each call, even when a queued packet has already filled out.
  // Whatever arrives after that is appended to the queue, so an older packet is not overtaken.
  while (avcodec_receive_packet(FCtx, FPacket) >= 0) {
    const bool isKey = (FPacket->flags & AV_PKT_FLAG_KEY) != 0;
    if (written == 0 && FQueued.empty() && FPacket->size <= outSize) {
      std::memcpy(out, FPacket->data, std::size_t(FPacket->size));
      written = FPacket->size;
      key = isKey;
    } else {
      FQueued.emplace_back(std::vector<std::uint8_t>(FPacket->data, FPacket->data + FPacket->size), isKey);
    }
    av_packet_unref(FPacket);
  }
  return written;
}
