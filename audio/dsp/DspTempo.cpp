/*
 * Stretches time by joining overlapping segments, and resamples by picking whole frames. The
 * stretch copies the caller's bytes aside, turns them into 16-bit samples in fInput block by
 * block, lets cycle append joined segments to fOutput while enough input waits, then writes back
 * each block's share. fMid carries one segment's tail into the next, so calls must follow the
 * stream, with Flush or Init at a break. The resampler carries nothing from call to call.
 */
#include "audio/dsp/DspTempo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "audio/dsp/DspSamples.h"
#include "audio/dsp/DspUtils.h"

namespace {
constexpr int kBlockFrames = 2048;
constexpr int kCycleOut = 3088;  // frames a cycle yields
constexpr int kFade = 512;
// A cycle reads 3088 + 512 frames from its segment's start however slow the tempo; a smaller
// request would read past the input.
constexpr int kMinRequest = 3600;
constexpr int kAlign = 256;  // frames a segment's start may move to join in step

std::int16_t toWorking(const std::uint8_t* p, int bits, bool isFloat) {
  // 0.5 is held as 5000; fromWorking divides by the same 10000, so the two factors must change
  // together.
  if (bits == 32 && isFloat) {
    float v;
    std::memcpy(&v, p, 4);
    // Beyond +-3.2767 the working form cannot hold it: clipped, never wrapped.
    return ClipSmallInt(std::int32_t(std::clamp<double>(std::nearbyint(double(v) * 10000), -32768, 32767)));
  }
  const std::int64_t v = DspReadInt(p, bits);
  switch (bits) {
    case 8: return std::int16_t((v + 128) * 256 - 32768);
    case 16: return std::int16_t(v);
    case 24: return std::int16_t(v / 256);
    default: return std::int16_t(v / 65536);
  }
}

void fromWorking(std::uint8_t* p, int bits, bool isFloat, std::int16_t v) {
  if (bits == 32 && isFloat) {
    const float f = float(v) / 10000.0f;
    std::memcpy(p, &f, 4);
    return;
  }
  switch (bits) {
    case 8: p[0] = std::uint8_t(v / 256 + 128); break;
    case 16: DspWriteInt(p, 16, v); break;
    case 24: DspWriteInt(p, 24, std::int64_t(v) * 256); break;
    default: DspWriteInt(p, 32, std::int64_t(v) * 65536);
  }
}
}  // namespace

void TDCTempo::Init(int, int, int channels) {
  fChannels = std::max(channels, 1);
  fInput.clear();
  fOutput.clear();
  fMid.assign(std::size_t(kFade) * fChannels, 0);
  fOutputRead = 0;
  // Process accepts no Tempo of -1, so the next block works out fSampleReq afresh.
  fTempoPrev = -1;
  fConsumeCarry = fOutputCarry = 0;
  fSkipped = 0;
  fAligned = false;
  fOwed = 0;
}

void TDCTempo::Flush() {
  fInput.clear();
  fOutput.clear();
  fOutputRead = 0;
  std::fill(fMid.begin(), fMid.end(), 0);
  fConsumeCarry = fOutputCarry = 0;
  fSkipped = 0;
  fAligned = false;
  fOwed = 0;
}

// The frames (0 .. kAlign) to pass over at the front so that the new segment starts in step with
// the sound it cross-fades from; the frames passed over count as used.
int TDCTempo::alignment() const {
  // Running steadily at 1000, a cycle uses exactly the 3088 frames it yields, so the next segment
  // already starts on the frames saved in fMid and needs no search.
  if (Tempo == 1000 || !fAligned) return 0;
  const std::size_t c = std::size_t(fChannels);
  return BestMatchingOffset(
      0, kAlign, kFade, fChannels, [&](int k, int ch) { return double(fMid[std::size_t(k) * c + std::size_t(ch)]); },
      [&](int skip, int k, int ch) { return double(fInput[std::size_t(skip + k) * c + std::size_t(ch)]); });
}

void TDCTempo::cycle() {
  const std::size_t c = std::size_t(fChannels);
  // The unread output goes to the front.
  fOutput.erase(fOutput.begin(), fOutput.begin() + std::ptrdiff_t(fOutputRead * c));
  fOutputRead = 0;
  const int skip = alignment();
  fInput.erase(fInput.begin(), fInput.begin() + std::ptrdiff_t(std::size_t(skip) * c));
  fSkipped += skip;
  fAligned = true;
  for (int k = 0; k < kFade; ++k)
    for (std::size_t ch = 0; ch < c; ++ch) {
      // The weights add up to 512, so the sum stays within 32768 x 512 and fits 32 bits.
      const std::int32_t v = fInput[std::size_t(k) * c + ch] * k + fMid[std::size_t(k) * c + ch] * (kFade - k);
      fOutput.push_back(std::int16_t(v >= 0 ? v / kFade : -((-v + kFade - 1) / kFade)));  // floor
    }
  fOutput.insert(fOutput.end(), fInput.begin() + std::ptrdiff_t(kFade * c), fInput.begin() + std::ptrdiff_t(kCycleOut * c));
  // Saved before the erase below shifts the offsets: the frames that would have followed this
  // output, for the next cycle to fade out.
  std::copy(fInput.begin() + std::ptrdiff_t(kCycleOut * c), fInput.begin() + std::ptrdiff_t((kCycleOut + kFade) * c),
            fMid.begin());
  // Tempo x 3.088 frames are used up (less what the alignment passed over); the fraction left
  // over counts toward the next cycle.
  const std::int64_t exact = std::int64_t(Tempo) * kCycleOut + fConsumeCarry;
  const std::int64_t whole = exact / 1000;
  fConsumeCarry = exact - whole * 1000;
  // At Tempo 1250 a cycle uses 3860 frames; if 200 were skipped, 3660 more go. A skip larger than
  // the whole use stays in fSkipped for later cycles.
  const std::int64_t paid = std::min<std::int64_t>(fSkipped, whole);
  fSkipped -= paid;
  const std::int64_t t = std::min<std::int64_t>(whole - paid, std::int64_t(fInput.size() / c));
  fInput.erase(fInput.begin(), fInput.begin() + std::ptrdiff_t(std::size_t(t) * c));
}

