// The MPEG audio frame decoder of libmplay: one frame (layer 1, 2 or 3) per call through
// FFmpeg's decoders, out as interleaved 16-bit PCM.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <cstring>
#include "outside/pproc/PProcModules.h"

namespace {

struct TMpegHeader {
  // The length is in bytes and counts the 4 header bytes; 0 means that no usable header was found.
  int length = 0, layer = 0;
};

// The frame that starts at p (4 bytes), or length 0.
TMpegHeader mpegHeader(const std::uint8_t* p) {
  // Indexed by MPEG-1 or lower rate, then layer - 1, then the header's bitrate index. The zeros at
  // both ends are never used, since indexes 0 and 15 are refused first.
  static const int kKbps[2][3][16] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
  static const int kRates[3] = {44100, 48000, 32000};
  TMpegHeader h;
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return h;
  const int version = (p[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  const int layerBits = (p[1] >> 1) & 3, rateIndex = (p[2] >> 2) & 3, bitrateIndex = p[2] >> 4;
  // Reserved version, layer and rate values are refused before they can index the tables. Bitrate
  // index 0 means free format, whose length can't be computed from the header.
  if (version == 1 || layerBits == 0 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15) return h;
  const int layer = 4 - layerBits;
  const bool mpeg1 = version == 3;
  // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
  const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const int kbps = kKbps[mpeg1 ? 0 : 1][layer - 1][bitrateIndex];
  const int pad = (p[2] >> 1) & 1;
  // Layer 1 counts in slots of 4 bytes, so the padding slot is added before the multiplication;
  // elsewhere it is one byte. An MPEG-1 layer 3 frame of 128 kbps at 44100 Hz takes 144 * 128000 /
  // 44100 = 417 bytes, or 418 padded. The division must round down before the padding is added.
  if (layer == 1) h.length = (12 * kbps * 1000 / rate + pad) * 4;
  else if (layer == 3 && !mpeg1) h.length = 72 * kbps * 1000 / rate + pad;
  else h.length = 144 * kbps * 1000 / rate + pad;
  h.layer = layer;
  return h;
}

struct TMplayMpeg {
  AVCodecContext* ctx = nullptr;
  int layer = 0;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwrContext* swr = nullptr;
  ~TMplayMpeg() {
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
  }
  bool open(int forLayer) {
    // The decoder is kept from frame to frame while the layer stays the same, because a layer 3
    // frame may use bits carried by earlier frames.
    if (ctx && layer == forLayer) return true;
    avcodec_free_context(&ctx);
    // The converter was set up for the old decoder's sample format, so it goes too; convert()
    // makes a new one from the next decoded frame.
    swr_free(&swr);
    const AVCodec* c = avcodec_find_decoder(forLayer == 1 ? AV_CODEC_ID_MP1 : forLayer == 2 ? AV_CODEC_ID_MP2
                                                                                            : AV_CODEC_ID_MP3);
    if (!c || !(ctx = avcodec_alloc_context3(c)) || avcodec_open2(ctx, c, nullptr) < 0) return false;
    layer = forLayer;
    return true;
  }
  // The decoded frame as interleaved 16-bit samples at out; the bytes written.
  int convert(std::uint8_t* out) {
    // Made from a decoded frame, as the format, rate and layout are known only then. Layout and
    // rate are the same on both sides, so only the sample format changes and the sample count
    // stays.
    if (!swr) {
      AVChannelLayout layout{};
      av_channel_layout_copy(&layout, &frame->ch_layout);
      swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, frame->sample_rate, &layout, AVSampleFormat(frame->format),
                          frame->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&layout);
      if (!swr || swr_init(swr) < 0) return 0;
    }
    const int got = swr_convert(swr, &out, frame->nb_samples, const_cast<const std::uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    // Two bytes for each sample of each channel: 1152 stereo samples make 4608 bytes.
    return got > 0 ? got * frame->ch_layout.nb_channels * 2 : 0;
  }
};

void* mp3Init(std::int32_t) { return new TMplayMpeg; }

// Returns the bytes written to out, 0 when more input is needed or after a flush, and -1 for a
// null handle, no header at data or a failed setup. The consumed count stays 0 in all cases but
// the first. A stereo frame of 1152 samples needs 4608 bytes at out.
std::int32_t mp3DecodeFrame(void* handle, const std::uint8_t* data, std::int32_t length, std::uint8_t* out,
                            std::int32_t flag, std::int32_t* consumed) {
  auto* d = static_cast<TMplayMpeg*>(handle);
  if (consumed) *consumed = 0;
  if (!d) return -1;
  // This flag drops the decoder's state, as after a seek. It is tested before data and length, so
  // those may be empty here.
  if (flag == -2) {
    if (d->ctx) avcodec_flush_buffers(d->ctx);
    return 0;
  }
  if (!data || length < 4) return -1;
  const TMpegHeader h = mpegHeader(data);
  if (h.length <= 0) return -1;
  if (h.length > length) return 0;  // the frame is not complete yet
  // The frame is copied into a packet of its own because FFmpeg's decoders may read past the end
  // of the data, and av_new_packet adds the padding for that.
  if (!d->open(h.layer) || av_new_packet(d->packet, h.length) < 0) return -1;
  std::memcpy(d->packet->data, data, size_t(h.length));
  const int sent = avcodec_send_packet(d->ctx, d->packet);
  av_packet_unref(d->packet);
  // Set whether or not the decoder accepted the frame, so that the caller moves past a bad one
  // instead of offering it again.
  if (consumed) *consumed = h.length;
  int written = 0;
  if (sent >= 0 && avcodec_receive_frame(d->ctx, d->frame) >= 0) {
    written = d->convert(out);
    av_frame_unref(d->frame);
  }
  // A frame the decoder could not use yet (its bit reservoir is not filled) plays as silence.
  if (written == 0) {
    // Bit 0x08 is set for MPEG-1 only, among the versions accepted above, so layer 3 at the lower
    // rates gets 576 samples. Silence of the right length keeps the audio in time: 576 mono
    // samples are 1152 bytes.
    const int samples = h.layer == 1 ? 384 : (h.layer == 3 && (data[1] & 0x08) == 0) ? 576 : 1152;
    // Channel mode 3 is mono; the other three modes carry two channels.
    const int channels = ((data[3] >> 6) == 3) ? 1 : 2;
    written = samples * channels * 2;
    std::memset(out, 0, size_t(written));
  }
  return written;
}

void mp3Done(void* handle) { delete static_cast<TMplayMpeg*>(handle); }

}  // namespace

void AddMplayMpegAudioExports(VirtualModuleExports& exports) {
  exports["MP3_Init"] = ExportAddress(&mp3Init);
  exports["MP3_DecodeFrame"] = ExportAddress(&mp3DecodeFrame);
  exports["MP3_Done"] = ExportAddress(&mp3Done);
}
