/*
 * Changes blocks of interleaved PCM in place: scaling them, averaging the channels, flipping the
 * sign or widening the stereo image. Each Process leaves the block alone if the bit depth is
 * unsupported, and otherwise gives Chunked a lambda that receives a pointer and a byte count. The
 * lambda handles whole frames only and leaves leftover bytes untouched. Float samples are moved
 * with memcpy, 16-bit ones mostly have direct loops, and other integer depths go through readInt
 * and writeInt. No signal history is kept between frames, so a frame's result depends only on its
 * own samples and the current settings.
 */
#include "audio/dsp/DspComponents.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include "audio/dsp/DspSamples.h"

namespace {

std::int64_t readInt(const std::uint8_t* p, int bits) { return DspReadInt(p, bits); }
void writeInt(std::uint8_t* p, int bits, std::int64_t v) { DspWriteInt(p, bits, v); }

bool supported(int bits) { return DspSupportedBits(bits); }

// Calls f(sample pointer, channel) for every sample of the whole frames in the block.
template <class F>
void eachSample(std::uint8_t* p, int bytes, int bits, int channels, F&& f) {
  // Both divisions round down, and channels must not be zero. With 10 bytes of 16-bit stereo, 10 /
  // 2 / 2 gives 2 frames, and the last 2 bytes are not visited.
  const int width = bits / 8;
  const int frames = bytes / width / channels;
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < channels; ++c) f(p + (std::ptrdiff_t(n) * channels + c) * width, c);
}

}  // namespace

// Gains are in ten-thousandths, so 10000 is unity and a new amplifier leaves the level as it was.
TDCAmplify::TDCAmplify() { std::fill(std::begin(fVolume.v), std::end(fVolume.v), 10000); }

void TDCAmplify::Process(void* buffer, int size, int bits, int channels, bool isFloat) {
  if (!supported(bits)) return;
  Chunked(buffer, size, bits, channels, [&](std::uint8_t* p, int n) {
    // Channels past the tenth have no setting of their own: they keep unity, not silence.
    auto gainOf = [&](int c) { return Seperate ? (c < 10 ? fVolume.v[c] : 10000) : fVolume.v[0]; };
    // Float samples are not clamped, so a gain above unity can take them past 1.0.
    if (bits == 32 && isFloat) {
      eachSample(p, n, bits, channels, [&](std::uint8_t* s, int c) {
        const float g = float(gainOf(c)) / 10000.0f;
        float v;
        std::memcpy(&v, s, 4);
        v *= g;
        std::memcpy(s, &v, 4);
      });
    } else if (bits == 16 && !Seperate) {
      // The common case: one tight loop.
      const std::int64_t g = fVolume.v[0];
      auto* s = reinterpret_cast<std::int16_t*>(p);
      // Rounds down to whole frames: 10 bytes of stereo hold 5 samples, and 5 / 2 * 2 leaves 4 to
      // process.
      const int count = n / 2 / channels * channels;
      // The product is formed in 64 bits and clamped before it is narrowed, so loud samples
      // saturate instead of wrapping. At gain 15000, 1000 becomes 1500, while 30000 would become
      // 45000 and is held at 32767.
      for (int i = 0; i < count; ++i) s[i] = ClipSmallInt(std::int32_t(std::clamp<std::int64_t>(s[i] * g / 10000, -32768, 32767)));
    } else if (bits == 16) {
      auto* s = reinterpret_cast<std::int16_t*>(p);
      const int frames = n / 2 / channels;
      // Channels form the outer loop so that the gain is looked up once per channel, not once per
      // sample.
      for (int c = 0; c < channels; ++c) {
        const std::int64_t g = gainOf(c);
        for (int f = 0; f < frames; ++f) {
          std::int16_t& v = s[std::ptrdiff_t(f) * channels + c];
          v = std::int16_t(std::clamp<std::int64_t>(v * g / 10000, -32768, 32767));
        }
      }
    } else {
      // readInt returns 64 bits, which leaves room for a 32-bit sample times its gain before the
      // division brings it back down.
      eachSample(p, n, bits, channels,
                 [&](std::uint8_t* s, int c) { writeInt(s, bits, readInt(s, bits) * gainOf(c) / 10000); });
    }
  });
}

// Writes the mean of each frame to all its channels, so the sound becomes mono while the channel
// count and block size stay the same. A mean can't exceed its loudest input, so no clamp is
// needed.
void TDCDownMix::Process(void* buffer, int size, int bits, int channels, bool isFloat) {
  if (!supported(bits)) return;
  Chunked(buffer, size, bits, channels, [&](std::uint8_t* p, int n) {
    const int width = bits / 8, frames = n / width / channels;
    for (int f = 0; f < frames; ++f) {
      std::uint8_t* frame = p + std::ptrdiff_t(f) * channels * width;
      if (bits == 32 && isFloat) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
          float v;
          std::memcpy(&v, frame + c * 4, 4);
          sum += v;
        }
        sum /= float(channels);
        for (int c = 0; c < channels; ++c) std::memcpy(frame + c * 4, &sum, 4);
      } else {
        // A 64-bit sum keeps several full-scale 32-bit samples from overflowing. The division
        // truncates toward zero: 100 and -51 give 24.
        std::int64_t sum = 0;
        for (int c = 0; c < channels; ++c) sum += readInt(frame + c * width, bits);
        const std::int64_t mean = sum / channels;
        for (int c = 0; c < channels; ++c) writeInt(frame + c * width, bits, mean);
      }
    }
  });
}

