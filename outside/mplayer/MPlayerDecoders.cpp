// The library's decoders: FFmpeg's decoder for each stream header, 16-bit interleaved sound out
// of the audio one, and one picture per decode call out of the video one, handed to the filter
// chain. At the end of the packets the video decoder gives up the pictures it still holds.
extern "C" {
#include <libswresample/swresample.h>
}
#include <algorithm>
#include <cstring>
#include "outside/ffmedia/StreamDecoder.h"
#include "outside/mplayer/MPlayerLibrary.h"

namespace {

// A null stream header and one without a decoder both come out as null, so callers need a single
// test.
TMpVideoDecoder* videoOf(Tsh_video* sh) { return sh ? static_cast<TMpVideoDecoder*>(sh->priv) : nullptr; }
TMpAudioDecoder* audioOf(Tsh_audio* sh) { return sh ? static_cast<TMpAudioDecoder*>(sh->priv) : nullptr; }

// Returns 1 once a decoder is open, else 0. The rate and channel count stored in sh here become
// the fixed output format that convertSound and decodeAudio work to, so this has to run before
// either.
int initAudio(Tsh_audio* sh, char**, char**) {
  TMpAudioDecoder* dec = audioOf(sh);
  if (!dec || !dec->Stream) return 0;
  MpUninitAudio(sh);
  dec->Codec = OpenStreamDecoder(const_cast<AVStream*>(dec->Stream));
  if (!dec->Codec || dec->Codec->ch_layout.nb_channels <= 0 || dec->Codec->sample_rate <= 0) {
    MpLog("Could not find audio codec.");
    MpUninitAudio(sh);
    return 0;
  }
  dec->Frame = av_frame_alloc();
  dec->Packet = av_packet_alloc();
  sh->samplerate = dec->Codec->sample_rate;
  sh->channels = std::min(dec->Codec->ch_layout.nb_channels, 8);
  MpLog(std::string("Audio codec: ") + dec->Codec->codec->name);
  return 1;
}

// Appends one decoded frame to dec->Out as interleaved 16-bit sound. The resampler is built on the
// first frame and again whenever rate, sample format or channel layout changes, so a change within
// the stream does not alter what the caller receives. If it can't be built, the frame is dropped
// and the next one tries again.
void convertSound(Tsh_audio* sh, TMpAudioDecoder* dec, const AVFrame* frame) {
  if (!dec->Resample || dec->InRate != frame->sample_rate || dec->InFormat != frame->format ||
      av_channel_layout_compare(&dec->InLayout, &frame->ch_layout) != 0) {
    swr_free(&dec->Resample);
    AVChannelLayout out{};
    av_channel_layout_default(&out, sh->channels);
    if (swr_alloc_set_opts2(&dec->Resample, &out, AV_SAMPLE_FMT_S16, sh->samplerate, const_cast<AVChannelLayout*>(&frame->ch_layout),
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
        swr_init(dec->Resample) < 0) {
      swr_free(&dec->Resample);
      return;
    }
    av_channel_layout_uninit(&dec->InLayout);
    av_channel_layout_copy(&dec->InLayout, &frame->ch_layout);
    dec->InRate = frame->sample_rate;
    dec->InFormat = frame->format;
  }
  // This is an upper bound that counts samples still held in the resampler. Out grows by that much
  // and is then cut to what was really written; an error counts as 0 and restores the old size.
  const int room = swr_get_out_samples(dec->Resample, frame->nb_samples);
  if (room <= 0) return;
  const std::size_t block = std::size_t(sh->channels) * 2;
  const std::size_t at = dec->Out.size();
  dec->Out.resize(at + std::size_t(room) * block);
  std::uint8_t* planes[1] = {dec->Out.data() + at};
  const int got = swr_convert(dec->Resample, planes, room, const_cast<const std::uint8_t**>(frame->extended_data),
                              frame->nb_samples);
  dec->Out.resize(at + std::size_t(std::max(got, 0)) * block);
}

// Decodes until Out holds at least minlen bytes (one at the least) or the stream has ended, then
// moves up to maxlen bytes to buf. Returns the bytes written, or -1 when there are none. What
// doesn't fit stays in Out for the next call, its size reported in a_out_buffer_len.
int decodeAudio(Tsh_audio* sh, std::uint8_t* buf, int minlen, int maxlen) {
  TMpAudioDecoder* dec = audioOf(sh);
  if (!dec || !dec->Codec || !buf || maxlen <= 0) return -1;
  while (dec->Out.size() < std::size_t(std::max(minlen, 1)) && !dec->Drained) {
    Tdemux_packet* p = MpDemuxTake(sh->ds);
    if (p) {
      // The AVPacket only borrows the demuxer's bytes. It has no buffer reference, so
      // avcodec_send_packet makes its own copy and p can be freed right after.
      dec->Packet->data = p->buffer;
      dec->Packet->size = p->len;
      sh->ds->pts = p->pts;
      // A damaged packet is skipped; the ones after it still play.
      avcodec_send_packet(dec->Codec, dec->Packet);
      MpFreePacket(p);
    } else {
      avcodec_send_packet(dec->Codec, nullptr);
    }
    for (;;) {
      const int got = avcodec_receive_frame(dec->Codec, dec->Frame);
      if (got == AVERROR_EOF) dec->Drained = true;
      if (got < 0) break;
      convertSound(sh, dec, dec->Frame);
      av_frame_unref(dec->Frame);
    }
    // With no packets left, the stream counts as drained even if the decoder never reported the
    // end; otherwise the loop above might not stop.
    if (!p) dec->Drained = true;
  }
  const std::size_t block = std::size_t(std::max(sh->channels, 1)) * 2;
  // Only whole sample blocks go out: in stereo a block is 4 bytes, so a maxlen of 4098 allows
  // 4096.
  const std::size_t n = std::min(dec->Out.size(), std::size_t(maxlen) / block * block);
  std::memcpy(buf, dec->Out.data(), n);
  dec->Out.erase(dec->Out.begin(), dec->Out.begin() + std::ptrdiff_t(n));
  sh->a_out_buffer_len = int(dec->Out.size());
  return n > 0 ? int(n) : -1;
}

void uninitAudio(Tsh_audio* sh) { MpUninitAudio(sh); }

// Needs the display size but no open codec. The container's pixel aspect goes before the codec's:
// 720x576 with 16:15 pixels gives 720 * 16/15 / 576 = 1.333. An aspect of 0 means that neither
// gave a usable ratio.
int readProperties(Tsh_video* sh) {
  TMpVideoDecoder* dec = videoOf(sh);
  if (!dec || !dec->Stream || sh->disp_w <= 0 || sh->disp_h <= 0) return 0;
  const AVRational sar = dec->Stream->sample_aspect_ratio.num > 0 ? dec->Stream->sample_aspect_ratio
                                                                  : dec->Stream->codecpar->sample_aspect_ratio;
  sh->aspect = sar.num > 0 && sar.den > 0 ? float(double(sh->disp_w) * av_q2d(sar) / sh->disp_h) : 0.0f;
  return 1;
}

// Pending holds clones owned by the queue, so they are freed one by one. The FFmpeg free calls
// accept null and reset the pointers, which lets this run before the first open and more than
// once.
void closeVideoCodec(TMpVideoDecoder* dec) {
  avcodec_free_context(&dec->Codec);
  av_frame_free(&dec->Frame);
  av_packet_free(&dec->Packet);
  for (AVFrame* f : dec->Pending) av_frame_free(&f);
  dec->Pending.clear();
  dec->Draining = dec->Drained = false;
}

void initVideo(Tsh_video* sh, char**, char**) {
  TMpVideoDecoder* dec = videoOf(sh);
  if (!dec || !dec->Stream) return;
  closeVideoCodec(dec);
  dec->Codec = OpenStreamDecoder(const_cast<AVStream*>(dec->Stream));
  if (!dec->Codec) {
    MpLog("Could not find video codec.");
    return;
  }
  dec->Frame = av_frame_alloc();
  dec->Packet = av_packet_alloc();
  sh->inited = 1;
  MpLog(std::string("Video codec: ") + dec->Codec->codec->name);
}

// Returns the packet's length with its bytes in start, or -1 at the end. Once the packets run out
// it returns 1 with start left null, which makes decodeVideo take its draining path; the caller
// goes on until Drained is set and Pending is empty.
int readFrame(Tsh_video* sh, float* frameTime, std::uint8_t** start, int) {
  TMpVideoDecoder* dec = videoOf(sh);
  if (!dec || !sh->ds) return -1;
  if (frameTime) *frameTime = sh->frametime;
  if (start) *start = nullptr;
  if (!dec->Draining) {
    // The packet stays the stream's current one until the next read: its bytes are handed out.
    MpFreePacket(std::exchange(sh->ds->current, nullptr));
    if (Tdemux_packet* p = MpDemuxTake(sh->ds)) {
      sh->ds->current = p;
      sh->pts = p->pts;
      sh->ds->pts = p->pts;
      if (start) *start = p->buffer;
      return p->len;
    }
    if (!dec->Codec) return -1;
    dec->Draining = true;
  }
  if (dec->Drained && dec->Pending.empty()) return -1;
  // A frame without data: the decoder's held pictures, one a call.
  return 1;
}

// Empties the decoder into Pending, since one packet may release several pictures while
// decodeVideo passes on one a call. Any negative result ends the loop; only the end-of-stream one
// sets Drained.
void receivePictures(TMpVideoDecoder* dec) {
  for (;;) {
    const int got = avcodec_receive_frame(dec->Codec, dec->Frame);
    if (got == AVERROR_EOF) dec->Drained = true;
    if (got < 0) return;
    dec->Pending.push_back(av_frame_clone(dec->Frame));
    av_frame_unref(dec->Frame);
  }
}

// Returns 1 when a picture went to the filter chain, 0 when the decoder has none ready yet, as
// happens while it waits to reorder B-frames.
int decodeVideo(Tsh_video* sh, std::uint8_t* start, int size, int) {
  TMpVideoDecoder* dec = videoOf(sh);
  if (!dec || !dec->Codec) return 0;
  if (start && size > 0) {
    // Bytes from elsewhere than the current packet get the padding a decoder reads.
    const bool own = sh->ds && sh->ds->current && start == sh->ds->current->buffer && size <= sh->ds->current->len;
    std::vector<std::uint8_t> copy;
    if (!own) {
      copy.assign(start, start + size);
      copy.resize(std::size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    }
    dec->Packet->data = own ? start : copy.data();
    dec->Packet->size = size;
    // EAGAIN means that the decoder takes no input until its output is read. The pictures are
    // moved to Pending and the same packet is sent again, so it isn't lost.
    if (avcodec_send_packet(dec->Codec, dec->Packet) == AVERROR(EAGAIN)) {
      receivePictures(dec);
      avcodec_send_packet(dec->Codec, dec->Packet);
    }
  } else if (dec->Draining && !dec->Drained) {
    avcodec_send_packet(dec->Codec, nullptr);
  }
  receivePictures(dec);
  if (dec->Pending.empty()) return 0;
  AVFrame* picture = dec->Pending.front();
  dec->Pending.pop_front();
  ++sh->num_frames_decoded;
  // The frame still belongs to this function and is freed straight after the call, so the chain
  // can't rely on this pointer later.
  MpFilterPicture(sh->vfilter, sh, picture);
  av_frame_free(&picture);
  return 1;
}

void uninitVideo(Tsh_video* sh) { MpUninitVideo(sh); }

}  // namespace

void MpUninitAudio(Tsh_audio* sh) {
  TMpAudioDecoder* dec = audioOf(sh);
  if (!dec) return;
  avcodec_free_context(&dec->Codec);
  av_frame_free(&dec->Frame);
  av_packet_free(&dec->Packet);
  swr_free(&dec->Resample);
  av_channel_layout_uninit(&dec->InLayout);
  dec->Out.clear();
  dec->Drained = false;
}

// Unlike closeVideoCodec, which initVideo also uses before reopening, this gives up the filter
// chain too and clears the pointer to it.
void MpUninitVideo(Tsh_video* sh) {
  TMpVideoDecoder* dec = videoOf(sh);
  if (!dec) return;
  closeVideoCodec(dec);
  sh->inited = 0;
  MpFreeFilters(std::exchange(sh->vfilter, nullptr));
}

// The functions above are local to this file and are reached through these names, so a changed
// signature has to be matched by whoever calls the export.
void AddMpDecoderExports(VirtualModuleExports& exports) {
  exports["exp_init_best_audio_codec"] = ExportAddress(&initAudio);
  exports["exp_decode_audio"] = ExportAddress(&decodeAudio);
  exports["exp_uninit_audio"] = ExportAddress(&uninitAudio);
  exports["exp_video_read_properties"] = ExportAddress(&readProperties);
  exports["exp_init_best_video_codec"] = ExportAddress(&initVideo);
  exports["exp_video_read_frame"] = ExportAddress(&readFrame);
  exports["exp_decode_video"] = ExportAddress(&decodeVideo);
  exports["exp_uninit_video"] = ExportAddress(&uninitVideo);
}
