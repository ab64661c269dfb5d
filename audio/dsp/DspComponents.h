#pragma once
// The DSP component model: a stream-format record, the sample formats every component takes,
// chunked processing, and the four stateless effects (gain, mono mix-down, polarity, stereo
// widening). Components change interleaved PCM in place.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include "audio/dsp/DspConst.h"

struct TDSStream {
  std::int32_t Size = 0;
  std::int32_t Frequency = 0;
  std::int32_t Channels = 0;
  std::int32_t Bits = 0;
  std::int32_t Float = 0;  // LongBool
  std::int32_t SPDIF = 0;
  std::int32_t DTS = 0;
};

// What every component shares: switched off until Enabled, and worked in chunks of SampleSize
// frames (0: the whole buffer at once).
class TDCComponent {
 public:
  virtual ~TDCComponent() = default;
  bool Enabled = false;
  bool ProcessMessages = false;  // the message pump between chunks: the chain never sets it
  std::uint32_t SampleSize = 8192;

 protected:
  // Calls block(p, bytes) over the buffer in chunks (nothing while switched off).
  template <class F>
  void Chunked(void* buffer, int size, int bits, int channels, F&& block) {
    if (!Enabled || !buffer || size <= 0 || channels <= 0) return;
    auto* p = static_cast<std::uint8_t*>(buffer);
    const long long chunk = SampleSize ? (long long)SampleSize * (bits / 8) * channels : size;
    if (chunk <= 0) return;
    for (long long at = 0; at < size; at += chunk) block(p + at, int(std::min<long long>(chunk, size - at)));
  }
};

// Ten per-channel values; channels above 9 read 0 and ignore writes.
template <class T>
struct TChannelValues {
  T v[10];
  T Get(int channel) const { return channel >= 0 && channel < 10 ? v[channel] : T(0); }
  void Set(int channel, T value) {
    if (channel >= 0 && channel < 10) v[channel] = value;
  }
};

class TDCAmplify : public TDCComponent {
 public:
  TDCAmplify();
  bool Seperate = false;
  std::int32_t GetVolume(int channel) const { return fVolume.Get(channel); }
  void SetVolume(int channel, std::int32_t volume) { fVolume.Set(channel, volume); }
  // Volume in hundredths of a percent, 10000 = unity.
  void Process(void* buffer, int size, int bits, int channels, bool isFloat);

 private:
  TChannelValues<std::int32_t> fVolume;
};

class TDCDownMix : public TDCComponent {
 public:
  void Process(void* buffer, int size, int bits, int channels, bool isFloat);
};

class TDCPhaseInvert : public TDCComponent {
 public:
  TDCPhaseInvert();
  bool Seperate = false;
  bool GetInvert(int channel) const { return fInvert.Get(channel); }
  void SetInvert(int channel, bool invert) { fInvert.Set(channel, invert); }
  void Process(void* buffer, int size, int bits, int channels, bool isFloat);

 private:
  TChannelValues<bool> fInvert;
};

class TDCSound3D : public TDCComponent {
 public:
  std::uint16_t Volume = 1000;
  void Process(void* buffer, int size, int bits, int channels, bool isFloat);
};
