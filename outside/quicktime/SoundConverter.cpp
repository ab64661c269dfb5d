// The sound converter over FFmpeg: one conversion is one packet of the compressed stream (the
// converter asks for whole input samples by counting frames of one byte), decoded to
// interleaved 16-bit PCM.
extern "C" {
#include <libavcodec/avcodec.h>
}
#include <QString>
#include <cmath>
#include <cstring>
#include <vector>
#include "outside/quicktime/QuickTimeModules.h"
#include "outside/quicktime/QuickTimeRecords.h"
#include "platform/win32/Library.h"

namespace {

constexpr std::int32_t kNoErr = 0, kBadFormat = -206, kParamErr = -50;
constexpr std::size_t kMaxAtoms = 64 * 1024;

struct TConverter {
  TSoundComponentData in{}, out{};
  AVCodecID codec = AV_CODEC_ID_NONE;
  std::vector<std::uint8_t> extra;
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  ~TConverter() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

AVCodecID codecOf(std::uint32_t format) {
  switch (format) {
    case QTFourCC("QDM2"): return AV_CODEC_ID_QDM2;
    case QTFourCC("QDMC"): return AV_CODEC_ID_QDMC;
    case QTFourCC("Qclp"): return AV_CODEC_ID_QCELP;
    case QTFourCC("ALAC"):
    case QTFourCC("alac"): return AV_CODEC_ID_ALAC;
    default: return AV_CODEC_ID_NONE;
  }
}

std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

std::int32_t initializeQTML(std::int32_t) { return kNoErr; }
void terminateQTML() {}

std::int32_t converterOpen(const TSoundComponentData* in, const TSoundComponentData* out, TSoundConverter* converter) {
  if (!in || !out || !converter || out->format != QTFourCC("NONE") || out->sampleSize != 16) return kParamErr;
  const AVCodecID codec = codecOf(in->format);
  if (codec == AV_CODEC_ID_NONE || !in->numChannels || in->numChannels > 8 || !in->sampleRate) return kBadFormat;
  auto* c = new TConverter;
  c->in = *in, c->out = *out, c->codec = codec;
  *converter = c;
  return c->frame && c->packet ? kNoErr : kParamErr;
}

std::int32_t converterClose(TSoundConverter converter) {
  delete static_cast<TConverter*>(converter);
  return kNoErr;
}

// The atoms up to the empty one that ends them; for Apple Lossless only its own 'alac' atom,
// which is what the decoder reads.
std::int32_t setInfo(TSoundConverter converter, std::uint32_t selector, const void* info) {
  auto* c = static_cast<TConverter*>(converter);
  if (!c || !info) return kParamErr;
  if (selector != QTFourCC("wave")) return kNoErr;
  const auto* p = static_cast<const std::uint8_t*>(info);
  std::size_t at = 0;
  c->extra.clear();
  for (;;) {
    if (at + 8 > kMaxAtoms) break;
    const std::uint32_t size = be32(p + at);
    if (size < 8 || at + size > kMaxAtoms) break;
    if (c->codec == AV_CODEC_ID_ALAC && std::memcmp(p + at + 4, "alac", 4) == 0) {
      c->extra.assign(p + at, p + at + size);
      return kNoErr;
    }
    at += size;
  }
  if (c->codec != AV_CODEC_ID_ALAC) c->extra.assign(p, p + at);
  return kNoErr;
}

bool openDecoder(TConverter* c) {
  if (c->ctx) return true;
  const AVCodec* codec = avcodec_find_decoder(c->codec);
  if (!codec || !(c->ctx = avcodec_alloc_context3(codec))) return false;
  c->ctx->sample_rate = int(c->in.sampleRate);
  av_channel_layout_default(&c->ctx->ch_layout, c->in.numChannels);
  c->ctx->bits_per_coded_sample = c->in.sampleSize;
  if (!c->extra.empty()) {
    c->ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(c->extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!c->ctx->extradata) return false;
    std::memcpy(c->ctx->extradata, c->extra.data(), c->extra.size());
    c->ctx->extradata_size = int(c->extra.size());
  }
  if (avcodec_open2(c->ctx, codec, nullptr) < 0) {
    avcodec_free_context(&c->ctx);
    return false;
  }
  return true;
}

std::int32_t beginConversion(TSoundConverter converter) {
  auto* c = static_cast<TConverter*>(converter);
  return c && openDecoder(c) ? kNoErr : kBadFormat;
}

// Frames of one byte: the caller converts what it holds, one input sample, at once.
std::int32_t getBufferSizes(TSoundConverter converter, std::uint32_t target, std::uint32_t* frames,
                            std::uint32_t* inBytes, std::uint32_t* outBytes) {
  auto* c = static_cast<TConverter*>(converter);
  if (!c || !frames || !inBytes || !outBytes) return kParamErr;
  *frames = *inBytes = target ? target : 1;
  *outBytes = *frames * 2u * c->in.numChannels;
  return kNoErr;
}

std::int16_t sample16(const AVFrame* f, int channel, int i) {
  const auto fmt = AVSampleFormat(f->format);
  const bool planar = av_sample_fmt_is_planar(fmt);
  const int at = planar ? i : i * f->ch_layout.nb_channels + channel;
  const std::uint8_t* p = f->extended_data[planar ? channel : 0];
  switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const std::int16_t*>(p)[at];
    case AV_SAMPLE_FMT_S32: return std::int16_t(reinterpret_cast<const std::int32_t*>(p)[at] >> 16);
    case AV_SAMPLE_FMT_FLT: {
      const long v = std::lrint(double(reinterpret_cast<const float*>(p)[at]) * 32768.0);
      return std::int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    }
    default: return 0;
  }
}

std::int32_t convertBuffer(TSoundConverter converter, const void* input, std::uint32_t inputFrames, void* output,
                           std::uint32_t* outputFrames, std::uint32_t* outputBytes) {
  auto* c = static_cast<TConverter*>(converter);
  if (!c || !output || !outputFrames || !outputBytes || (!input && inputFrames)) return kParamErr;
  *outputFrames = *outputBytes = 0;
  if (!openDecoder(c)) return kBadFormat;
  if (!inputFrames || av_new_packet(c->packet, int(inputFrames)) < 0) return kNoErr;
  std::memcpy(c->packet->data, input, inputFrames);
  const int sent = avcodec_send_packet(c->ctx, c->packet);
  av_packet_unref(c->packet);
  if (sent < 0) return kNoErr;  // a damaged packet gives no sound
  auto* out = static_cast<std::int16_t*>(output);
  while (avcodec_receive_frame(c->ctx, c->frame) == 0) {
    const int channels = c->frame->ch_layout.nb_channels;
    const std::size_t bytes = std::size_t(c->frame->nb_samples) * channels * 2;
    if (channels == c->in.numChannels && *outputBytes + bytes <= kQTMaxConvertOutput) {
      for (int i = 0; i < c->frame->nb_samples; ++i)
        for (int ch = 0; ch < channels; ++ch) *out++ = sample16(c->frame, ch, i);
      *outputBytes += std::uint32_t(bytes);
      *outputFrames += std::uint32_t(c->frame->nb_samples);
    }
    av_frame_unref(c->frame);
  }
  return kNoErr;
}

std::int32_t endConversion(TSoundConverter converter, void*, std::uint32_t* frames, std::uint32_t* bytes) {
  if (frames) *frames = 0;
  if (bytes) *bytes = 0;
  return converter ? kNoErr : kParamErr;
}

}  // namespace

void RegisterQuickTimeModules() {
  static const bool done = [] {
    RegisterVirtualModule(QStringLiteral("QuickTime.qts"), {});
    RegisterVirtualModule(QStringLiteral("qtmlClient.dll"),
                          {{"InitializeQTML", ExportAddress(&initializeQTML)},
                           {"TerminateQTML", ExportAddress(&terminateQTML)},
                           {"SoundConverterOpen", ExportAddress(&converterOpen)},
                           {"SoundConverterClose", ExportAddress(&converterClose)},
                           {"SoundConverterSetInfo", ExportAddress(&setInfo)},
                           {"SoundConverterGetBufferSizes", ExportAddress(&getBufferSizes)},
                           {"SoundConverterConvertBuffer", ExportAddress(&convertBuffer)},
                           {"SoundConverterEndConversion", ExportAddress(&endConversion)},
                           {"SoundConverterBeginConversion", ExportAddress(&beginConversion)}});
    return true;
  }();
  (void)done;
}
