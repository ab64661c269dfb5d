#pragma once
// An oscilloscope trace: a block of interleaved PCM becomes up to NumSamples points per channel
// (or one mixed row) on an unsigned 16-bit scale, mapped into MinY to MaxY, handed to
// OnWaveformData.
#include "audio/visual/VisualBuffer.h"

class TDCWaveform {
 public:
  TDCWaveform() { Flush(); }
  TDCWaveform(const TDCWaveform&) = delete;
  TDCWaveform& operator=(const TDCWaveform&) = delete;

  void Process(const void* Buffer, int Size, int Bits, int Channels, bool Float);
  void Flush();

  int MinY = 0, MaxY = 100;
  bool MixChannels = true;
  TDCVisualNotifyEvent OnWaveformData;

  int NumSamples() const { return fNumSamples; }
  // At most a row's worth of points.
  void SetNumSamples(int v) { fNumSamples = v < 0 ? 0 : v > VisualPoints ? VisualPoints : v; }
  std::uint8_t SampleSkip() const { return fSampleSkip; }
  void SetSampleSkip(int v) { fSampleSkip = std::uint8_t(v < 1 ? 1 : v > 255 ? 255 : v); }
  const TVisualBuffer& Buffer() const { return fBuffer; }

 private:
  int fNumSamples = 512;
  std::uint8_t fSampleSkip = 1;
  TVisualBuffer fBuffer = {};
};
