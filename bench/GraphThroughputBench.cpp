// Samples per second from a source through three in-place pass-through filters to the null
// renderer, with no clock, played through the graph manager: each iteration runs the whole
// stream (Run, wait for EC_COMPLETE, Stop). Argument: buffers in the shared allocator.
#include <benchmark/benchmark.h>
#include "DShowBenchFilters.h"

namespace {

constexpr int kSamples = 20000;

void BM_ThreePassThroughNoClock(benchmark::State& state) {
  dsbench::BenchGraph g;
  if (!g.Build(kSamples, LONG(state.range(0)), 3, true)) {
    state.SkipWithError("graph not built");
    return;
  }
  const long switchesBefore = dsbench::ContextSwitches();
  for (auto _ : state) {
    if (FAILED(g.control->Run())) {
      state.SkipWithError("Run failed");
      break;
    }
    LONG code = 0;
    if (g.events->WaitForCompletion(60000, &code) != S_OK || code != EC_COMPLETE) {
      state.SkipWithError("no EC_COMPLETE");
      break;
    }
    g.control->Stop();
  }
  // All streaming runs on the source's thread: anything near one per sample is a wait per sample.
  state.counters["switches/sample"] =
      double(dsbench::ContextSwitches() - switchesBefore) / (double(state.iterations()) * kSamples);
  state.SetItemsProcessed(state.iterations() * kSamples);
  state.counters["samples/s"] = benchmark::Counter(double(state.iterations()) * kSamples, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThreePassThroughNoClock)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
