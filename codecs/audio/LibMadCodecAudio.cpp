#include "codecs/audio/LibMadCodecAudio.h"

#include <algorithm>
#include "demux/common/AudioFrameHeaders.h"
#include "foundation/baseutils/BaseUtils.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/win32/Library.h"

namespace {

// libmad refuses single-channel layer II above 192 kbit/s (the standard leaves those rates to
// two channels), but encoders write them: ffmpeg's default for a mono source is 384 kbit/s. Such
// frames are marked free format, which libmad decodes with the same allocation table, measuring
// the rate from the distance between two headers. Only headers on a chain of frames are marked:
// a chain starts at a header followed by another, and goes on frame by frame.
// Answers how many such headers the buffer holds (libmad takes the rate from the first two), and
// in marked how many it marked now. chainAt is where a chain from an earlier buffer goes on (-1
// for none), and is left where the last frame marked ends.
int markMonoLayerIIFreeFormat(std::uint8_t* p, size_t n, int& marked, std::ptrdiff_t& chainAt) {
  marked = 0;
  auto layerIIMono = [&](size_t i) { return p[i] == 0xFF && (p[i + 1] & 0xF6) == 0xF4 && (p[i + 3] >> 6) == 3; };
  int headers = 0;
  size_t i = 0;
  bool chain = false;  // i is where the frame before, marked, ends
  const std::ptrdiff_t carried = chainAt;
  chainAt = -1;
  while (i + 4 <= n) {
    if (std::ptrdiff_t(i) == carried) chain = true;
    if (!layerIIMono(i)) {
      ++i, chain = false;
      continue;
    }
    TMpaFrameHeader h;
    if ((p[i + 2] >> 4) == 0) {
      ++headers;  // marked before
      ++i, chain = false;
      continue;
    }
    if ((p[i + 2] >> 4) < 11 || ParseMpegAudioHeader(p + i, 4, &h) <= 0) {
      ++i, chain = false;
      continue;
    }
    // A chain starts where the frame after is a header of the same layer and rate.
    const size_t next = i + size_t(h.length);
    TMpaFrameHeader after;
    const bool followed = next + 4 <= n && ((layerIIMono(next) && (p[next + 2] >> 4) == 0) ||
                                            (ParseMpegAudioHeader(p + next, 4, &after) > 0 && after.layer == 2 &&
                                             after.samplerate == h.samplerate));
    if (!chain && !followed) {
      ++i;
      continue;
    }
    p[i + 2] &= 0x0F;
    ++headers, ++marked;
    i = next, chain = true;
    chainAt = std::ptrdiff_t(next);
  }
  return headers;
}

}  // namespace

TLibMadCodecAudio::~TLibMadCodecAudio() {
  if (inited) {
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
  }
  if (FHan) FreeLibrary(FHan);
}

bool TLibMadCodecAudio::init(const QString& dllName, std::uint32_t codecId, const AM_MEDIA_TYPE* mt) {
  inited = false;
  codecId &= ~0x800000u;
  if (codecId != 0x15000 && codecId != 0x15001) return false;
  FDLLName = dllName;
  FHan = LoadAppLibrary(dllName);
  if (!FHan) return false;
  BindProc(FHan, mad_synth_init, "mad_synth_init");
  BindProc(FHan, mad_stream_init, "mad_stream_init");
  BindProc(FHan, mad_stream_finish, "mad_stream_finish");
  BindProc(FHan, mad_frame_init, "mad_frame_init");
  BindProc(FHan, mad_frame_finish, "mad_frame_finish");
  BindProc(FHan, mad_synth_frame, "mad_synth_frame");
  BindProc(FHan, mad_frame_decode, "mad_frame_decode");
  BindProc(FHan, mad_stream_buffer, "mad_stream_buffer");
  if (!mad_synth_init || !mad_stream_init || !mad_frame_init || !mad_stream_finish || !mad_frame_finish ||
      !mad_synth_frame || !mad_frame_decode || !mad_stream_buffer)
    return false;
  if (mt && mt->pbFormat && mt->cbFormat >= 4) {
    WAVEFORMATEX wf{};
    std::memcpy(&wf, mt->pbFormat, std::min<size_t>(mt->cbFormat, sizeof wf));
    FChannel = wf.nChannels;
  }
  FCodecID = std::int32_t(codecId);
  mad_synth_init(&synth);
  mad_stream_init(&stream);
  mad_frame_init(&frame);
  FBufer.Allocate();
  inited = true;
  return true;
}

