// Frames a second through the video transform's frame path at 1080p: a YV12 picture from the
// decoder's planes into the work picture and out as RGB32 or YV12, with nothing switched on.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <random>
#include <vector>
#include "foundation/settings/SettingsStore.h"
#include "codecs/link/VideoMediaTypes.h"
#include "video/transform/VideoTransform.h"

namespace {

void BM_TransformFrame1080p(benchmark::State& state) {
  static QTemporaryDir config;
  qputenv("ZUV_CONFIG_HOME", config.path().toLocal8Bit());
  CreateSettingsStore();
  auto* t = new TVideoTransform(QStringLiteral("bench"), true, true, true);
  t->NonDelegatingAddRef();
  const int w = 1920, h = 1080;
  std::vector<std::uint8_t> y(std::size_t(w) * h), u(y.size() / 4), v(y.size() / 4);
  std::mt19937 g(3);
  for (auto* p : {&y, &u, &v})
    for (auto& b : *p) b = std::uint8_t(g());
  // The connection's geometry as a YV12 input and the output type the argument names.
  t->FInWidth = t->FOutWidth = t->FRealWidth = w;
  t->FInHeight = t->FOutHeight = h;
  t->FSignOutHeight = -h;
  t->FOutputMediaType = TTransOutputMediaType(state.range(0));
  std::vector<std::uint8_t> out(std::size_t(w) * h * 4 + 64);
  for (auto _ : state) {
    t->TakeDecodedPicture(y.data(), u.data(), v.data(), w, w / 2, 0, 400000);
    t->OutputCSPProcess(out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  t->NonDelegatingRelease();
}
BENCHMARK(BM_TransformFrame1080p)->Arg(moRGB32)->Arg(moYV12)->Arg(moYUY2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
