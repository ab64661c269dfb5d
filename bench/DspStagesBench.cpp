// Each DSP stage on 10 s of 48 kHz stereo 16-bit noise in 4096-byte pieces, as × real time on
// one core (the "realtime" counter). Floors: simple filters 500×, state-variable filters and
// the time equaliser 200×, the HRTF headphones and the FFT equalizer 100×, the vocoder 20×.
#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>
#include "audio/dsp/DspCompressor.h"
#include "audio/dsp/DspEqualizer.h"
#include "audio/dsp/DspFilters.h"
#include "audio/dsp/DspPitchScale.h"
#include "audio/dsp/DspTempo.h"
#include "audio/effects/AudioCrystality.h"
#include "audio/effects/AutoGainControl.h"
#include "audio/effects/HeadphoneHrtf.h"
#include "audio/effects/PitchTempoCtrl.h"
#include "audio/effects/SurroundStages.h"

namespace {

// Each benchmark below sets up one stage object and hands it to run, which feeds it the same noise
// in 4096-byte pieces and turns the elapsed time into a multiple of real time. Stages that change
// samples in place use run directly, while those that write a separate block go through runLayout,
// which wraps run. The stage object lives outside the timed loop, so its setup is not measured and
// its internal state carries over from piece to piece and from one iteration to the next.
constexpr int kRate = 48000, kSeconds = 10, kPiece = 4096;

const std::vector<std::int16_t>& signal() {
  // Built once, on the first call, and then shared by every benchmark; run makes that call before
  // its timed loop, so the generation is not measured.
  static const std::vector<std::int16_t> s = [] {
    std::vector<std::int16_t> v(std::size_t(kRate) * kSeconds * 2);
    // The fixed seed gives each run of the program the same noise, which keeps results comparable.
    std::mt19937 random(7);
    // Samples fall between -20000 and 19999, which leaves headroom below the 16-bit limits.
    for (auto& x : v) x = std::int16_t(int(random() % 40000) - 20000);
    return v;
  }();
  return s;
}

// Runs process(piece, bytes) over the signal in pieces, with room for a piece twice as long.
template <class F>
void run(benchmark::State& state, F&& process) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(signal().data());
  // Two bytes per sample: 960000 samples make 1920000 bytes.
  const std::size_t total = signal().size() * 2;
  std::vector<std::uint8_t> piece(kPiece * 3);
  for (auto _ : state) {
    // Only whole pieces are processed: 468 of them fit in 1920000 bytes, and the last 3072 bytes
    // are left out.
    for (std::size_t at = 0; at + kPiece <= total; at += kPiece) {
      // A stage overwrites its input, so every piece is copied afresh and the shared signal stays
      // unchanged. The copy is part of the measured time.
      std::memcpy(piece.data(), bytes + at, kPiece);
      // The third argument is the size of the whole buffer, 12288 bytes, counted from the start of
      // the piece; it is not the spare space behind it.
      process(piece.data(), kPiece, int(piece.size()));
    }
    benchmark::DoNotOptimize(piece.data());
  }
  // kIsRate divides the seconds of audio by the measured time, so an iteration that takes 20 ms
  // for the 10 s shows as 500.
  state.counters["realtime"] = benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void lowPass(benchmark::State& state) {
  TDCLowpass f;
  f.Enabled = true;
  f.SetCutoff(0, 1000);
  run(state, [&](std::uint8_t* p, int n, int) { f.Process(p, n, kRate, 16, 2, false); });
}
void trueBass(benchmark::State& state) {
  TDCTrueBass f;
  f.Enabled = true;
  f.SetVolume(0, 200);
  run(state, [&](std::uint8_t* p, int n, int) { f.Process(p, n, kRate, 16, 2, false); });
}
void equalizer(benchmark::State& state) {
  TDCEqualizer eq;
  eq.SetEnabled(true);
  // Gives neighbouring bins different values, from -50 to 49 and repeating every 100 bins, so the
  // curve is not flat.
  for (int bin = 0; bin < 512; ++bin) eq.SetBand(0, bin, std::int8_t(bin % 100 - 50));
  run(state, [&](std::uint8_t* p, int n, int) { eq.Process(p, n, 16, 2, false); });
}
void compressor(benchmark::State& state) {
  TDCCompressor c;
  c.Enabled = true;
  run(state, [&](std::uint8_t* p, int n, int) { c.Process(p, n, kRate, 16, 2, false); });
}
void tempo(benchmark::State& state) {
  TDCTempo t;
  t.Enabled = true;
  t.Tempo = 1250;
  t.Init(kRate, 16, 2);
  // Unlike the filters above, this call also takes the buffer size as the limit for its output.
  // Whatever it leaves there is discarded when run copies in the next piece.
  run(state, [&](std::uint8_t* p, int n, int room) { t.Process(p, n, room, 16, 2, false); });
}
void pitchShift(benchmark::State& state) {
  TDCPitchShift s;
  s.Enabled = true;
  s.Pitch = 1250;
  run(state, [&](std::uint8_t* p, int n, int room) { s.Process(p, n, room, 16, 2, false); });
}

void pitchScale(benchmark::State& state) {
  TDCPitchScale s;
  s.Enabled = true;
  for (int c = 0; c < 2; ++c) s.SetPitch(c, 1250);
  run(state, [&](std::uint8_t* p, int n, int) { s.Process(p, n, kRate, 16, 2, false); });
}
void stretch(benchmark::State& state) {
  TPitchSpeedCtrl c;
  run(state, [&](std::uint8_t* p, int n, int room) {
    auto* s = reinterpret_cast<std::int16_t*>(p);
    // Sizes here are in 16-bit samples over both channels, not bytes or frames: 2048 samples go in
    // and there is room for 6144. Input and output are the same buffer.
    c.snd_stretch_scale(s, s, room / 2, 1.0, 1.25, kRate, 2, n / 2);
  });
}
void autoGain(benchmark::State& state) {
  TAutoGainControl a;
  a.Init(false, false);
  // A stereo 16-bit frame is 4 bytes, so a piece holds 1024 frames.
  run(state, [&](std::uint8_t* p, int n, int) { a.Process(reinterpret_cast<std::int16_t*>(p), n / 4, 16, 2); });
}
void crystality(benchmark::State& state) {
  TAudioCrystality c;
  run(state, [&](std::uint8_t* p, int n, int) { c.process(2, reinterpret_cast<std::int16_t*>(p), n / 4, 30, 30, 30, 30, 30, 30); });
}
// The layout stages write a separate output block.
template <class F>
void runLayout(benchmark::State& state, int outChannels, F&& process) {
  // Holds one piece's 1024 frames at outChannels samples each, for example 5120 samples for five
  // channels. outChannels must be no less than the number of channels the stage writes, or it
  // would write past the end.
  std::vector<std::int16_t> out(std::size_t(kPiece / 4) * std::size_t(outChannels));
  run(state, [&](std::uint8_t* p, int n, int) { process(reinterpret_cast<const std::int16_t*>(p), out.data(), n / 4); });
  benchmark::DoNotOptimize(out.data());
}
void passiveSurround(benchmark::State& state) {
  TDolbyDecoder d;
  runLayout(state, 5, [&](const std::int16_t* in, std::int16_t* out, int frames) { d.process(kRate, 16, 2, in, out, frames, 20); });
}
void activeSurround(benchmark::State& state) {
  TDolbyDecoder2 d;
  runLayout(state, 6, [&](const std::int16_t* in, std::int16_t* out, int frames) { d.process(kRate, 2, in, out, frames, 20); });
}
void headphone(benchmark::State& state) {
  TAudioHeadPhone h;
  runLayout(state, 2, [&](const std::int16_t* in, std::int16_t* out, int frames) { h.process(kRate, 2, in, out, frames, 1, {1, 2}); });
}
void headphoneHrtf(benchmark::State& state) {
  TAudioHeadPhone2 h;
  runLayout(state, 2, [&](const std::int16_t* in, std::int16_t* out, int frames) { h.process(kRate, 2, in, out, frames, {1, 2}); });
}
void lfeCrossover(benchmark::State& state) {
  // Stereo in, the crossover fills a third channel: run on three-channel frames of the signal.
  TAudioLFEcrossover x;
  // A three-channel frame is 6 bytes, so a piece gives 682 whole frames and its last 4 bytes are
  // not passed on.
  run(state, [&](std::uint8_t* p, int n, int) { x.process(kRate, 3, reinterpret_cast<std::int16_t*>(p), n / 6, 120, 0, 1, {1, 2, 8}); });
}

}  // namespace

