// Alpha blending of a full-HD picture: the plain routine beside the four-lane one.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <vector>
#include "foundation/graphics/FastDIB.h"

namespace {
// Measures two row-blending routines on identical pseudo-random pictures, treating the whole
// picture as one long row.
constexpr std::size_t kPixels = 1920 * 1080;

struct Pictures {
  std::vector<std::uint32_t> dst, src;
  Pictures() : dst(kPixels), src(kPixels) {
    // The fixed seed gives both routines the same pixels.
    std::mt19937 gen(1);
    for (auto& p : dst) p = gen();
    for (auto& p : src) p = gen();
  }
};

template <void (*Blend)(std::uint32_t*, const std::uint32_t*, std::size_t)>
void BM_Blend(benchmark::State& state) {
  Pictures p;
  for (auto _ : state) {
    // Blending is in place, so each pass starts from the previous result.
    Blend(p.dst.data(), p.src.data(), kPixels);
    benchmark::DoNotOptimize(p.dst.data());
  }
  // Counts destination bytes only, 8,294,400 a pass.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels * 4));
}
}  // namespace

BENCHMARK(BM_Blend<AlphaBlendRowPlain>)->Name("AlphaBlend1080p/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blend<AlphaBlendRowLanes>)->Name("AlphaBlend1080p/lanes")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
