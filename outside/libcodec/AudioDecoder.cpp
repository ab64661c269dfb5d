/*
 * Decodes compressed audio with libavcodec and turns it into interleaved 16-bit PCM with
 * libswresample. Open builds the decoder from a wave format block; Process then sends each
 * payload, ReceiveFrames pulls every finished frame, Convert appends it to FPending, and HandOut
 * copies as much as the caller has room for. FPendingAt marks how far that queue has been read, so
 * output can lag behind input over several calls. Flush keeps the decoder but forgets the stream's
 * state, while ReInit replaces the decoder.
 */
#include "outside/libcodec/AudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}
#include <cstring>
#include "outside/libcodec/CodecIds.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

// Also runs for an object whose opening failed halfway: the library's free functions accept
// pointers that are still null.
TLibAudioDecoder::~TLibAudioDecoder() {
  CloseContext();
  av_frame_free(&FFrame);
  av_packet_free(&FPacket);
}

TLibAudioDecoder* TLibAudioDecoder::Open(std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  auto* d = new TLibAudioDecoder;
  d->FFrame = av_frame_alloc();
  d->FPacket = av_packet_alloc();
  if (!d->FFrame || !d->FPacket || !d->OpenContext(codecId, mt)) {
    delete d;
    return nullptr;
  }
  return d;
}

TLibAudioDecoder* TLibAudioDecoder::Open(std::uint32_t codecId, std::uint32_t subtypeFourCC, WAVEFORMATEX wf,
                                         const std::uint8_t* header, std::size_t headerLength) {
  // cbSize is a 16-bit field, so a longer header could not be described.
  if (headerLength > 0xFFFF || (headerLength && !header)) return nullptr;
  wf.cbSize = WORD(headerLength);
  // Lays the header directly behind the WAVEFORMATEX, where OpenContext looks for it. The block is
  // local, which is enough because OpenContext copies what it needs.
  std::vector<std::uint8_t> format(sizeof wf + headerLength);
  std::memcpy(format.data(), &wf, sizeof wf);
  if (headerLength) std::memcpy(format.data() + sizeof wf, header, headerLength);
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = FourCCGuid(DWORD(subtypeFourCC));
  mt.formattype = FORMAT_WaveFormatEx;
  mt.cbFormat = ULONG(format.size());
  mt.pbFormat = format.data();
  return Open(codecId, &mt);
}

bool TLibAudioDecoder::OpenContext(std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  // The last two bytes of WAVEFORMATEX are cbSize. A 16-byte block without it is accepted, and the
  // zeroed wf then reads as having no header bytes.
  if (!mt || mt->formattype != FORMAT_WaveFormatEx || !mt->pbFormat || mt->cbFormat < sizeof(WAVEFORMATEX) - 2)
    return false;
  WAVEFORMATEX wf{};
  std::memcpy(&wf, mt->pbFormat, mt->cbFormat < sizeof wf ? mt->cbFormat : sizeof wf);
  const AVCodecID id = AudioCodecIdToAV(codecId, mt->subtype.Data1);
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
  if (!codec) return false;
  FCtx = avcodec_alloc_context3(codec);
  if (!FCtx) return false;
  FCtx->sample_rate = int(wf.nSamplesPerSec);
  av_channel_layout_default(&FCtx->ch_layout, wf.nChannels > 0 ? wf.nChannels : 2);
  FCtx->block_align = wf.nBlockAlign;
  FCtx->bit_rate = std::int64_t(wf.nAvgBytesPerSec) * 8;
  FCtx->bits_per_coded_sample = wf.wBitsPerSample;
  FCtx->codec_tag = wf.wFormatTag;
  // The codec's own header bytes follow the format, as many as cbSize says and the block holds.
  const size_t headerAt = sizeof(WAVEFORMATEX);
  size_t extra = mt->cbFormat > headerAt ? mt->cbFormat - headerAt : 0;
  // With a 30-byte block, 12 bytes follow the 18-byte format; a cbSize of 10 takes 10 of them, a
  // cbSize of 22 takes only the 12 present.
  if (extra > wf.cbSize) extra = wf.cbSize;
  if (extra > 0) {
    // libavcodec may read past the end of the header, so it requires this zeroed padding. The
    // context owns the memory and frees it, which is why it comes from av_mallocz.
    FCtx->extradata = static_cast<std::uint8_t*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!FCtx->extradata) return false;
    std::memcpy(FCtx->extradata, mt->pbFormat + headerAt, extra);
    FCtx->extradata_size = int(extra);
  }
  // Packet times count in 100 ns units, as DirectShow's do.
  FCtx->pkt_timebase = AVRational{1, 10000000};
  if (avcodec_open2(FCtx, codec, nullptr) < 0) {
    CloseContext();
    return false;
  }
  return true;
}

// Returns to the state before OpenContext but keeps FFrame and FPacket, so ReInit can open again
// on the same object. The free calls also null the pointers, and Process answers -1 while FCtx is
// null.
void TLibAudioDecoder::CloseContext() {
  avcodec_free_context(&FCtx);
  swr_free(&FSwr);
  FSwrFormat = -1;
  FPending.clear();
  FPendingAt = 0;
  FDrained = false;
}