bool TLibMadCodecAudio::OnSeek() {
  if (!inited) return true;
  FBufer.Clear();
  FFreeFormat = false;
  FChainAt = -1;
  mad_frame_finish(&frame);
  mad_stream_finish(&stream);
  mad_synth_init(&synth);
  mad_stream_init(&stream);
  mad_frame_init(&frame);
  return true;
}

bool TLibMadCodecAudio::run(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  FFrameByte = 1024;
  const size_t total = FBufer.filled();
  // A free-format rate is measured from two headers: a first frame waits for the next one.
  int marked = 0;
  const int headers = markMonoLayerIIFreeFormat(FBufer.data(), total, marked, FChainAt);
  FFreeFormat = FFreeFormat || marked > 0;
  if (FFreeFormat && headers == 1 && stream.freerate == 0) return true;
  mad_stream_buffer(&stream, FBufer.data(), total);
  auto* out = reinterpret_cast<std::int16_t*>(dst);
  const size_t room = dstLength / 2;
  size_t written = 0;
  for (;;) {
    if (mad_frame_decode(&frame, &stream) == -1) {
      if (stream.error == MAD_ERROR_BUFLEN) break;
      if (MAD_RECOVERABLE(stream.error)) continue;
      FBufer.Clear();
      FChainAt = -1;
      return false;
    }
    mad_synth_frame(&synth, &frame);
    FChannel = synth.pcm.channels;
    FSampleRate = int(synth.pcm.samplerate);
    const size_t frameSamples = size_t(synth.pcm.length) * synth.pcm.channels;
    // What does not fit the caller's area is left out rather than written past it.
    if (written + frameSamples > room) continue;
    for (unsigned i = 0; i < synth.pcm.length; ++i)
      for (unsigned c = 0; c < synth.pcm.channels && c < 2; ++c) {
        mad_fixed_t s = synth.pcm.samples[c][i] + 4096;
        s = std::clamp<mad_fixed_t>(s, -0x10000000, 0x0FFFFFFF);
        out[written++] = std::int16_t(s >> 13);
      }
    FFrameByte = std::max<std::int32_t>(FFrameByte, std::int32_t(frameSamples * 2));
  }
  actualDstLength = std::int32_t(written * 2);
  const std::uint8_t* next = stream.next_frame ? stream.next_frame : FBufer.data();
  const std::ptrdiff_t left = FBufer.data() + total - next;
  if (left < 0 || left > 8192) {
    FBufer.Clear();
    FChainAt = -1;
  } else {
    const std::ptrdiff_t dropped = next - FBufer.data();
    FBufer.Keep(next, size_t(left));
    FChainAt = FChainAt >= dropped ? FChainAt - dropped : -1;
  }
  return true;
}

bool TLibMadCodecAudio::decode(IAudioDelever*, const std::uint8_t* src, std::uint32_t srcLength, std::uint8_t* dst,
                               std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  if (!inited) return false;
  FBufer.Append(src, srcLength);
  return run(dst, dstLength, actualDstLength);
}

bool TLibMadCodecAudio::drain(std::uint8_t* dst, std::uint32_t dstLength, std::int32_t& actualDstLength) {
  actualDstLength = 0;
  if (!inited || FBufer.filled() == 0) return true;
  const std::uint8_t guard[MAD_BUFFER_GUARD] = {};
  FBufer.Append(guard, sizeof guard);
  const bool ok = run(dst, dstLength, actualDstLength);
  FBufer.Clear();
  FChainAt = -1;
  return ok;
}