TDCPhaseInvert::TDCPhaseInvert() { std::fill(std::begin(fInvert.v), std::end(fInvert.v), false); }

void TDCPhaseInvert::Process(void* buffer, int size, int bits, int channels, bool isFloat) {
  if (!supported(bits)) return;
  Chunked(buffer, size, bits, channels, [&](std::uint8_t* p, int n) {
    if (bits == 16) {
      auto* s = reinterpret_cast<std::int16_t*>(p);
      const int frames = n / 2 / channels;
      for (int c = 0; c < channels; ++c) {
        // Without Seperate, the first flag decides for every channel.
        if (!(Seperate ? fInvert.Get(c) : fInvert.v[0])) continue;
        for (int f = 0; f < frames; ++f) {
          std::int16_t& v = s[std::ptrdiff_t(f) * channels + c];
          // -32768 has no positive counterpart in 16 bits: its negation, 32768, is held at 32767.
          v = std::int16_t(std::min(32767, -int(v)));
        }
      }
      return;
    }
    eachSample(p, n, bits, channels, [&](std::uint8_t* s, int c) {
      if (!(Seperate ? fInvert.Get(c) : fInvert.v[0])) return;
      if (bits == 32 && isFloat) {
        float v;
        std::memcpy(&v, s, 4);
        v = -v;
        std::memcpy(s, &v, 4);
      } else {
        writeInt(s, bits, -readInt(s, bits));
      }
    });
  });
}

// Widens stereo by scaling each channel's distance from the mid and averaging the result with the
// original. Any channel count other than 2 passes through unchanged.
void TDCSound3D::Process(void* buffer, int size, int bits, int channels, bool isFloat) {
  if (!supported(bits) || channels != 2) return;
  // At Volume 10000, k is 6.5536. For L = 1000 and R = 0 the mid is 500, the widened pair is
  // 3776.8 and -2776.8, and averaging with the input gives 2388.4 and -1388.4. The sum of the
  // channels stays 1000. The signal is unchanged where k is 1, at a Volume of about 1526.
  const float k = float(Volume) / 10000.0f * 6.5536f;
  Chunked(buffer, size, bits, channels, [&](std::uint8_t* p, int n) {
    const int width = bits / 8, frames = n / width / 2;
    const bool flt = bits == 32 && isFloat;
    if (bits == 16) {
      auto* s = reinterpret_cast<std::int16_t*>(p);
      for (int f = 0; f < frames; ++f) {
        const float L = s[f * 2], R = s[f * 2 + 1], mid = (L + R) * 0.5f;
        const float outL = (L + ((L - mid) * k + mid)) * 0.5f, outR = (R + ((R - mid) * k + mid)) * 0.5f;
        // Both outputs are computed before either sample is overwritten, as each depends on L and
        // R. Rounding comes first, then the clamp, so the cast can't wrap.
        s[f * 2] = std::int16_t(std::clamp(std::lrint(outL), -32768L, 32767L));
        s[f * 2 + 1] = std::int16_t(std::clamp(std::lrint(outR), -32768L, 32767L));
      }
      return;
    }
    for (int f = 0; f < frames; ++f) {
      std::uint8_t* l = p + std::ptrdiff_t(f) * 2 * width;
      std::uint8_t* r = l + width;
      float L, R;
      if (flt) {
        std::memcpy(&L, l, 4);
        std::memcpy(&R, r, 4);
      } else if (bits == 32) {
        // Dividing by 32768 brings 32-bit samples to within ±65536, which a float holds exactly.
        // The low 15 bits are dropped, so the values written back are multiples of 32768.
        L = float(readInt(l, 32) / 32768), R = float(readInt(r, 32) / 32768);
      } else {
        L = float(readInt(l, bits)), R = float(readInt(r, bits));
      }
      const float mid = (L + R) * 0.5f;
      const float tL = (L - mid) * k + mid, tR = (R - mid) * k + mid;
      const float outL = (L + tL) * 0.5f, outR = (R + tR) * 0.5f;
      // Float output is stored without rounding or clamping, so strong widening can exceed 1.0.
      if (flt) {
        std::memcpy(l, &outL, 4);
        std::memcpy(r, &outR, 4);
      } else if (bits == 32) {
        writeInt(l, 32, std::int64_t(std::lrint(outL)) * 32768);
        writeInt(r, 32, std::int64_t(std::lrint(outR)) * 32768);
      } else {
        writeInt(l, bits, std::lrint(outL));
        writeInt(r, bits, std::lrint(outR));
      }
    }
  });
}
