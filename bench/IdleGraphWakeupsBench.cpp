// Wake-ups of an idle graph (source, one in-place filter, null renderer), counted as the
// process's context switches over 1.5 s once the graph has settled:
//   state 0: paused with the graph's default clock (the renderer holds the first sample and the
//            source waits for a free buffer), state 1: the same with no clock,
//   state 2: running with the default clock after the stream has ended (EC_COMPLETE).
// An idle graph should sleep: a steady count above a few per second means someone polls.
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include "DShowBenchFilters.h"

namespace {

// Brings the graph to the idle state; false when it does not get there.
bool settle(dsbench::BenchGraph& g, int state) {
  if (state == 2) {
    LONG code = 0;
    return SUCCEEDED(g.control->Run()) && g.events->WaitForCompletion(10000, &code) == S_OK && code == EC_COMPLETE;
  }
  g.control->Pause();
  OAFilterState fs = State_Stopped;
  return g.control->GetState(10000, &fs) == S_OK && fs == State_Paused;
}

void BM_IdleGraph(benchmark::State& state) {
  const int mode = int(state.range(0));
  constexpr double kIdleSeconds = 1.5;
  double switches = 0, seconds = 0;
  for (auto _ : state) {
    dsbench::BenchGraph g;
    // Paused: more samples than the allocator holds, so the source blocks on a free buffer.
    if (!g.Build(mode == 2 ? 10 : 1000, 4, 1, mode == 1)) {
      state.SkipWithError("graph not built");
      return;
    }
    if (!settle(g, mode)) {
      state.SkipWithError("the graph did not reach the idle state");
      return;
    }
    // Let the streaming threads settle on whatever they wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = dsbench::ContextSwitches();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
    const long after = dsbench::ContextSwitches();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The sleep above costs this thread one switch of its own.
    switches += double(after - before - 1);
    g.control->Stop();
  }
  state.counters["wakeups/s"] = switches / seconds;
}
BENCHMARK(BM_IdleGraph)->ArgName("state")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
