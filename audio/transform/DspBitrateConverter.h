#pragma once
// Converts interleaved PCM between 8-bit unsigned, 16/24/32-bit signed and 32-bit float
// samples: round to nearest, saturate, no dither; in place or into a second buffer.
#include <cstdint>
#include "audio/dsp/DspConst.h"

class TDCBitrateConverter {
 public:
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool v) { fEnabled = v; }
  TDCBitRate BitRate() const { return fBitRate; }
  void SetBitRate(TDCBitRate v) { fBitRate = v; }

  // size bytes of bits-wide samples (float for 32 bits when isFloat) to BitRate; the new size.
  // The buffer must hold the result (widening in place grows the data).
  int Process(void* buffer, int size, int bits, bool isFloat) { return Process(buffer, nullptr, size, bits, isFloat); }
  // Into dst, or in place when dst is null; equal formats copy to dst.
  int Process(void* src, void* dst, int size, int bits, bool isFloat);

 private:
  bool fEnabled = false;
  TDCBitRate fBitRate = br16BitInteger;
};