void TDCTempo::block(const std::uint8_t* in, int frames, int bits, bool isFloat) {
  const int width = bits / 8;
  for (int i = 0; i < frames * fChannels; ++i) fInput.push_back(toWorking(in + std::ptrdiff_t(i) * width, bits, isFloat));
  if (Tempo != fTempoPrev) {
    // The extra kAlign covers the largest skip: Tempo 2000 asks for 6176 + 256 = 6432 frames,
    // Tempo 400 for 3600 + 256 = 3856.
    fSampleReq = std::max(int(std::int64_t(Tempo) * kCycleOut / 1000), kMinRequest) + kAlign;
    fTempoPrev = Tempo;
  }
  // As many cycles as the input holds: at slow tempos one per block would fall behind.
  while (fInput.size() / std::size_t(fChannels) >= std::size_t(fSampleReq)) cycle();
}

int TDCTempo::take(std::uint8_t* out, int frames, int bits, bool isFloat) {
  const int width = bits / 8;
  const std::size_t c = std::size_t(fChannels);
  const int n = std::min(frames, int(fOutput.size() / c - fOutputRead));
  for (int i = 0; i < n * fChannels; ++i)
    fromWorking(out + std::ptrdiff_t(i) * width, bits, isFloat, fOutput[fOutputRead * c + std::size_t(i)]);
  fOutputRead += std::size_t(n);
  return n;
}

int TDCTempo::Process(void* buffer, int size, int capacity, int bits, int channels, bool isFloat) {
  if (!Enabled) return size;
  if (!DspSupportedBits(bits) || channels <= 0 || Tempo <= 0) return size;
  // An empty fMid means Init has not run. A new channel count also discards the buffered sound,
  // whose interleaving no longer fits.
  if (channels != fChannels || fMid.empty()) Init(0, bits, channels);
  const int frameBytes = channels * (bits / 8);
  const int frames = size / frameBytes;
  // At Tempo 500 a block of 2048 frames can yield 4096, overwriting input not yet read.
  fIn.assign(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + std::ptrdiff_t(frames) * frameBytes);
  const std::uint8_t* in = fIn.data();
  auto* out = static_cast<std::uint8_t*>(buffer);
  const int room = std::max(capacity, 0) / frameBytes;
  int written = 0;
  for (int at = 0; at < frames; at += kBlockFrames) {
    const int f = std::min(kBlockFrames, frames - at);
    block(in + std::ptrdiff_t(at) * frameBytes, f, bits, isFloat);
    // F x 1000 / Tempo frames out, the dropped fraction carried.
    const std::int64_t exact = std::int64_t(f) * 1000 + fOutputCarry;
    // At Tempo 1500 three blocks of 2048 give 1365, 1365 and 1366 frames, with 500, 1000 and 0
    // carried.
    const int want = int(exact / Tempo);
    fOutputCarry = exact - std::int64_t(want) * Tempo;
    const int got = take(out + std::ptrdiff_t(written) * frameBytes, std::min(want, room - written), bits, isFloat);
    written += got;
    // Counts frames not yet made as well as those the buffer had no room for; later calls do not
    // ask for them again.
    fOwed += want - got;
  }
  return written * frameBytes;
}

int TDCPitchShift::Process(void* buffer, int size, int capacity, int bits, int channels, bool) {
  if (!Enabled || Pitch == 10000 || !DspSupportedBits(bits) || channels <= 0) return size;
  const double h = Pitch == 0 ? 1.0 : Pitch / 1000.0;
  if (h == 1.0) return size;
  const int width = bits / 8, frameBytes = width * channels;
  const int frames = size / frameBytes;
  if (frames <= 0) return size;
  fCopy.assign(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + std::ptrdiff_t(frames) * frameBytes);
  const int wanted = int(Round(frames / h));
  // With 100 frames at Pitch 300, 333 are wanted; room for 250 ends the sound at source frame 74.
  const int out = std::min(wanted, std::max(capacity, 0) / frameBytes);
  auto* dst = static_cast<std::uint8_t*>(buffer);
  // Pitch 2000 takes source frames 0, 2, 4 and Pitch 500 takes 0, 0, 1, 1.
  for (int j = 0; j < out; ++j) {
    // The source frame from the exact product, never past the last one.
    const int from = std::min(int(j * h), frames - 1);
    std::memcpy(dst + std::ptrdiff_t(j) * frameBytes, fCopy.data() + std::ptrdiff_t(from) * frameBytes, std::size_t(frameBytes));
  }
  return out * frameBytes;
}
