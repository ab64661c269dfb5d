// "PProcDLL.dll"'s speech decoders: QCELP (PureVoice) and EVRC frames through FFmpeg's, out as
// 16-bit mono PCM at 8 kHz, 160 samples a frame.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}
#include <algorithm>
#include <cmath>
#include <cstring>
#include "outside/pproc/PProcModules.h"

namespace {

constexpr int kFrameSamples = 160;

struct TSpeechDecoder {
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  ~TSpeechDecoder() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  bool open(AVCodecID id) {
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec || !frame || !packet || !(ctx = avcodec_alloc_context3(codec))) return false;
    ctx->sample_rate = 8000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    return avcodec_open2(ctx, codec, nullptr) >= 0;
  }
  // One frame (rate byte first) into 160 samples at out; a frame the decoder refuses is silence.
  void frameTo(const std::uint8_t* data, int size, std::int16_t* out) {
    std::fill(out, out + kFrameSamples, std::int16_t(0));
    if (av_new_packet(packet, size) < 0) return;
    std::memcpy(packet->data, data, size_t(size));
    const int sent = avcodec_send_packet(ctx, packet);
    av_packet_unref(packet);
    if (sent < 0) return;
    while (avcodec_receive_frame(ctx, frame) == 0) {
      const auto* s = reinterpret_cast<const float*>(frame->extended_data[0]);
      const int n = std::min(frame->nb_samples, kFrameSamples);
      for (int i = 0; i < n; ++i) out[i] = std::int16_t(std::lrint(std::clamp(s[i] * 32768.0f, -32768.0f, 32767.0f)));
      av_frame_unref(frame);
    }
  }
};

template <AVCodecID id>
void* openDecoder() {
  auto* d = new TSpeechDecoder;
  if (d->open(id)) return d;
  delete d;
  return nullptr;
}

void* Open_QSCL(int) { return openDecoder<AV_CODEC_ID_QCELP>(); }
void* Open_EVRC() { return openDecoder<AV_CODEC_ID_EVRC>(); }
void closeDecoder(void* h) { delete static_cast<TSpeechDecoder*>(h); }

// Up to frames QCELP frames from in (each sized by its rate byte: blank, eighth, quarter, half,
// full); samples written. Always consumes at least one byte: an unknown rate byte is skipped.
// The caller holds at least as many bytes as frames full-rate frames need.
int Convert_QSCL(void* h, std::int16_t* out, const std::uint8_t* in, int frames, int* consumed) {
  static constexpr int kSize[5] = {1, 4, 8, 17, 35};
  auto* d = static_cast<TSpeechDecoder*>(h);
  int at = 0, samples = 0;
  for (int f = 0; f < frames && d; ++f) {
    const int rate = in[at];
    if (rate > 4) {
      ++at;
      continue;
    }
    d->frameTo(in + at, kSize[rate], out + samples);
    samples += kFrameSamples;
    at += kSize[rate];
  }
  *consumed = std::max(at, 1);
  return samples;
}

// One EVRC frame: its rate byte and 22 payload bytes, whose 16-bit words come byte-swapped.
int Decode_EVRC(void* h, int rate, const std::uint8_t* payload, std::int16_t* out) {
  std::uint8_t frame[23];
  frame[0] = std::uint8_t(rate);
  for (int i = 0; i < 22; i += 2) frame[1 + i] = payload[i + 1], frame[2 + i] = payload[i];
  if (auto* d = static_cast<TSpeechDecoder*>(h)) d->frameTo(frame, sizeof frame, out);
  return kFrameSamples;
}

}  // namespace

void AddPProcSpeechExports(VirtualModuleExports& exports) {
  exports["Open_QSCL"] = ExportAddress(&Open_QSCL);
  exports["Convert_QSCL"] = ExportAddress(&Convert_QSCL);
  exports["Close_QSCL"] = ExportAddress(&closeDecoder);
  exports["Open_EVRC"] = ExportAddress(&Open_EVRC);
  exports["Decode_EVRC"] = ExportAddress(&Decode_EVRC);
  exports["Close_EVRC"] = ExportAddress(&closeDecoder);
}
