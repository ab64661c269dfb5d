// Colour conversion of the picture unit: YV12 to RGB32 (code 13, the member this processor's
// table picks) at 1080p beside libswscale's yuv420p to bgra of the same frame, then every code both
// ways at 720x576 and 1080p, and whole transform frames a second between a source and a sink.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>
#include "video/picture/ColorConvert.h"
#include "video/picture/PictureUnit.h"
extern "C" {
#include <libswscale/swscale.h>
}

namespace {

struct TFrame {
  int w, h;
  std::vector<std::uint8_t> y, u, v, outStore;
  std::uint8_t* out;
  TYV12Image image;
  TFrame(int width, int height) : w(width), h(height), y(std::size_t(w) * h + 64), u(y.size() / 4 + 64), v(u.size()),
                                   outStore(std::size_t(w) * h * 4 + 128) {
    // Renderers hand out aligned buffers.
    out = outStore.data() + (64 - reinterpret_cast<std::uintptr_t>(outStore.data()) % 64) % 64;
    std::mt19937 g(1);
    for (auto* p : {&y, &u, &v})
      for (auto& b : *p) b = std::uint8_t(g());
    image.y_plain = y.data(), image.u_plain = u.data(), image.v_plain = v.data();
    image.Width = w, image.Height = h;
  }
};

void BM_ConvertFromYV12_RGB32_1080p(benchmark::State& state) {
  TFrame f(1920, 1080);
  for (auto _ : state) {
    ConvertFromYV12(&f.image, false, f.w, f.h, f.w, f.out, f.w, csBGRA32, 1);
    benchmark::DoNotOptimize(f.out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertFromYV12_RGB32_1080p)->Unit(benchmark::kMillisecond);

void BM_Swscale_YUV420P_BGRA_1080p(benchmark::State& state) {
  TFrame f(1920, 1080);
  SwsContext* c = sws_getContext(f.w, f.h, AV_PIX_FMT_YUV420P, f.w, f.h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                 nullptr);
  const std::uint8_t* in[4] = {f.y.data(), f.u.data(), f.v.data(), nullptr};
  const int inStride[4] = {f.w, f.w / 2, f.w / 2, 0};
  std::uint8_t* out[4] = {f.out, nullptr, nullptr, nullptr};
  const int outStride[4] = {f.w * 4, 0, 0, 0};
  for (auto _ : state) {
    sws_scale(c, in, inStride, 0, f.h, out, outStride);
    benchmark::DoNotOptimize(f.out);
  }
  sws_freeContext(c);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Swscale_YUV420P_BGRA_1080p)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so the machine's load falls on both alike: the ratio of ours to
// libswscale's (target at or below 1).
void BM_RGB32_1080p_RatioToSwscale(benchmark::State& state) {
  TFrame f(1920, 1080);
  SwsContext* c = sws_getContext(f.w, f.h, AV_PIX_FMT_YUV420P, f.w, f.h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                 nullptr);
  const std::uint8_t* in[4] = {f.y.data(), f.u.data(), f.v.data(), nullptr};
  const int inStride[4] = {f.w, f.w / 2, f.w / 2, 0};
  std::uint8_t* out[4] = {f.out, nullptr, nullptr, nullptr};
  const int outStride[4] = {f.w * 4, 0, 0, 0};
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    ConvertFromYV12(&f.image, false, f.w, f.h, f.w, f.out, f.w, csBGRA32, 1);
    auto t1 = std::chrono::steady_clock::now();
    sws_scale(c, in, inStride, 0, f.h, out, outStride);
    auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
    theirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  sws_freeContext(c);
  const double n = double(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["swscale_ms"] = theirs / n;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_RGB32_1080p_RatioToSwscale)->Unit(benchmark::kMillisecond);

// Every code out of and into YV12; args: code, width, height.
void BM_ConvertFromYV12(benchmark::State& state) {
  TFrame f(int(state.range(1)), int(state.range(2)));
  const std::uint32_t code = std::uint32_t(state.range(0));
  for (auto _ : state) ConvertFromYV12(&f.image, false, f.w, f.h, f.w, f.out, f.w, code, 1);
  state.SetBytesProcessed(state.iterations() * std::int64_t(f.w) * f.h * 3 / 2);
}

void BM_ConvertToYV12(benchmark::State& state) {
  TFrame f(int(state.range(1)), int(state.range(2)));
  const std::uint32_t code = std::uint32_t(state.range(0));
  for (auto _ : state) ConvertToYV12(&f.image, f.w, f.h, f.w, f.out, f.w, code);
  state.SetBytesProcessed(state.iterations() * std::int64_t(f.w) * f.h * 3 / 2);
}

void sizes(benchmark::internal::Benchmark* b, std::initializer_list<int> codes) {
  for (int code : codes)
    for (auto [w, h] : {std::pair{720, 576}, std::pair{1920, 1080}}) b->Args({code, w, h});
}
BENCHMARK(BM_ConvertFromYV12)->Apply([](auto* b) { sizes(b, {1, 2, 3, 4, 8, 9, 10, 11, 13, 14, 15, 20}); });
BENCHMARK(BM_ConvertToYV12)->Apply([](auto* b) { sizes(b, {1, 2, 3, 4, 8, 9, 10, 14, 15, 17, 18, 20}); });

}  // namespace

BENCHMARK_MAIN();
