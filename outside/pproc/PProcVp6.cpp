// "PProcDLL.dll"'s VP6 decoder (the FV_ entry points) over FFmpeg's Flash VP6 decoder: one packet
// in, the last decoded picture out as three planes.
extern "C" {
#include <libavcodec/avcodec.h>
}
#include <cstring>
#include "outside/pproc/PProcModules.h"

namespace {

// Owns one decoder's FFmpeg objects. frame takes what the codec hands out, and last keeps a
// reference to the newest picture, so its planes outlive the call that decoded them. FFmpeg's free
// functions accept null pointers, so a half-built object can be deleted too.
struct TVp6Decoder {
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVFrame* last = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  ~TVp6Decoder() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_frame_free(&last);
    av_packet_free(&packet);
  }
};

void* FV_CreateDecoder() {
  auto* d = new TVp6Decoder;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_VP6F);
  if (!codec || !d->frame || !d->last || !d->packet || !(d->ctx = avcodec_alloc_context3(codec)) ||
      avcodec_open2(d->ctx, codec, nullptr) < 0) {
    delete d;
    return nullptr;
  }
  return d;
}

void FV_DestroyDecoder(void* dec) { delete static_cast<TVp6Decoder*>(dec); }

int FV_DecodePacket(void* dec, const std::uint8_t* data, int length) {
  auto* d = static_cast<TVp6Decoder*>(dec);
  if (!d || !data || length <= 0 || av_new_packet(d->packet, length) < 0) return -1;
  // The bytes are copied because av_new_packet adds the padding that FFmpeg's readers need behind
  // the data, which the caller's buffer need not have.
  std::memcpy(d->packet->data, data, std::size_t(length));
  const int sent = avcodec_send_packet(d->ctx, d->packet);
  av_packet_unref(d->packet);
  if (sent < 0) return -1;
  int got = 0;
  // Draining until nothing is left keeps the codec ready for the next packet. Of several pictures
  // the last one stays; with none the call returns -1 and the earlier picture is kept.
  while (avcodec_receive_frame(d->ctx, d->frame) == 0) {
    // av_frame_move_ref overwrites its target without releasing it, so the old reference has to go
    // first.
    av_frame_unref(d->last);
    av_frame_move_ref(d->last, d->frame);
    got = 1;
  }
  return got ? 0 : -1;
}

// The planes still belong to the decoder: the pointers hold until a later packet yields a picture
// or the decoder is destroyed.
int FV_GetYUV(void* dec, std::uint8_t** planes, int* strides) {
  auto* d = static_cast<TVp6Decoder*>(dec);
  if (!d || !d->last->data[0] || !planes || !strides) return -1;
  for (int i = 0; i < 3; ++i) planes[i] = d->last->data[i], strides[i] = d->last->linesize[i];
  return 0;
}

int FV_GetImageSize(void* dec, int* width, int* height) {
  auto* d = static_cast<TVp6Decoder*>(dec);
  if (!d || !width || !height) return -1;
  *width = d->last->width ? d->last->width : d->ctx->width;
  *height = d->last->height ? d->last->height : d->ctx->height;
  return 0;
}

int FV_GetDisplaySize(void* dec, int* width, int* height) {
  auto* d = static_cast<TVp6Decoder*>(dec);
  if (!d || !width || !height) return -1;
  const AVRational sar = d->ctx->sample_aspect_ratio;
  FV_GetImageSize(dec, width, height);
  // Stretches the width by the pixel shape, rounding down: 320 at 4:3 gives 426. The product is
  // taken in 64 bits so that it does not overflow an int.
  if (sar.num > 0 && sar.den > 0) *width = int(std::int64_t(*width) * sar.num / sar.den);
  return 0;
}

}  // namespace

void AddPProcVp6Exports(VirtualModuleExports& exports) {
  exports["FV_CreateDecoder"] = ExportAddress(&FV_CreateDecoder);
  exports["FV_DestroyDecoder"] = ExportAddress(&FV_DestroyDecoder);
  exports["FV_DecodePacket"] = ExportAddress(&FV_DecodePacket);
  exports["FV_GetYUV"] = ExportAddress(&FV_GetYUV);
  exports["FV_GetImageSize"] = ExportAddress(&FV_GetImageSize);
  exports["FV_GetDisplaySize"] = ExportAddress(&FV_GetDisplaySize);
}
