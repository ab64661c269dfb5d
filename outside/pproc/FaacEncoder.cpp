// "libfaac.dll": the AAC encoder library's calls over FFmpeg's AAC encoder (low complexity
// whatever object type is asked; FFmpeg's Main profile tools are not worth the speed).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>
#include "codecs/audio/FaacApi.h"
#include "outside/pproc/PProcModules.h"

namespace {

// Samples per channel in one AAC frame.
constexpr int kFrame = 1024;
// The order is ADTS's own: a rate's position is the index written in the header, so 44100 gives 4.
constexpr int kAdtsRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

// One encoder handle. Samples wait in pending until a frame is full, and finished frames wait in
// ready until a call takes them.
struct TFaacEncoder {
  faacEncConfiguration config{};
  unsigned long rate = 0;
  unsigned channels = 0;
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = av_packet_alloc();
  std::vector<float> pending;  // interleaved, less than one frame
  std::deque<std::vector<std::uint8_t>> ready;
  bool flushed = false;
  ~TFaacEncoder() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  // Opened on first use rather than in faacEncOpen, so the caller can still change the
  // configuration in between. Once ctx exists, faacEncSetConfiguration refuses changes.
  bool open() {
    if (ctx) return true;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec || !(ctx = avcodec_alloc_context3(codec))) return false;
    ctx->sample_rate = int(rate);
    av_channel_layout_default(&ctx->ch_layout, int(channels));
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    // The configured rate is per channel: 64000 with two channels asks for 128000.
    ctx->bit_rate = std::int64_t(config.bitRate) * channels;
    ctx->profile = FF_PROFILE_AAC_LOW;
    // Raw frames carry no header, so the decoder's setup has to go to extradata, where
    // faacEncGetDecoderSpecificInfo reads it.
    if (config.outputFormat == kFaacOutputRaw) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
      avcodec_free_context(&ctx);
      return false;
    }
    frame = av_frame_alloc();
    return frame != nullptr;
  }

  // The length field counts the 7 header bytes too. Stereo at 48000 with a 200-byte payload has
  // index 3 and length 207, giving FF F1 4C 80 19 FF FC.
  void adts(std::vector<std::uint8_t>& out, size_t payload) const {
    int index = 0;
    while (index < 12 && kAdtsRates[index] != int(rate)) ++index;
    const size_t length = payload + 7;
    out = {0xFF, 0xF1, std::uint8_t(1 << 6 | index << 2 | (channels >> 2 & 1)),
           std::uint8_t((channels & 3) << 6 | (length >> 11 & 3)), std::uint8_t(length >> 3 & 0xFF),
           std::uint8_t((length & 7) << 5 | 0x1F), 0xFC};
  }

  // One frame sent may yield no packet or several, so this takes packets until the encoder has no
  // more for now or has ended.
  void receive() {
    while (avcodec_receive_packet(ctx, packet) == 0) {
      std::vector<std::uint8_t> out;
      if (config.outputFormat == kFaacOutputAdts) adts(out, size_t(packet->size));
      out.insert(out.end(), packet->data, packet->data + packet->size);
      ready.push_back(std::move(out));
      av_packet_unref(packet);
    }
  }

  void send(int samples) {
    // The encoder may still hold the last buffer, so each send drops its reference and gets a new
    // one. The sample count, format and layout must be set before av_frame_get_buffer, which sizes
    // the planes from them.
    av_frame_unref(frame);
    frame->nb_samples = samples;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = int(rate);
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) return;
    for (unsigned c = 0; c < channels; ++c) {
      auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
      // Interleaved to planar: in stereo, sample 5 of channel 1 comes from pending[11].
      for (int i = 0; i < samples; ++i) plane[i] = pending[size_t(i) * channels + c];
    }
    pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(size_t(samples) * channels));
    if (avcodec_send_frame(ctx, frame) == 0) receive();
  }
};

int faacEncGetVersion(char** id, char** copyright) {
  static char kId[] = "FFmpeg AAC", kCopyright[] = "";
  // Static storage, so the pointers stay valid without a handle and the caller must not free them.
  if (id) *id = kId;
  if (copyright) *copyright = kCopyright;
  return 1;
}

faacEncConfiguration* faacEncGetCurrentConfiguration(faacEncHandle h) {
  // Points into the handle itself, so it is valid only until faacEncClose.
  return h ? &static_cast<TFaacEncoder*>(h)->config : nullptr;
}

