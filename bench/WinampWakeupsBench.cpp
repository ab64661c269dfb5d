// Wake-ups of the input plug-in host while its queue waits: the tests' sine plug-in plays a
// 60-s tone into a source that no graph reads (a paused player), fills the 400-block queue and
// then asks for room. The process's context switches are counted over 3 s; the plug-in should
// sleep in CanWrite until the queue moves (target: about one a second, the wait's bound).
// Needs the tests' plug-ins (build/tests/winamp-plugins, made with the tests).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include "platform/win32/messages/WindowMessages.h"
#include "sources/winamp/WinampInSource.h"

namespace {
long contextSwitches() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_nvcsw + u.ru_nivcsw;
}

void BM_WinampQueueWaits(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("long.bts"));
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly) || f.write("ms=60000") <= 0) return;
  f.close();
  WinampHostWindow = CreateMessageWindow(&DefWindowProc);
  LoadWinampInPlugins(QStringLiteral(ZUV_BINARY_DIR "/tests/winamp-plugins/tones"));
  double switches = 0, seconds = 0, blocks = 0;
  for (auto _ : state) {
    TWinampInSource* source = CreateWinampInSource(file);
    if (!source) {
      state.SkipWithError("no plug-in (build the tests first)");
      break;
    }
    ComPtr<IBaseFilter> keep(static_cast<IBaseFilter*>(source));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source->DataCount() < WinampQueueLimit && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = contextSwitches();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long after = contextSwitches();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    switches += double(after - before - 1);
    blocks = source->DataCount();
    source->CloseMedia();
  }
  FreeWinampInPlugins();
  DestroyWindow(WinampHostWindow);
  WinampHostWindow = nullptr;
  state.counters["wakeups/s"] = seconds > 0 ? switches / seconds : 0;
  state.counters["queued_blocks"] = blocks;
}
BENCHMARK(BM_WinampQueueWaits)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
