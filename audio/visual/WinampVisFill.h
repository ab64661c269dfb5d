#pragma once
// The waveform and spectrum rows of a Winamp visualisation module, made from the start of the
// latest audio block: samples on an 8-bit scale, 1152 frames into 576 waveform bands and 576
// frames through a 1024-point FFT into 512 spectrum bins, one row per module channel.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "audio/dsp/DspFastFourier.h"
#include "audio/visual/WinampVisPluginApi.h"

struct TDSStream;

using TWinampVisRows = unsigned char[2][WINAMP_VIS_ROW_LENGTH];

class TWinampVisFill {
 public:
  TWinampVisFill();
  TWinampVisFill(const TWinampVisFill&) = delete;
  TWinampVisFill& operator=(const TWinampVisFill&) = delete;

  // A block shorter than the frames a fill reads counts as followed by silence; sample widths
  // other than 8, 16, 24 and 32 bits leave the rows as they are (false).
  bool Waveform(const std::uint8_t* block, std::size_t size, const TDSStream& stream, int moduleChannels,
                TWinampVisRows& rows);
  bool Spectrum(const std::uint8_t* block, std::size_t size, const TDSStream& stream, int moduleChannels,
                TWinampVisRows& rows);

  static constexpr int WaveFrames = 1152, SpectrumFrames = 576;
  static constexpr int WaveBands = 576, SpectrumBands = 512;

 private:
  const std::uint8_t* padded(const std::uint8_t* block, std::size_t size, std::size_t needed);
  // One frame value per frame into tBuf: the average of all channels (channel < 0) or one channel.
  void convert(const std::uint8_t* data, int frames, const TDSStream& stream, int channel);
  // Band j: the mean of tBuf over its step, clamped to a signed byte.
  int band(int j, int step) const;

  std::vector<std::int32_t> tBuf;
  std::vector<std::uint8_t> fPad;
  TDCFFT fFFT;
};

// One sample on the 8-bit scale (8 bits unsigned; 16, 24 and 32 bits signed; Float for 32 bits).
int WinampVisSample(const std::uint8_t* p, int bits, bool isFloat);