int faacEncSetConfiguration(faacEncHandle h, faacEncConfiguration* config) {
  auto* e = static_cast<TFaacEncoder*>(h);
  // Accepted only before the encoder is opened, and only for 16-bit input; a refusal leaves the
  // old settings in place.
  if (!e || !config || e->ctx || config->inputFormat != kFaacInput16Bit) return 0;
  if (config != &e->config) e->config = *config;
  return 1;
}

faacEncHandle faacEncOpen(unsigned long rate, unsigned channels, unsigned long* inputSamples,
                          unsigned long* maxOutputBytes) {
  if (channels < 1 || channels > 8 || rate < 7350 || rate > 96000) return nullptr;
  auto* e = new TFaacEncoder;
  e->rate = rate;
  e->channels = channels;
  e->config.version = 105;
  e->config.mpegVersion = 0;
  e->config.aacObjectType = 2;
  e->config.allowMidside = 1;
  e->config.bitRate = 64000;
  e->config.outputFormat = kFaacOutputAdts;
  e->config.inputFormat = kFaacInput16Bit;
  // Counted over all channels: stereo gives 2048 samples and an output bound of 768 * 2 + 7 = 1543
  // bytes.
  if (inputSamples) *inputSamples = kFrame * channels;
  if (maxOutputBytes) *maxOutputBytes = 6144 / 8 * channels + 7;
  return e;
}

// Opens the encoder if need be, which also fixes the configuration. The buffer comes from malloc
// and belongs to the caller.
int faacEncGetDecoderSpecificInfo(faacEncHandle h, unsigned char** buffer, unsigned long* length) {
  auto* e = static_cast<TFaacEncoder*>(h);
  if (!e || !buffer || !length || !e->open() || !e->ctx->extradata_size) return -1;
  *buffer = static_cast<unsigned char*>(std::malloc(size_t(e->ctx->extradata_size)));
  std::memcpy(*buffer, e->ctx->extradata, size_t(e->ctx->extradata_size));
  *length = static_cast<unsigned long>(e->ctx->extradata_size);
  return 0;
}

// 16-bit samples in (interleaved, any count); at most one AAC frame out per call, none while a
// frame is still filling; no input flushes the encoder.
int faacEncEncode(faacEncHandle h, std::int32_t* input, unsigned samplesInput, unsigned char* out,
                  unsigned bufferSize) {
  auto* e = static_cast<TFaacEncoder*>(h);
  if (!e || !e->open()) return -1;
  const auto* s = reinterpret_cast<const std::int16_t*>(input);
  for (unsigned i = 0; i < samplesInput && s; ++i) e->pending.push_back(float(s[i]) / 32768.0f);
  const size_t frame = size_t(kFrame) * e->channels;
  while (e->pending.size() >= frame) e->send(kFrame);
  // The end is signalled once. Later calls without input skip this and just hand out the queued
  // frames, one each, until 0 says there are none left.
  if (samplesInput == 0 && !e->flushed) {
    // The last frame may be short: 600 stereo values left make one of 300 samples.
    if (!e->pending.empty()) e->send(int(e->pending.size() / e->channels));
    if (avcodec_send_frame(e->ctx, nullptr) == 0) e->receive();
    e->flushed = true;
  }
  if (e->ready.empty()) return 0;
  const std::vector<std::uint8_t>& next = e->ready.front();
  // The frame stays queued, so a call with a larger buffer can still get it.
  if (next.size() > bufferSize) return -1;
  std::memcpy(out, next.data(), next.size());
  const int n = int(next.size());
  e->ready.pop_front();
  return n;
}

// Frames not yet fetched are dropped with the handle; a null handle does nothing.
int faacEncClose(faacEncHandle h) {
  delete static_cast<TFaacEncoder*>(h);
  return 0;
}

}  // namespace

void AddFaacExports(VirtualModuleExports& exports) {
  exports["faacEncGetVersion"] = ExportAddress(&faacEncGetVersion);
  exports["faacEncGetCurrentConfiguration"] = ExportAddress(&faacEncGetCurrentConfiguration);
  exports["faacEncSetConfiguration"] = ExportAddress(&faacEncSetConfiguration);
  exports["faacEncOpen"] = ExportAddress(&faacEncOpen);
  exports["faacEncGetDecoderSpecificInfo"] = ExportAddress(&faacEncGetDecoderSpecificInfo);
  exports["faacEncEncode"] = ExportAddress(&faacEncEncode);
  exports["faacEncClose"] = ExportAddress(&faacEncClose);
}
