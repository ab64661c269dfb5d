/*
 * Makes the points in two passes over fBuffer: samples on the unsigned 16-bit scale first, then
 * the same cells mapped in place before the handler sees them. Unusable input returns early,
 * without a call and with the old points kept.
 */
#include "audio/visual/Waveform.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "audio/dsp/DspUtils.h"

namespace {
// The unsigned 16-bit scale of one sample.
std::int32_t unsigned16(const std::uint8_t* bytes, std::int64_t index, int bits, bool isFloat) {
  // Float is scaled here: 0.0 gives 32768, 1.0 is clamped to 65535, and NaN counts as silence.
  if (bits == 32 && isFloat) {
    float f;
    std::memcpy(&f, bytes + index * 4, 4);
    const double v = double(f) * 32768.0 + 32768.0;
    return v != v ? 32768 : std::int32_t(Round(std::clamp(v, 0.0, 65535.0)));
  }
  return ClipWord(VisualSample16(bytes, index, bits, false) + 32768);
}
}  // namespace

void TDCWaveform::Flush() {
  for (auto& row : fBuffer) std::fill(std::begin(row), std::end(row), 0);
}

// Every s-th frame gives a point (a channel's sample, or the mean of the channels).
void TDCWaveform::Process(const void* Buffer, int Size, int Bits, int Channels, bool Float) {
  if (!Buffer || Size <= 0 || Bits <= 0 || Channels <= 0 || !VisualSampleWidthKnown(Bits)) return;
  const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
  const std::int64_t frames = std::int64_t(Size) / (Bits / 8) / Channels;
  const int c = std::min(Channels, VisualRows);
  const int s = std::max<int>(1, fSampleSkip);
  // 1000 frames with a skip of 3 give 333 points, if fNumSamples allows.
  const int n = int(std::min<std::int64_t>(frames / s, fNumSamples));
  const int rows = MixChannels ? 1 : c;
  const std::int64_t range = std::int64_t(MaxY) - MinY;
  for (int i = 0; i < n; ++i) {
    const std::int64_t frame = std::int64_t(i) * s * Channels;
    if (MixChannels) {
      std::int64_t sum = 0;
      for (int ch = 0; ch < c; ++ch) sum += unsigned16(bytes, frame + ch, Bits, Float);
      fBuffer[0][i] = ClipWord(std::int32_t(sum / c));
    } else {
      for (int ch = 0; ch < c; ++ch) fBuffer[ch][i] = unsigned16(bytes, frame + ch, Bits, Float);
    }
  }
  // For 0 to 255, silence at 32768 gives 127 and 65535 gives 254, so MaxY itself is not reached.
  for (int row = 0; row < rows; ++row)
    for (int i = 0; i < n; ++i) fBuffer[row][i] = std::int32_t(fBuffer[row][i] * range / 65536 + MinY);
  if (OnWaveformData) OnWaveformData(this, &fBuffer, MinY, MaxY, n, rows);
}
