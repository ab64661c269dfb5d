/*
 * Fills the byte rows of a visualisation module from a block of PCM. Both entry points pad a short
 * block, convert frames into tBuf and average them into bands; Spectrum then runs the bands
 * through the FFT and stores magnitudes. tBuf, fPad and fFFT are shared scratch space, so calls on
 * one object must not overlap.
 */
#include "audio/visual/WinampVisFill.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "audio/dsp/DspComponents.h"

namespace {
// Guards the divisions and the sample reads that follow: zero channels would divide by zero in the
// average.
bool convertible(const TDSStream& s) {
  return s.Channels > 0 && (s.Bits == 8 || s.Bits == 16 || s.Bits == 24 || s.Bits == 32);
}
int clampByte(int v) { return std::clamp(v, -128, 127); }
// Keeps the signed bit pattern in an unsigned byte, so -1 is stored as 255.
unsigned char asRowByte(int v) { return static_cast<unsigned char>(static_cast<signed char>(clampByte(v))); }
}  // namespace

// 8 and 16 bits give -128 to 127; 24 and 32 bits and full-scale float reach about 256 either way,
// and are cut to a byte after averaging.
int WinampVisSample(const std::uint8_t* p, int bits, bool isFloat) {
  switch (bits) {
    case 8:
      return int(p[0]) - 128;
    case 16: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return v / 256;
    }
    case 24: {
      // The bytes go into the top of the word so that the shift back carries the sign: FF FF FF
      // gives -1.
      const std::int32_t v = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24) >> 8;
      return v / 32768;
    }
    case 32: {
      if (isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        const double scaled = double(f) * 256.0;
        // The negated test also catches NaN, which fails any comparison and so ends as -128.
        if (!(std::fabs(scaled) < 1e9)) return scaled > 0 ? 127 : -128;  // NaN and huge values
        return int(std::lround(scaled));
      }
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return v / 8388352;
    }
    default:
      return 0;
  }
}

TWinampVisFill::TWinampVisFill() : tBuf(32769) {
  fFFT.SetFFTSize(fts1024);
  fFFT.SetReOrder(true);
  fFFT.SetScale(false);
}

// Lets convert read a fixed number of frames whatever the block's size. The result is either the
// caller's block or fPad, which the next short block overwrites.
const std::uint8_t* TWinampVisFill::padded(const std::uint8_t* block, std::size_t size, std::size_t needed) {
  if (size >= needed) return block;
  fPad.assign(needed, 0);
  // An empty block may come with a null pointer, which memcpy must not be given.
  if (size) std::memcpy(fPad.data(), block, size);
  return fPad.data();
}

// A negative channel asks for the mean of all channels: 100 and -50 give 25.
void TWinampVisFill::convert(const std::uint8_t* data, int frames, const TDSStream& s, int channel) {
  const int bytes = s.Bits / 8, frameBytes = bytes * s.Channels;
  const bool isFloat = s.Float != 0;
  for (int f = 0; f < frames; ++f) {
    const std::uint8_t* frame = data + std::size_t(f) * frameBytes;
    if (channel >= 0) {
      tBuf[f] = WinampVisSample(frame + channel * bytes, s.Bits, isFloat);
      continue;
    }
    int sum = 0;
    for (int c = 0; c < s.Channels; ++c) sum += WinampVisSample(frame + c * bytes, s.Bits, isFloat);
    tBuf[f] = sum / s.Channels;
  }
}

// Averages step neighbouring values of tBuf, so convert must have filled them first.
int TWinampVisFill::band(int j, int step) const {
  int sum = 0;
  for (int i = j * step; i < j * step + step; ++i) sum += tBuf[i];
  return clampByte(sum / step);
}

bool TWinampVisFill::Waveform(const std::uint8_t* block, std::size_t size, const TDSStream& s, int moduleChannels,
                              TWinampVisRows& rows) {
  if (!convertible(s) || moduleChannels <= 0) return false;
  const int frameBytes = s.Bits / 8 * s.Channels;
  const std::uint8_t* data = padded(block, size, std::size_t(frameBytes) * WaveFrames);
  const int step = std::max(1, WaveFrames / WaveBands);
  // Two module channels of a multi-channel stream get channels 0 and 1; otherwise one row (the
  // average, or the mono channel) serves every row the module asked for.
  const bool perChannel = moduleChannels >= 2 && s.Channels >= 2;
  const int passes = perChannel ? 2 : 1;
  for (int row = 0; row < passes; ++row) {
    // A single module channel gets the average (-1); two module channels on a mono stream get
    // channel 0, copied to the second row below.
    convert(data, WaveFrames, s, perChannel ? row : moduleChannels == 1 ? -1 : 0);
    for (int j = 0; j < WaveBands; ++j) {
      const unsigned char v = asRowByte(band(j, step));
      rows[row][j] = v;
      if (!perChannel && moduleChannels >= 2) rows[1][j] = v;
    }
  }
  return true;
}

bool TWinampVisFill::Spectrum(const std::uint8_t* block, std::size_t size, const TDSStream& s, int moduleChannels,
                              TWinampVisRows& rows) {
  if (!convertible(s) || moduleChannels <= 0) return false;
  const int frameBytes = s.Bits / 8 * s.Channels;
  const std::uint8_t* data = padded(block, size, std::size_t(frameBytes) * SpectrumFrames);
  const int step = std::max(1, SpectrumFrames / SpectrumBands);
  const bool perChannel = moduleChannels >= 2 && s.Channels >= 2;
  const int passes = perChannel ? 2 : 1;
  for (int row = 0; row < passes; ++row) {
    // The transform works in place and the loop below writes just the real parts, so what the
    // previous pass left has to be flushed first.
    fFFT.Flush();
    convert(data, SpectrumFrames, s, perChannel ? row : moduleChannels == 1 ? -1 : 0);
    TComplex* c = fFFT.Complex();
    for (int j = 0; j < SpectrumBands; ++j) c[j].re = float(band(j, step));
    fFFT.FFT();
    for (int k = 0; k < SpectrumBands; ++k) {
      const double magnitude = std::sqrt(double(c[k].re) * c[k].re + double(c[k].im) * c[k].im);
      // A magnitude of 500 is stored as 25; from about 2540 upwards the byte stays at 127.
      const unsigned char v = asRowByte(int(std::lround(magnitude / 20)));
      rows[row][k] = v;
      if (!perChannel && moduleChannels >= 2) rows[1][k] = v;
    }
  }
  return true;
}
