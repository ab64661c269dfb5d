/*
 * Decodes compressed video with FFmpeg and hands out the pictures one per call. intelInit builds a
 * TIntelDecoder; intelDecode feeds it through send() or, when no data comes, flush(), and
 * collect() moves finished frames into a queue. intelDecode then takes a frame from the queue and
 * fill() lays it out in memory the decoder owns. The returned surface points into that memory, so
 * its contents hold only until a later intelDecode call or intelUnInit.
 */
#include "outside/videolibs/IntelCodecModule.h"

#include <cstring>
#include <deque>
#include <vector>
#include "outside/libcodec/DecoderExtradata.h"
#include "outside/videolibs/IntelSurface.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/win32/Library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

struct TIntelDecoder {
  AVCodecContext* ctx = nullptr;
  AVPacket* packet = nullptr;
  AVCodecParserContext* parser = nullptr;  // MPEG-2 comes in pieces that need not end at pictures
  // Frames waiting to be handed out, in the order FFmpeg gave them; one packet may add several or
  // none.
  std::deque<AVFrame*> ready;
  // Keeps repeated empty calls from draining the codec twice, and tells intelDecode to reset it
  // when data comes again.
  bool flushed = false;
  TIntelSurface surface{};
  // Backs surface.Y and surface.UV. A resize in fill() can move it, so both pointers are set anew
  // for each picture.
  std::vector<std::uint8_t> planes;
  SwsContext* sws = nullptr;

