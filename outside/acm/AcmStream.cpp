// The stand-in's conversion streams: 16-bit PCM into one of the encoders, or PCM into PCM of
// other channels, rate or width. Output that does not fit the caller's buffer waits for the
// next call, which then takes no new input until it has been handed out.
#include <QByteArray>
#include <algorithm>
#include <memory>
#include <vector>
#include <cstring>
#include "outside/acm/AcmCodecs.h"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {
// What an HACMSTREAM points to. Samples pass from the resampler into fifo, in outFormat, and from
// there as finished bytes into pending. A null enc means PCM to PCM, where the fifo is copied out
// without encoding.
struct TAcmStream {
  WAVEFORMATEX src{}, dst{};
  AVCodecContext* enc = nullptr;
  SwrContext* swr = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVSampleFormat outFormat = AV_SAMPLE_FMT_S16;
  // frameSize counts samples per channel; 0 means the encoder accepts any number, and it stays 0
  // without an encoder.
  int outChannels = 0, outRate = 0, frameSize = 0;
  // Whether the encoder accepts a final frame shorter than frameSize; if not, encodeFifo pads it
  // with silence.
  bool shortLastFrame = false;
  QByteArray pending;

  // Also runs for a stream that acmStreamOpen gave up on halfway, so each pointer may still be
  // null.
  ~TAcmStream() {
    avcodec_free_context(&enc);
    swr_free(&swr);
    if (fifo) av_audio_fifo_free(fifo);
  }
};

// The sample rate is not looked at here, so acmStreamOpen tests it separately for source and
// destination.
bool isPcm(const WAVEFORMATEX& w) { return w.wFormatTag == 1 && (w.wBitsPerSample == 8 || w.wBitsPerSample == 16) && w.nChannels > 0; }
// 8-bit wave samples are unsigned, 16-bit ones signed.
AVSampleFormat pcmFormat(const WAVEFORMATEX& w) { return w.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16; }

// Needs src, outFormat, outChannels and outRate to be set. Encoders go through it as well: their
// rate and channels equal the source's, but their sample format may differ, for example in being
// planar.
bool openResampler(TAcmStream& s) {
  AVChannelLayout in{}, out{};
  av_channel_layout_default(&in, s.src.nChannels);
  av_channel_layout_default(&out, s.outChannels);
  const int rc = swr_alloc_set_opts2(&s.swr, &out, s.outFormat, s.outRate, &in, pcmFormat(s.src), int(s.src.nSamplesPerSec), 0, nullptr);
  return rc >= 0 && swr_init(s.swr) >= 0;
}

void drainPackets(TAcmStream& s) {
  AVPacket* packet = av_packet_alloc();
  // Stops when the encoder wants more input or has been fully drained. Packets are joined end to
  // end with no marks between them.
  while (avcodec_receive_packet(s.enc, packet) == 0) {
    s.pending.append(reinterpret_cast<const char*>(packet->data), packet->size);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
}

// Input frames (none: what the converter still holds) through the converter into the fifo.
void convertIntoFifo(TAcmStream& s, const std::uint8_t* in, int frames) {
  // An upper bound that counts samples still held in the resampler; at least 1, so that the
  // allocation is never asked for zero samples.
  const int room = std::max(1, swr_get_out_samples(s.swr, frames));
  uint8_t** planes = nullptr;
  if (av_samples_alloc_array_and_samples(&planes, nullptr, s.outChannels, room, s.outFormat, 0) < 0) return;
  const uint8_t* input[1] = {in};
  // A null input makes the resampler flush what it has buffered.
  const int got = swr_convert(s.swr, planes, room, in ? input : nullptr, frames);
  if (got > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(planes), got);
  // The first plane's pointer owns the sample memory of all planes, so it is freed before the
  // pointer array itself.
  av_freep(&planes[0]);
  av_freep(&planes);
}

// Frames of the fifo into the encoder (or, converting, into the output); at the end the rest too.
void encodeFifo(TAcmStream& s, bool end) {
  if (!s.enc) {
    const int n = av_audio_fifo_size(s.fifo);
    if (n <= 0) return;
    // PCM output is interleaved, so one plane holds everything: 100 stereo frames of 16 bits make
    // 400 bytes.
    QByteArray bytes(n * s.outChannels * av_get_bytes_per_sample(s.outFormat), '\0');
    void* planes[1] = {bytes.data()};
    av_audio_fifo_read(s.fifo, planes, n);
    s.pending += bytes;
    return;
  }
  AVFrame* frame = av_frame_alloc();
  // An encoder without a frame size (the PCM laws) takes whatever is there.
  while (av_audio_fifo_size(s.fifo) > 0 && (s.frameSize == 0 || av_audio_fifo_size(s.fifo) >= s.frameSize || end)) {
    const int available = s.frameSize ? std::min(av_audio_fifo_size(s.fifo), s.frameSize) : av_audio_fifo_size(s.fifo);
    frame->nb_samples = s.frameSize == 0 || s.shortLastFrame ? available : s.frameSize;
    frame->format = s.outFormat;
    av_channel_layout_copy(&frame->ch_layout, &s.enc->ch_layout);
    frame->sample_rate = s.outRate;
    if (av_frame_get_buffer(frame, 0) < 0) break;
    // Fills the whole frame first, because the read below overwrites only the available samples;
    // the rest of a padded last frame stays silent.
    av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, s.outChannels, s.outFormat);
    av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(frame->extended_data), available);
    if (avcodec_send_frame(s.enc, frame) < 0) break;
    av_frame_unref(frame);
    // Drained after each frame, since an encoder may refuse more input while its output is unread.
    drainPackets(s);
  }
  av_frame_free(&frame);
  if (end) {
    // A null frame tells the encoder that no more input follows, which makes it release the
    // packets it still holds.
    avcodec_send_frame(s.enc, nullptr);
    drainPackets(s);
  }
}
}  // namespace

