// The RealAudio codec libraries ("14_4.dll", "28_8.dll", "cook.dll", "sipr.dll", "atrc.dll",
// "raac.dll") over FFmpeg's decoders: each block the caller hands over is cut into the packets
// the decoder takes and comes back as interleaved PCM at the caller's sample size.
extern "C" {
#include <libavcodec/avcodec.h>
}
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "outside/real/RealModules.h"
#include "outside/real/RealAudioRecords.h"
#include "platform/win32/Library.h"

namespace {

constexpr std::int32_t kOk = 0, kFail = -1;

struct TRADecoder {
  AVCodecID codec = AV_CODEC_ID_NONE;
  TRADecoderParams params{};
  std::vector<std::uint8_t> extra;
  int blockAlign = 0;  // bytes per packet; 0: a block is one packet
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  ~TRADecoder() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

template <AVCodecID Codec>
std::int32_t openCodec2(void** instance, const char*) {
  if (!instance) return kFail;
  auto* d = new TRADecoder;
  d->codec = Codec;
  *instance = d;
  return d->frame && d->packet ? kOk : kFail;
}

std::int32_t initDecoder(void* instance, const TRADecoderParams* params) {
  auto* d = static_cast<TRADecoder*>(instance);
  if (!d || !params || params->channels == 0 || params->channels > 8 || params->sampleRate == 0) return kFail;
  if (params->bitsPerSample != 8 && params->bitsPerSample != 16 && params->bitsPerSample != 24 &&
      params->bitsPerSample != 32)
    return kFail;
  d->params = *params;
  d->extra.assign(params->extra, params->extra + (params->extra ? params->extraLength : 0));
  switch (d->codec) {
    case AV_CODEC_ID_RA_144: d->blockAlign = 20; break;
    case AV_CODEC_ID_RA_288: d->blockAlign = int(params->codedFrameSize); break;
    case AV_CODEC_ID_COOK:
    case AV_CODEC_ID_ATRAC3: d->blockAlign = int(params->subPacketSize ? params->subPacketSize : params->codedFrameSize); break;
    default: d->blockAlign = 0; break;
  }
  return d->codec == AV_CODEC_ID_RA_288 && d->blockAlign <= 0 ? kFail : kOk;
}

std::int32_t setFlavor(void* instance, std::uint16_t flavor) {
  auto* d = static_cast<TRADecoder*>(instance);
  if (!d) return kFail;
  if (d->codec == AV_CODEC_ID_SIPR) {
    static const int kSiprBlocks[] = {29, 19, 37, 20};
    if (flavor > 3) return kFail;
    d->blockAlign = kSiprBlocks[flavor];
  }
  return kOk;
}

bool open(TRADecoder* d) {
  if (d->ctx) return true;
  const AVCodec* codec = avcodec_find_decoder(d->codec);
  if (!codec || !(d->ctx = avcodec_alloc_context3(codec))) return false;
  d->ctx->sample_rate = int(d->params.sampleRate);
  av_channel_layout_default(&d->ctx->ch_layout, d->params.channels);
  d->ctx->block_align = d->blockAlign;
  if (!d->extra.empty()) {
    d->ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(d->extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!d->ctx->extradata) return false;
    std::memcpy(d->ctx->extradata, d->extra.data(), d->extra.size());
    d->ctx->extradata_size = int(d->extra.size());
  }
  if (avcodec_open2(d->ctx, codec, nullptr) < 0) {
    avcodec_free_context(&d->ctx);
    return false;
  }
  return true;
}

double sampleAt(const AVFrame* f, int channel, int i) {
  const auto fmt = AVSampleFormat(f->format);
  const bool planar = av_sample_fmt_is_planar(fmt);
  const int channels = f->ch_layout.nb_channels;
  const int at = planar ? i : i * channels + channel;
  const std::uint8_t* p = f->extended_data[planar ? channel : 0];
  switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const std::int16_t*>(p)[at] / 32768.0;
    case AV_SAMPLE_FMT_S32: return reinterpret_cast<const std::int32_t*>(p)[at] / 2147483648.0;
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(p)[at];
    case AV_SAMPLE_FMT_DBL: return reinterpret_cast<const double*>(p)[at];
    default: return 0;
  }
}

// One sample at the caller's size, rounded as FFmpeg's own conversion rounds.
void putSample(std::uint8_t*& out, double v, int bits) {
  const double scale = bits == 8 ? 128.0 : bits == 16 ? 32768.0 : bits == 24 ? 8388608.0 : 2147483648.0;
  const double top = scale - 1;
  const auto s = std::int64_t(std::clamp(double(std::lrint(v * scale)), -scale, top));
  if (bits == 8) {
    *out++ = std::uint8_t(s + 128);
    return;
  }
  for (int b = 0; b < bits / 8; ++b) *out++ = std::uint8_t(std::uint64_t(s) >> (8 * b));
}

// Exact for 16-bit decoders at 16 bits: no detour through a double.
void putFrame(const TRADecoder* d, const AVFrame* f, std::uint8_t* out) {
  const int channels = f->ch_layout.nb_channels, bits = d->params.bitsPerSample;
  const bool s16 = f->format == AV_SAMPLE_FMT_S16 && bits == 16;
  for (int i = 0; i < f->nb_samples; ++i)
    for (int c = 0; c < channels; ++c) {
      if (s16) {
        std::memcpy(out, reinterpret_cast<const std::int16_t*>(f->data[0]) + i * channels + c, 2);
        out += 2;
      } else {
        putSample(out, sampleAt(f, c, i), bits);
      }
    }
}

std::int32_t decode(void* instance, const std::uint8_t* block, std::uint32_t length, std::uint8_t* out,
                    std::uint32_t* outBytes, std::int32_t) {
  auto* d = static_cast<TRADecoder*>(instance);
  if (!d || !out || !outBytes || (!block && length)) return kFail;
  *outBytes = 0;
  if (!open(d)) return kFail;
  const std::uint32_t piece = d->blockAlign > 0 ? std::uint32_t(d->blockAlign) : length;
  for (std::uint32_t at = 0; piece && at + piece <= length; at += piece) {
    if (av_new_packet(d->packet, int(piece)) < 0) return kFail;
    std::memcpy(d->packet->data, block + at, piece);
    const int sent = avcodec_send_packet(d->ctx, d->packet);
    av_packet_unref(d->packet);
    if (sent < 0) return *outBytes ? kOk : kFail;
    while (avcodec_receive_frame(d->ctx, d->frame) == 0) {
      const std::size_t bytes = std::size_t(d->frame->nb_samples) * d->frame->ch_layout.nb_channels *
                                (d->params.bitsPerSample / 8);
      if (d->frame->ch_layout.nb_channels == d->params.channels && *outBytes + bytes <= kRAMaxDecodeOutput) {
        putFrame(d, d->frame, out + *outBytes);
        *outBytes += std::uint32_t(bytes);
      }
      av_frame_unref(d->frame);
    }
  }
  return kOk;
}

std::int32_t flush(void* instance) {
  auto* d = static_cast<TRADecoder*>(instance);
  if (d && d->ctx) avcodec_flush_buffers(d->ctx);
  return d ? kOk : kFail;
}

std::int32_t freeDecoder(void* instance) {
  auto* d = static_cast<TRADecoder*>(instance);
  if (d) avcodec_free_context(&d->ctx);
  return kOk;
}

std::int32_t closeCodec(void* instance) {
  delete static_cast<TRADecoder*>(instance);
  return kOk;
}

void* flavorProperty(void*, std::uint16_t, std::uint16_t, std::uint16_t* length) {
  if (length) *length = 0;
  return nullptr;
}

std::int32_t setAccessPath(const char*) { return kOk; }

template <AVCodecID Codec>
void registerCodec(const char* name) {
  RegisterVirtualModule(QString::fromLatin1(name), {{"RAOpenCodec2", ExportAddress(&openCodec2<Codec>)},
                                                    {"RAInitDecoder", ExportAddress(&initDecoder)},
                                                    {"RASetFlavor", ExportAddress(&setFlavor)},
                                                    {"RADecode", ExportAddress(&decode)},
                                                    {"RAFlush", ExportAddress(&flush)},
                                                    {"RAFreeDecoder", ExportAddress(&freeDecoder)},
                                                    {"RACloseCodec", ExportAddress(&closeCodec)},
                                                    {"RAGetFlavorProperty", ExportAddress(&flavorProperty)},
                                                    {"RASetDLLAccessPath", ExportAddress(&setAccessPath)}});
}

}  // namespace

void RegisterRealAudioModules() {
  static const bool done = [] {
    registerCodec<AV_CODEC_ID_RA_144>("14_4.dll");
    registerCodec<AV_CODEC_ID_RA_288>("28_8.dll");
    registerCodec<AV_CODEC_ID_COOK>("cook.dll");
    registerCodec<AV_CODEC_ID_SIPR>("sipr.dll");
    registerCodec<AV_CODEC_ID_ATRAC3>("atrc.dll");
    registerCodec<AV_CODEC_ID_AAC>("raac.dll");
    return true;
  }();
  (void)done;
}