bool TLibAudioDecoder::ReInit(std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  CloseContext();
  return OpenContext(codecId, mt);
}

// For a jump in the stream: queued PCM is dropped along with the decoder's state, so no sound from
// before the jump is handed out after it.
void TLibAudioDecoder::Flush() {
  if (FCtx) avcodec_flush_buffers(FCtx);
  if (FSwr) swr_init(FSwr);  // drops what the converter holds
  FPending.clear();
  FPendingAt = 0;
  FDrained = false;
}

// One decoded frame as interleaved 16-bit samples at the end of the pending PCM.
bool TLibAudioDecoder::Convert(const AVFrame* f) {
  // A frame without channels or samples counts as success and adds nothing.
  const int channels = f->ch_layout.nb_channels;
  if (channels <= 0 || f->nb_samples <= 0) return true;
  // A stream can change its sample format, rate or channel count midway, so the converter is
  // rebuilt whenever a frame differs from what it was made for.
  if (!FSwr || FSwrFormat != f->format || FSwrRate != f->sample_rate || FSwrChannels != channels) {
    swr_free(&FSwr);
    AVChannelLayout layout{};
    av_channel_layout_copy(&layout, &f->ch_layout);
    // Layout and rate are the same on both sides; only the sample format changes, so output and
    // input have equal sample counts.
    const int made = swr_alloc_set_opts2(&FSwr, &layout, AV_SAMPLE_FMT_S16, f->sample_rate, &layout,
                                         AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (made < 0 || swr_init(FSwr) < 0) {
      swr_free(&FSwr);
      return false;
    }
    FSwrFormat = f->format, FSwrRate = f->sample_rate, FSwrChannels = channels;
  }
  if (FPendingAt > 0 && FPendingAt == FPending.size()) FPending.clear(), FPendingAt = 0;
  const size_t at = FPending.size();
  // Makes room for the whole frame first, 1024 stereo samples taking 4096 bytes; the second resize
  // cuts back to what was really converted, or to the old size on an error.
  FPending.resize(at + size_t(f->nb_samples) * size_t(channels) * 2);
  std::uint8_t* out = FPending.data() + at;
  const int got = swr_convert(FSwr, &out, f->nb_samples, const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
  FPending.resize(at + size_t(got > 0 ? got : 0) * size_t(channels) * 2);
  return got >= 0;
}

// Empties the decoder, since one packet can yield several frames. Needing more input and reaching
// the end of the stream are both normal ends of the loop.
bool TLibAudioDecoder::ReceiveFrames() {
  for (;;) {
    const int r = avcodec_receive_frame(FCtx, FFrame);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    const bool ok = Convert(FFrame);
    av_frame_unref(FFrame);
    if (!ok) return false;
  }
}

// With 4608 bytes pending and room for 4096, the first call copies 4096 and the next one the
// remaining 512. The format fields are filled even when there is no output area.
void TLibAudioDecoder::HandOut(TCodecDecodeParam* p) {
  p->used_bytes = 0;
  p->Channel = FCtx->ch_layout.nb_channels;
  p->SampleRate = FCtx->sample_rate;
  if (!p->pDecode || p->cDecode <= 0) return;
  const size_t left = FPending.size() - FPendingAt;
  const size_t n = left < size_t(p->cDecode) ? left : size_t(p->cDecode);
  if (n == 0) return;
  std::memcpy(p->pDecode, FPending.data() + FPendingAt, n);
  FPendingAt += n;
  p->used_bytes = std::int32_t(n);
  if (FPendingAt == FPending.size()) FPending.clear(), FPendingAt = 0;
}

// A call with neither the drain flag nor a payload decodes nothing and just hands out more pending
// PCM. PCM already decoded is handed out even when the payload was refused.
std::int32_t TLibAudioDecoder::Process(TCodecDecodeParam* p) {
  if (!FCtx) return -1;
  bool ok = true;
  if (p->vReserved[0] & kCodecDecodeDrain) {
    // The end of stream is sent once; further drain calls only fetch what is left in the queue.
    if (!FDrained) {
      avcodec_send_packet(FCtx, nullptr);
      FDrained = true;
      ok = ReceiveFrames();
    }
  } else if (p->pSource && p->cSource > 0) {
    // After the end of stream the decoder refuses packets until it is flushed.
    if (FDrained) {
      avcodec_flush_buffers(FCtx);
      FDrained = false;
    }
    if (!FBuffers.Fill(FPacket, p->pSource, int(p->cSource))) return -1;
    int r = avcodec_send_packet(FCtx, FPacket);
    // The decoder wants its finished frames collected first; the packet was not taken and has to
    // be sent again.
    if (r == AVERROR(EAGAIN)) {
      ok = ReceiveFrames();
      r = avcodec_send_packet(FCtx, FPacket);
    }
    av_packet_unref(FPacket);
    if (r < 0) ok = false;
    // ReceiveFrames stands on the left so that it runs even after a refused packet.
    ok = ReceiveFrames() && ok;
  }
  HandOut(p);
  return ok ? 0 : 1;
}
