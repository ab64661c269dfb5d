// Each DSP stage on 10 s of 48 kHz stereo 16-bit noise in 4096-byte pieces, as × real time on
// one core (the "realtime" counter). Floors: simple filters 500×, state-variable filters and
// the time equaliser 200×, the FFT equalizer 100×.
#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>
#include "audio/dsp/DspCompressor.h"
#include "audio/dsp/DspEqualizer.h"
#include "audio/dsp/DspFilters.h"
#include "audio/dsp/DspTempo.h"

namespace {

constexpr int kRate = 48000, kSeconds = 10, kPiece = 4096;

const std::vector<std::int16_t>& signal() {
  static const std::vector<std::int16_t> s = [] {
    std::vector<std::int16_t> v(std::size_t(kRate) * kSeconds * 2);
    std::mt19937 random(7);
    for (auto& x : v) x = std::int16_t(int(random() % 40000) - 20000);
    return v;
  }();
  return s;
}

// Runs process(piece, bytes) over the signal in pieces, with room for a piece twice as long.
template <class F>
void run(benchmark::State& state, F&& process) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(signal().data());
  const std::size_t total = signal().size() * 2;
  std::vector<std::uint8_t> piece(kPiece * 3);
  for (auto _ : state) {
    for (std::size_t at = 0; at + kPiece <= total; at += kPiece) {
      std::memcpy(piece.data(), bytes + at, kPiece);
      process(piece.data(), kPiece, int(piece.size()));
    }
    benchmark::DoNotOptimize(piece.data());
  }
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
  run(state, [&](std::uint8_t* p, int n, int room) { t.Process(p, n, room, 16, 2, false); });
}
void pitchShift(benchmark::State& state) {
  TDCPitchShift s;
  s.Enabled = true;
  s.Pitch = 1250;
  run(state, [&](std::uint8_t* p, int n, int room) { s.Process(p, n, room, 16, 2, false); });
}

}  // namespace

BENCHMARK(lowPass)->Unit(benchmark::kMillisecond);
BENCHMARK(trueBass)->Unit(benchmark::kMillisecond);
BENCHMARK(equalizer)->Unit(benchmark::kMillisecond);
BENCHMARK(compressor)->Unit(benchmark::kMillisecond);
BENCHMARK(tempo)->Unit(benchmark::kMillisecond);
BENCHMARK(pitchShift)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
