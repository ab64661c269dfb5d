// The RealVideo decoder libraries ("drv2.dll", "drvc.dll", "drvi.dll" and the "drv?3260.dll"
// names) over FFmpeg's rv10-rv40 decoders. The sub-format version tells the codec generation
// (1.x RV10, 2.x RV20, 3.x RV30, 4.x RV40); the extra picture sizes of message 0x24 rejoin the
// flags and version as the decoder's extra data.
extern "C" {
#include <libavcodec/avcodec.h>
}
#include <cstring>
#include <vector>
#include "outside/real/RealModules.h"
#include "outside/real/RealVideoRecords.h"
#include "platform/win32/Library.h"

namespace {

constexpr std::uint32_t kOk = 0, kFail = 0x80004005;

struct TRVDecoder {
  std::uint32_t width = 0, height = 0, flags = 0, version = 0;
  std::vector<std::uint8_t> extraSizes;  // picture sizes after the stream's, in units of 4 pixels
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  ~TRVDecoder() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

AVCodecID codecOfVersion(std::uint32_t version) {
  switch (version >> 28) {
    case 1: return AV_CODEC_ID_RV10;
    case 2: return AV_CODEC_ID_RV20;
    case 3: return AV_CODEC_ID_RV30;
    case 4: return AV_CODEC_ID_RV40;
    default: return AV_CODEC_ID_NONE;
  }
}

void putBE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24), p[1] = std::uint8_t(v >> 16), p[2] = std::uint8_t(v >> 8), p[3] = std::uint8_t(v);
}

// Opened at the first frame, once the picture sizes are known.
bool open(TRVDecoder* d) {
  if (d->ctx) return true;
  const AVCodec* codec = avcodec_find_decoder(codecOfVersion(d->version));
  if (!codec || !(d->ctx = avcodec_alloc_context3(codec))) return false;
  const std::size_t extra = 8 + d->extraSizes.size();
  d->ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!d->ctx->extradata) return false;
  d->ctx->extradata_size = int(extra);
  putBE32(d->ctx->extradata, d->flags);
  putBE32(d->ctx->extradata + 4, d->version);
  if (!d->extraSizes.empty()) std::memcpy(d->ctx->extradata + 8, d->extraSizes.data(), d->extraSizes.size());
  d->ctx->width = int(d->width);
  d->ctx->height = int(d->height);
  d->ctx->thread_count = 1;
  if (avcodec_open2(d->ctx, codec, nullptr) < 0) {
    avcodec_free_context(&d->ctx);
    return false;
  }
  return true;
}

std::uint32_t RVInit(const TRVInitRecord* init, void** handle) {
  if (!init || !handle || init->width == 0 || init->height == 0 || codecOfVersion(init->subFormatVersion) == AV_CODEC_ID_NONE)
    return kFail;
  auto* d = new TRVDecoder;
  if (!d->frame || !d->packet) {
    delete d;
    return kFail;
  }
  d->width = init->width, d->height = init->height;
  d->flags = init->subFormatFlags, d->version = init->subFormatVersion;
  *handle = d;
  return kOk;
}

std::uint32_t RVCustomMessage(const TRVCustomMessage* message, void* handle) {
  auto* d = static_cast<TRVDecoder*>(handle);
  if (!d || !message) return kFail;
  if (message->id != kRVMessagePictureSizes) return kOk;
  if (!message->sizes || message->count == 0 || message->count > 8) return kFail;
  d->extraSizes.clear();
  for (std::uint32_t i = 2; i < 2 * message->count; ++i) d->extraSizes.push_back(std::uint8_t(message->sizes[i] / 4));
  avcodec_free_context(&d->ctx);
  return kOk;
}

std::uint32_t RVHiveMessage(const TRVHiveMessage* message, void* handle) {
  auto* d = static_cast<TRVDecoder*>(handle);
  if (!d || !message) return kFail;
  if (message->id == kRVMessageReset && d->ctx) avcodec_flush_buffers(d->ctx);
  return kOk;
}

// The frame goes to the decoder as the RealMedia packet it came from: the segment count less one,
// the segment records, the data. A picture larger than the stream's does not fit the caller's
// buffer and is not given.
std::uint32_t RVTransform(const std::uint8_t* data, std::uint8_t* out, const TRVTransformIn* in,
                          TRVTransformOut* result, void* handle) {
  auto* d = static_cast<TRVDecoder*>(handle);
  if (!d || !in || !result || !out || (!data && in->length) || !in->segments || in->segmentCount > 255) return kFail;
  std::memset(result, 0, sizeof(*result));
  if (!open(d)) return kFail;
  const std::size_t table = 8 * (std::size_t(in->segmentCount) + 1);
  if (av_new_packet(d->packet, int(1 + table + in->length)) < 0) return kFail;
  d->packet->data[0] = std::uint8_t(in->segmentCount);
  std::memcpy(d->packet->data + 1, in->segments, table);
  if (in->length) std::memcpy(d->packet->data + 1 + table, data, in->length);
  d->packet->pts = in->timeMs;
  const int sent = avcodec_send_packet(d->ctx, d->packet);
  av_packet_unref(d->packet);
  if (sent < 0) return kFail;
  while (avcodec_receive_frame(d->ctx, d->frame) == 0) {
    const auto w = std::uint32_t(d->frame->width), h = std::uint32_t(d->frame->height);
    if (d->frame->format == AV_PIX_FMT_YUV420P && w && h && RVPictureBytes(w, h) <= RVPictureBytes(d->width, d->height)) {
      std::uint8_t* at = out;
      for (int p = 0; p < 3; ++p) {
        const std::uint32_t pw = p ? w / 2 : w, ph = p ? h / 2 : h;
        for (std::uint32_t y = 0; y < ph; ++y, at += pw)
          std::memcpy(at, d->frame->data[p] + std::size_t(y) * d->frame->linesize[p], pw);
      }
      result->flags = kRVPictureReady;
      result->width = w, result->height = h;
      const std::int64_t pts = d->frame->best_effort_timestamp;
      result->timeMs = pts == AV_NOPTS_VALUE ? in->timeMs : std::uint32_t(pts);
    }
    av_frame_unref(d->frame);
  }
  return kOk;
}

std::uint32_t RVFree(void* handle) {
  delete static_cast<TRVDecoder*>(handle);
  return kOk;
}

VirtualModuleExports exportsNamed(const char* prefix) {
  const std::string p(prefix);
  VirtualModuleExports e;
  e[p + "Init"] = ExportAddress(&RVInit);
  e[p + "CustomMessage"] = ExportAddress(&RVCustomMessage);
  e[p + "HiveMessage"] = ExportAddress(&RVHiveMessage);
  e[p + "Transform"] = ExportAddress(&RVTransform);
  e[p + "Free"] = ExportAddress(&RVFree);
  return e;
}

}  // namespace

void RegisterRealVideoModules() {
  static const bool done = [] {
    // RV10 and RV20 libraries export the RV20 names, the RV30/RV40 ones the RV40 names.
    for (const char* name : {"drv2.dll", "drv13260.dll", "drv23260.dll"})
      RegisterVirtualModule(QString::fromLatin1(name), exportsNamed("RV20toYUV420"));
    for (const char* name : {"drvc.dll", "drvi.dll", "drv33260.dll", "drv43260.dll"})
      RegisterVirtualModule(QString::fromLatin1(name), exportsNamed("RV40toYUV420"));
    return true;
  }();
  (void)done;
}