extern "C" MMRESULT acmStreamOpen(HACMSTREAM* phas, HACMDRIVER, WAVEFORMATEX* pwfxSrc, WAVEFORMATEX* pwfxDst, void*, DWORD_PTR, DWORD_PTR,
                                  DWORD fdwOpen) {
  if (!pwfxSrc || !pwfxDst) return MMSYSERR_INVALPARAM;
  if (!(fdwOpen & ACM_STREAMOPENF_QUERY_ONLY) && !phas) return MMSYSERR_INVALPARAM;
  // Cleared up front so that a failed or query-only open leaves a null handle behind.
  if (phas) *phas = nullptr;
  if (!isPcm(*pwfxSrc) || pwfxSrc->nSamplesPerSec == 0) return ACMERR_NOTPOSSIBLE;
  // Owned here until the final release, so each early return frees whatever was built so far.
  auto s = std::make_unique<TAcmStream>();
  s->src = *pwfxSrc;
  s->dst = *pwfxDst;
  if (isPcm(*pwfxDst)) {
    s->outFormat = pcmFormat(*pwfxDst);
    s->outChannels = pwfxDst->nChannels;
    s->outRate = int(pwfxDst->nSamplesPerSec);
    if (s->outRate <= 0) return ACMERR_NOTPOSSIBLE;
  } else {
    const TAcmCodec* codec = AcmCodecForTag(pwfxDst->wFormatTag);
    const AVCodec* encoder = codec && codec->encoder ? avcodec_find_encoder_by_name(codec->encoder) : nullptr;
    // An encoder takes 16-bit PCM of its own rate and channels.
    if (!encoder || pwfxSrc->wBitsPerSample != 16 || pwfxSrc->nChannels != pwfxDst->nChannels ||
        pwfxSrc->nSamplesPerSec != pwfxDst->nSamplesPerSec)
      return ACMERR_NOTPOSSIBLE;
    s->enc = avcodec_alloc_context3(encoder);
    if (!s->enc) return MMSYSERR_NOMEM;
    s->outChannels = pwfxDst->nChannels;
    s->outRate = int(pwfxDst->nSamplesPerSec);
    s->outFormat = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    s->enc->sample_rate = s->outRate;
    s->enc->sample_fmt = s->outFormat;
    av_channel_layout_default(&s->enc->ch_layout, s->outChannels);
    // The wave format counts bytes and FFmpeg bits: 16000 bytes a second becomes 128000 bit/s.
    if (pwfxDst->nAvgBytesPerSec) s->enc->bit_rate = std::int64_t(pwfxDst->nAvgBytesPerSec) * 8;
    // Must be set before the encoder opens, as the ADPCM encoders work out their samples per block
    // from it.
    if (pwfxDst->wFormatTag == 2 || pwfxDst->wFormatTag == 0x11) s->enc->block_align = pwfxDst->nBlockAlign;
    if (avcodec_open2(s->enc, encoder, nullptr) < 0) return ACMERR_NOTPOSSIBLE;
    // Known only once the encoder is open.
    s->frameSize = std::max(0, s->enc->frame_size);
    s->shortLastFrame = (encoder->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
  }
  if (!openResampler(*s)) return ACMERR_NOTPOSSIBLE;
  s->fifo = av_audio_fifo_alloc(s->outFormat, s->outChannels, 4096);
  if (!s->fifo) return MMSYSERR_NOMEM;
  // A query goes through the full setup and then discards it, so a yes means that the stream
  // really opened.
  if (fdwOpen & ACM_STREAMOPENF_QUERY_ONLY) return MMSYSERR_NOERROR;
  *phas = s.release();
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT acmStreamClose(HACMSTREAM has, DWORD) {
  if (!has) return MMSYSERR_INVALHANDLE;
  delete static_cast<TAcmStream*>(has);
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT acmStreamSize(HACMSTREAM has, DWORD cbInput, DWORD* pdwOutputBytes, DWORD) {
  if (!has || !pdwOutputBytes) return MMSYSERR_INVALPARAM;
  const auto* s = static_cast<const TAcmStream*>(has);
  // The estimate goes by playing time: 176400 bytes of 44100 Hz 16-bit stereo last one second,
  // which at 128 kbit/s gives 16000 bytes, plus the fixed 8192 for output held back earlier. It
  // relies on the nAvgBytesPerSec the caller gave for the source.
  const double seconds = double(cbInput) / std::max<DWORD>(1, s->src.nAvgBytesPerSec);
  const double rate = s->enc ? double(s->enc->bit_rate ? s->enc->bit_rate / 8 : s->dst.nAvgBytesPerSec)
                             : double(s->outRate) * s->outChannels * av_get_bytes_per_sample(s->outFormat);
  *pdwOutputBytes = DWORD(seconds * rate) + 8192;
  return MMSYSERR_NOERROR;
}

// No memory is pinned or allocated; the flag is what acmStreamConvert insists on.
extern "C" MMRESULT acmStreamPrepareHeader(HACMSTREAM has, ACMSTREAMHEADER* pash, DWORD) {
  if (!has || !pash) return MMSYSERR_INVALPARAM;
  pash->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT acmStreamUnprepareHeader(HACMSTREAM has, ACMSTREAMHEADER* pash, DWORD) {
  if (!has || !pash) return MMSYSERR_INVALPARAM;
  pash->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT acmStreamConvert(HACMSTREAM has, ACMSTREAMHEADER* pash, DWORD fdwConvert) {
  if (!has || !pash) return MMSYSERR_INVALPARAM;
  if (!(pash->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  auto& s = *static_cast<TAcmStream*>(has);
  pash->cbSrcLengthUsed = 0;
  pash->cbDstLengthUsed = 0;
  const bool end = (fdwConvert & ACM_STREAMCONVERTF_END) != 0;
  // New input only while what waits to go out fits the caller's buffer.
  if (s.pending.size() < qsizetype(pash->cbDstLength) && pash->pbSrc && pash->cbSrcLength > 0) {
    const int frameBytes = s.src.nChannels * s.src.wBitsPerSample / 8;
    // Only whole sample frames are taken: of 10 bytes of 16-bit stereo, 8 are used, and
    // cbSrcLengthUsed tells the caller to offer the other 2 again.
    const int frames = int(pash->cbSrcLength / DWORD(frameBytes));
    if (frames > 0) {
      convertIntoFifo(s, pash->pbSrc, frames);
      pash->cbSrcLengthUsed = DWORD(frames * frameBytes);
    }
  }
  // What the resampler holds comes out before the encoder's own tail.
  if (end) convertIntoFifo(s, nullptr, 0);
  // Runs even when no input was taken, so samples left in the fifo can still move on.
  encodeFifo(s, end);
  const qsizetype n = std::min<qsizetype>(s.pending.size(), qsizetype(pash->cbDstLength));
  if (n > 0 && pash->pbDst) {
    std::memcpy(pash->pbDst, s.pending.constData(), std::size_t(n));
    // What did not fit stays at the front of pending, keeping the output in order across calls.
    s.pending.remove(0, n);
    pash->cbDstLengthUsed = DWORD(n);
  }
  pash->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return MMSYSERR_NOERROR;
}