// The function name becomes the benchmark's name, so --benchmark_filter=headphone selects both
// headphone stages. The unit changes only how times are shown, not the realtime counter.
BENCHMARK(lowPass)->Unit(benchmark::kMillisecond);
BENCHMARK(trueBass)->Unit(benchmark::kMillisecond);
BENCHMARK(equalizer)->Unit(benchmark::kMillisecond);
BENCHMARK(compressor)->Unit(benchmark::kMillisecond);
BENCHMARK(tempo)->Unit(benchmark::kMillisecond);
BENCHMARK(pitchShift)->Unit(benchmark::kMillisecond);
BENCHMARK(pitchScale)->Unit(benchmark::kMillisecond);
BENCHMARK(stretch)->Unit(benchmark::kMillisecond);
BENCHMARK(autoGain)->Unit(benchmark::kMillisecond);
BENCHMARK(crystality)->Unit(benchmark::kMillisecond);
BENCHMARK(passiveSurround)->Unit(benchmark::kMillisecond);
BENCHMARK(activeSurround)->Unit(benchmark::kMillisecond);
BENCHMARK(headphone)->Unit(benchmark::kMillisecond);
BENCHMARK(headphoneHrtf)->Unit(benchmark::kMillisecond);
BENCHMARK(lfeCrossover)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
