/*
 * Holds the sample-format check and the software volume shared by the sinks. Write takes a copy of
 * the gains, combines it with the wave-out level and hands the data to WriteDevice, either
 * unchanged or by way of a scratch buffer for scaling. Drain polls the played position until it
 * reaches the written one.
 */
#include "platform/audio/AudioSink.h"
#include "platform/audio/WaveOutVolume.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <thread>

bool TAudioFormat::IsValid() const {
  if (channels < 1 || channels > 8 || rate < 1 || rate > 768000) return false;
  if (isFloat) return bits == 32;
  return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

namespace {

float channelGain(const TAudioGains& g, unsigned ch) {
  if (ch == 0) return g.master * g.left;
  if (ch == 1) return g.master * g.right;
  return g.master;
}

// Loud samples saturate instead of wrapping: a 16-bit 20000 at gain 2 gives 40000 and is stored as
// 32767.
template <class T>
T clampTo(double v, double lo, double hi) {
  return T(std::lround(std::clamp(v, lo, hi)));
}

}  // namespace

void ApplyAudioGains(uint8_t* data, size_t frames, const TAudioFormat& fmt, const TAudioGains& gains) {
  if (gains.IsUnity() || !fmt.IsValid() || fmt.bitstream) return;
  const unsigned channels = fmt.channels;
  // Eight slots are enough because IsValid limits the channels to 8.
  float g[8];
  for (unsigned c = 0; c < channels; ++c) g[c] = channelGain(gains, c);
  const size_t bytes = fmt.bits / 8u;
  for (size_t f = 0; f < frames; ++f) {
    for (unsigned c = 0; c < channels; ++c) {
      uint8_t* p = data + (f * channels + c) * bytes;
      // Float samples are scaled without clamping. 8-bit ones are unsigned around 128, so 228 at
      // gain 0.5 becomes 100 * 0.5 + 128 = 178.
      if (fmt.isFloat) {
        float v;
        std::memcpy(&v, p, 4);
        v *= g[c];
        std::memcpy(p, &v, 4);
      } else if (fmt.bits == 8) {
        *p = clampTo<uint8_t>((double(*p) - 128.0) * g[c] + 128.0, 0, 255);
      } else if (fmt.bits == 16) {
        int16_t v;
        std::memcpy(&v, p, 2);
        v = clampTo<int16_t>(v * double(g[c]), -32768, 32767);
        std::memcpy(p, &v, 2);
      } else if (fmt.bits == 24) {
        // The three bytes go to the top of the word and the signed shift by 8 extends the sign:
        // bytes 00 00 80 become -8388608.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        v = clampTo<int32_t>(v * double(g[c]), -8388608, 8388607);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
      } else {
        int32_t v;
        std::memcpy(&v, p, 4);
        v = clampTo<int32_t>(v * double(g[c]), -2147483648.0, 2147483647.0);
        std::memcpy(p, &v, 4);
      }
    }
  }
}

void TAudioSink::SetGains(const TAudioGains& gains) {
  std::lock_guard<std::mutex> l(FGainLock);
  FGains = gains;
}

size_t TAudioSink::Write(const void* data, size_t frames, int timeoutMs) {
  if (!data || frames == 0 || FFormat.BytesPerFrame() == 0) return 0;
  TAudioGains gains;
  {
    // The lock covers just the copy, so SetGains need not wait while WriteDevice blocks for room.
    std::lock_guard<std::mutex> l(FGainLock);
    gains = FGains;
  }
  gains = WithWaveOutLevel(gains);
  const auto* src = static_cast<const uint8_t*>(data);
  if (gains.IsUnity()) return WriteDevice(src, frames, timeoutMs);
  const size_t bytes = frames * FFormat.BytesPerFrame();
  // The caller's data is const, so scaling works on a copy.
  FScratch.assign(src, src + bytes);
  ApplyAudioGains(FScratch.data(), frames, FFormat, gains);
  return WriteDevice(FScratch.data(), frames, timeoutMs);
}

bool TAudioSink::Drain(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  for (;;) {
    // Tested before the deadline, so a timeout of 0 or less still reports a stream that has
    // already finished.
    if (PlayedFrames() >= WrittenFrames()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
