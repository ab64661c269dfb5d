// Wake-ups of the radio source while its queue waits: a loopback ICY server sends 60 s of
// 128 kbit/s MP3 as fast as it can, the source connects and its receiver fills the queue to
// its cap with no graph taking blocks (a paused player). The process's context switches are
// then counted over 2 s; the receiver should sleep until the queue moves (target: none).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <chrono>
#include <thread>
#include "sources/shoutcast/ShoutcastSource.h"
#include "tests/support/IcyStream.h"
#include "tests/support/LoopbackTcpServer.h"

namespace {
long contextSwitches() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_nvcsw + u.ru_nivcsw;
}

void BM_ShoutcastQueueWaits(benchmark::State& state) {
  const std::string body = IcyBody(IcyMp3(60), 16000, [](int) { return std::string("StreamTitle='Bench';"); });
  TLoopbackTcpServer server([&](int c) {
    TLoopbackTcpServer::ReceiveHttpHeader(c);
    TLoopbackTcpServer::Send(c, "ICY 200 OK\r\nicy-br:128\r\nicy-metaint:16000\r\n\r\n" + body);
  });
  double switches = 0, seconds = 0, queued = 0;
  for (auto _ : state) {
    HRESULT hr = S_OK;
    auto* source = new TBCShoutcastSource(&hr);
    ComPtr<IBaseFilter> keep(static_cast<IBaseFilter*>(source));
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(server.Port());
    if (source->Load(reinterpret_cast<LPCOLESTR>(address.utf16()), nullptr) != S_OK) {
      state.SkipWithError("the source did not connect");
      return;
    }
    TShoutcastThread& receiver = *source->FOutPin->FSHThread;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (receiver.BufferedDuration() < TShoutcastThread::MaxQueuedSpan - 10000000 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = contextSwitches();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long after = contextSwitches();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    switches += double(after - before - 1);  // the sleep's own switch
    queued = double(receiver.BufferedDuration()) / 1e7;
  }
  state.counters["wakeups/s"] = switches / seconds;
  state.counters["queued_s"] = queued;
}
BENCHMARK(BM_ShoutcastQueueWaits)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
