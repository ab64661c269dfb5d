// "PProcDLL.dll"'s reverb: the public-domain Freeverb design (eight parallel damped combs and
// four series all-passes per side), stereo interleaved in place. Parameters in thousandths as
// the settings hold them; mode 1 freezes the tail.
#include <algorithm>
#include <array>
#include <vector>
#include "outside/pproc/PProcModules.h"

namespace {

// Delay lengths in samples, not scaled to the sample rate: 1116 is about 25 ms at 44.1 kHz and
// twice that at 22.05 kHz.
constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
// Added to each right-hand delay (1116 becomes 1139), so the two sides differ even for mono input.
constexpr int kStereoSpread = 23;
constexpr float kFixedGain = 0.015f, kScaleWet = 3, kScaleDry = 2, kScaleDamp = 0.4f, kScaleRoom = 0.28f,
                kOffsetRoom = 0.7f;

// A feedback delay line. The buffer must be given its length before process runs, as TRevModel's
// constructor does.
struct TComb {
  std::vector<float> buffer;
  size_t index = 0;
  float store = 0;
  float process(float input, float feedback, float damp) {
    const float output = buffer[index];
    // A one-pole low-pass in the feedback path: higher damp makes the treble of the tail fade
    // sooner, 0 passes the output unchanged.
    store = output * (1 - damp) + store * damp;
    buffer[index] = input + store * feedback;
    if (++index == buffer.size()) index = 0;
    return output;
  }
};

struct TAllpass {
  std::vector<float> buffer;
  size_t index = 0;
  float process(float input) {
    const float out = buffer[index];
    // Reads the oldest sample before overwriting it, so the buffer's length is the delay.
    buffer[index] = input + out * 0.5f;
    if (++index == buffer.size()) index = 0;
    return out - input;
  }
};

struct TRevModel {
  std::array<TComb, 8> combL, combR;
  std::array<TAllpass, 4> allL, allR;
  // The same as settings of 500 for room and damping: 0.5 * 0.28 + 0.7 = 0.84 and 0.5 * 0.4 = 0.2.
  float room = 0.5f * kScaleRoom + kOffsetRoom, damp = 0.5f * kScaleDamp, wet = 1.0f, dry = 0, width = 1;
  bool freeze = false;
  TRevModel() {
    for (int i = 0; i < 8; ++i) {
      combL[size_t(i)].buffer.assign(size_t(kCombTuning[i]), 0.0f);
      combR[size_t(i)].buffer.assign(size_t(kCombTuning[i] + kStereoSpread), 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
      allL[size_t(i)].buffer.assign(size_t(kAllpassTuning[i]), 0.0f);
      allR[size_t(i)].buffer.assign(size_t(kAllpassTuning[i] + kStereoSpread), 0.0f);
    }
  }
};

void* new_revmodel() { return new TRevModel; }
void close_revmodel(void* h) { delete static_cast<TRevModel*>(h); }

void set_revmodel(void* h, int roomSize, int damping, int wetLevel, int dryLevel, int width, int mode) {
  auto* m = static_cast<TRevModel*>(h);
  if (!m) return;
  // Settings outside 0..1000 are clamped. Room feedback thus stays within 0.7..0.98, below 1, so
  // the tail dies away.
  auto unit = [](int v) { return std::clamp(float(v) / 1000.0f, 0.0f, 1.0f); };
  m->room = unit(roomSize) * kScaleRoom + kOffsetRoom;
  m->damp = unit(damping) * kScaleDamp;
  m->wet = unit(wetLevel) * kScaleWet;
  m->dry = unit(dryLevel) * kScaleDry;
  m->width = unit(width);
  m->freeze = mode != 0;
}

// skip is the distance between samples of one side: for interleaved stereo, right is left + 1 and
// skip is 2. The delay lines carry over between calls, so consecutive blocks join without a break.
void process_revmodel(void* h, float* left, float* right, int numsamples, int skip) {
  auto* m = static_cast<TRevModel*>(h);
  if (!m || !left || !right || numsamples <= 0 || skip <= 0) return;
  // Freezing feeds the combs back in full, undamped and without new input, so the present tail
  // keeps circulating.
  const float feedback = m->freeze ? 1.0f : m->room, damp = m->freeze ? 0.0f : m->damp;
  const float gain = m->freeze ? 0.0f : kFixedGain;
  // Width 1 gives wet1 = wet and wet2 = 0, full separation; width 0 gives wet / 2 for both, a mono
  // tail.
  const float wet1 = m->wet * (m->width / 2 + 0.5f), wet2 = m->wet * ((1 - m->width) / 2);
  for (int n = 0; n < numsamples; ++n) {
    float& l = left[std::ptrdiff_t(n) * skip];
    float& r = right[std::ptrdiff_t(n) * skip];
    // Both sides are fed the same sum; stereo comes from their different delays.
    const float input = (l + r) * gain;
    float outL = 0, outR = 0;
    for (int i = 0; i < 8; ++i) {
      outL += m->combL[size_t(i)].process(input, feedback, damp);
      outR += m->combR[size_t(i)].process(input, feedback, damp);
    }
    for (int i = 0; i < 4; ++i) {
      // The combs add up in parallel, but each all-pass takes the previous one's output.
      outL = m->allL[size_t(i)].process(outL);
      outR = m->allR[size_t(i)].process(outR);
    }
    const float newL = outL * wet1 + outR * wet2 + l * m->dry;
    const float newR = outR * wet1 + outL * wet2 + r * m->dry;
    l = newL;
    r = newR;
  }
}

}  // namespace

void AddPProcReverbExports(VirtualModuleExports& exports) {
  exports["new_revmodel"] = ExportAddress(&new_revmodel);
  exports["close_revmodel"] = ExportAddress(&close_revmodel);
  exports["set_revmodel"] = ExportAddress(&set_revmodel);
  exports["process_revmodel"] = ExportAddress(&process_revmodel);
}
