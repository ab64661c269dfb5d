/*
 * Encodes interleaved 16-bit PCM one codec frame at a time through libavcodec. Open prepares a
 * context, a converter from 16-bit samples to the codec's sample format and one reusable frame;
 * Encode fills that frame, pads it and collects at most one packet.
 */
#include "outside/libcodec/AudioEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <cstring>
#include "outside/libcodec/CodecIds.h"

TLibAudioEncoder::~TLibAudioEncoder() {
  avcodec_free_context(&FCtx);
  av_frame_free(&FFrame);
  av_packet_free(&FPacket);
  swr_free(&FSwr);
}

TLibAudioEncoder* TLibAudioEncoder::Open(std::uint32_t codecId, int channels, int rate, int bitrate) {
  const AVCodecID id = AudioCodecIdToAV(codecId, 0);
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
  // Up to 8 channels, each plane of a planar format has its own slot in the frame's data array,
  // which Encode hands to the converter.
  if (!codec || channels < 1 || channels > 8 || rate <= 0) return nullptr;
  auto* e = new TLibAudioEncoder;
  e->FCtx = avcodec_alloc_context3(codec);
  e->FFrame = av_frame_alloc();
  e->FPacket = av_packet_alloc();
  if (!e->FCtx || !e->FFrame || !e->FPacket) {
    delete e;
    return nullptr;
  }
  AVCodecContext* c = e->FCtx;
  c->sample_rate = rate;
  c->bit_rate = bitrate;
  av_channel_layout_default(&c->ch_layout, channels);
  // Takes the first sample format the codec lists.
  c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    delete e;
    return nullptr;
  }
  AVChannelLayout layout{};
  av_channel_layout_copy(&layout, &c->ch_layout);
  const int made = swr_alloc_set_opts2(&e->FSwr, &layout, c->sample_fmt, rate, &layout, AV_SAMPLE_FMT_S16, rate, 0,
                                       nullptr);
  av_channel_layout_uninit(&layout);
  // From here on, as above, deleting e releases whatever has been made so far.
  if (made < 0 || swr_init(e->FSwr) < 0) {
    delete e;
    return nullptr;
  }
  e->FFrame->format = c->sample_fmt;
  // This length is also the most PCM one Encode call takes; 1536 applies when the codec states no
  // frame size.
  e->FFrame->nb_samples = c->frame_size > 0 ? c->frame_size : 1536;
  av_channel_layout_copy(&e->FFrame->ch_layout, &c->ch_layout);
  e->FFrame->sample_rate = rate;
  // The buffer's size follows from the format, sample count and layout, so they are set first.
  if (av_frame_get_buffer(e->FFrame, 0) < 0) {
    delete e;
    return nullptr;
  }
  return e;
}

int TLibAudioEncoder::Encode(const std::uint8_t* pcm, std::uint32_t bytes, std::uint8_t* out, int outSize) {
  // The encoder may still hold a reference to the last frame's samples; this gives the frame its
  // own copy before they are overwritten.
  if (!pcm || !out || av_frame_make_writable(FFrame) < 0) return 0;
  const int channels = FCtx->ch_layout.nb_channels;
  const int frameSamples = FFrame->nb_samples;
  // With 6 channels a sample set is 12 bytes, so 18432 bytes give 1536. Anything beyond one frame
  // is ignored.
  int samples = int(bytes / std::uint32_t(channels * 2));
  if (samples > frameSamples) samples = frameSamples;
  if (swr_convert(FSwr, FFrame->data, frameSamples, &pcm, samples) < 0) return 0;
  // A short block is completed with silence.
  if (samples < frameSamples)
    av_samples_set_silence(FFrame->data, samples, frameSamples - samples, channels, AVSampleFormat(FFrame->format));
  if (avcodec_send_frame(FCtx, FFrame) < 0) return 0;
  // An encoder that delays its output has no packet yet; that returns 0, just as a failure does.
  if (avcodec_receive_packet(FCtx, FPacket) < 0) return 0;
  int n = 0;
  // A packet larger than outSize is dropped whole, never cut.
  if (FPacket->size <= outSize) {
    std::memcpy(out, FPacket->data, size_t(FPacket->size));
    n = FPacket->size;
  }
  av_packet_unref(FPacket);
  return n;
}