  // Also runs on a half-built decoder when intelInit fails; the FFmpeg free functions called
  // without a check accept null.
  ~TIntelDecoder() {
    for (AVFrame* f : ready) av_frame_free(&f);
    av_packet_free(&packet);
    if (parser) av_parser_close(parser);
    avcodec_free_context(&ctx);
    sws_freeContext(sws);
  }
  // Without a parser the input goes on as one packet. With one, bytes are gathered until a picture
  // is complete, and an unfinished rest waits in the parser for the next call.
  void send(const std::uint8_t* data, int len) {
    if (!parser) {
      sendParsed(data, len);
      return;
    }
    while (len > 0) {
      std::uint8_t* out = nullptr;
      int outLen = 0;
      const int used = av_parser_parse2(parser, ctx, &out, &outLen, data, len, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
      if (used < 0) return;
      data += used;
      len -= used;
      if (outLen > 0) sendParsed(out, outLen);
      // Nothing used and nothing produced would otherwise loop forever.
      if (used == 0 && outLen == 0) return;
    }
  }
  void sendParsed(const std::uint8_t* data, int len) {
    // av_new_packet adds the padding that FFmpeg may read past the end of the data, which the
    // caller's memory need not have.
    if (av_new_packet(packet, len) < 0) return;
    std::memcpy(packet->data, data, std::size_t(len));
    avcodec_send_packet(ctx, packet);
    av_packet_unref(packet);
    // Emptying the codec after each packet keeps the next avcodec_send_packet from being refused
    // because output is waiting.
    collect();
  }
  // The parser may still hold the last picture, so it is flushed first. The null packet then makes
  // the codec release the frames it kept for reordering; after that it takes no data until
  // avcodec_flush_buffers.
  void flush() {
    if (parser) {
      std::uint8_t* out = nullptr;
      int outLen = 0;
      av_parser_parse2(parser, ctx, &out, &outLen, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
      if (outLen > 0) sendParsed(out, outLen);
    }
    avcodec_send_packet(ctx, nullptr);
    collect();
  }
  void collect() {
    for (;;) {
      AVFrame* f = av_frame_alloc();
      // A negative result covers "needs more input" and the end of the stream as well as real
      // errors; each ends the loop.
      if (!f || avcodec_receive_frame(ctx, f) < 0) {
        av_frame_free(&f);
        return;
      }
      ready.push_back(f);
    }
  }
  // The picture as NV12 rows of its own width.
  bool fill(const AVFrame* f) {
    const int w = f->width, h = f->height;
    // CropW, CropH and Pitch are 16 bits wide, so a side above 65535 cannot be expressed.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return false;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    // For 1920x1080 this is 2073600 bytes of luma, 960 * 2 * 540 = 1036800 of chroma and 64 spare.
    planes.resize(std::size_t(w) * h + std::size_t(cw) * 2 * ch + 64);
    std::uint8_t* y = planes.data();
    std::uint8_t* uv = y + std::size_t(w) * h;
    if (f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P) {
      for (int r = 0; r < h; ++r) std::memcpy(y + std::size_t(r) * w, f->data[0] + std::ptrdiff_t(r) * f->linesize[0], w);
      for (int r = 0; r < h / 2; ++r) {
        const std::uint8_t* u = f->data[1] + std::ptrdiff_t(r) * f->linesize[1];
        const std::uint8_t* v = f->data[2] + std::ptrdiff_t(r) * f->linesize[2];
        std::uint8_t* d = uv + std::size_t(r) * w;
        for (int x = 0; x < w / 2; ++x) d[2 * x] = u[x], d[2 * x + 1] = v[x];
      }
    } else {
      // The scaler context is kept from picture to picture and rebuilt only when size or format
      // changes.
      sws = sws_getCachedContext(sws, w, h, AVPixelFormat(f->format), w, h, AV_PIX_FMT_NV12, SWS_BICUBIC, nullptr,
                                 nullptr, nullptr);
      if (!sws) return false;
      std::uint8_t* dst[4] = {y, uv, nullptr, nullptr};
      int strides[4] = {w, w, 0, 0};
      sws_scale(sws, f->data, f->linesize, 0, h, dst, strides);
    }
    surface.CropW = std::uint16_t(w);
    surface.CropH = std::uint16_t(h);
    surface.Pitch = std::uint16_t(w);
    surface.Y = y;
    surface.UV = uv;
    return true;
  }
};

namespace {

// An unknown code gives AV_CODEC_ID_NONE, for which FFmpeg has no decoder, so intelInit returns
// null.
AVCodecID codecOf(std::uint32_t code, std::uint32_t fcc) {
  if (code == kIntelCodecMpeg2) return AV_CODEC_ID_MPEG2VIDEO;
  if (code == kIntelCodecH264) return AV_CODEC_ID_H264;
  if (code == kIntelCodecVc1) {
    const std::uint32_t upper = fcc & 0xDFDFDFDF;
    if (upper == MAKEFOURCC('W', 'M', 'V', '3')) return AV_CODEC_ID_WMV3;
    return AV_CODEC_ID_VC1;
  }
  return AV_CODEC_ID_NONE;
}

extern "C" TIntelDecoder* intelInit(std::uint32_t code, std::int32_t width, std::int32_t height, std::uint32_t fcc,
                                    const std::uint8_t* extra, std::int32_t extraLen, const void* mt, void*) {
  const AVCodecID id = codecOf(code, fcc);
  const AVCodec* codec = avcodec_find_decoder(id);
  if (!codec) return nullptr;
  auto* d = new TIntelDecoder;
  d->ctx = avcodec_alloc_context3(codec);
  d->packet = av_packet_alloc();
  if (!d->ctx || !d->packet) {
    delete d;
    return nullptr;
  }
  d->ctx->coded_width = width;
  d->ctx->coded_height = height;
  // The parameter sets as the media type carries them, in the form FFmpeg reads.
  const std::vector<std::uint8_t> header =
      DecoderExtradata(id, extra, extraLen, static_cast<const AM_MEDIA_TYPE*>(mt));
  if (!header.empty()) {
    // FFmpeg requires zeroed padding behind the extradata and frees it with the context, hence
    // av_mallocz. It must be in place before avcodec_open2.
    d->ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(header.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (d->ctx->extradata) {
      std::memcpy(d->ctx->extradata, header.data(), header.size());
      d->ctx->extradata_size = int(header.size());
    }
  }
  // One picture out per picture in, as a hardware decoder gives them.
  d->ctx->thread_count = 1;
  if (id == AV_CODEC_ID_MPEG2VIDEO) d->parser = av_parser_init(id);
  if (avcodec_open2(d->ctx, codec, nullptr) < 0) {
    delete d;
    return nullptr;
  }
  return d;
}

extern "C" std::int32_t intelDecode(TIntelDecoder* d, const std::uint8_t* data, std::int32_t len,
                                    TIntelSurface** surface) {
  if (!d || !surface) return 0;
  *surface = nullptr;
  if (data && len > 0) {
    // Data after the end of the stream (a seek back) starts it anew.
    if (d->flushed) {
      avcodec_flush_buffers(d->ctx);
      d->flushed = false;
    }
    d->send(data, len);
  } else if (!d->flushed) {
    d->flushed = true;
    d->flush();
  }
  // If one input gave two frames, the second stays queued for the next call. A frame that fill()
  // refuses is dropped and the next one tried.
  while (!d->ready.empty()) {
    AVFrame* f = d->ready.front();
    d->ready.pop_front();
    const bool ok = d->fill(f);
    av_frame_free(&f);
    if (ok) {
      *surface = &d->surface;
      return 1;
    }
  }
  return 0;
}

extern "C" void intelUnInit(TIntelDecoder* d) { delete d; }

}  // namespace

void RegisterIntelCodecModule() {
  RegisterVirtualModule(QStringLiteral("LibIntelCodec.dll"), {{"Intel_Init", ExportAddress(&intelInit)},
                                                              {"Intel_Decode", ExportAddress(&intelDecode)},
                                                              {"Intel_UnInit", ExportAddress(&intelUnInit)}});
}
