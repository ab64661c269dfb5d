// The on-screen layers composed into a 1080p work picture per frame (two caption slots and an
// effect text), beside ffmpeg's overlay filter blending a same-size RGBA picture onto a 1080p
// YUV frame, measured as the CPU time of 500 frames with the overlay less 500 frames without it.
//
//   zuv_bench_osd_draw [--frames N]
#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "bench/ChildRun.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "video/transform/VideoTransform.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

double osdMsPerFrame(int frames) {
  // The object is reference counted: the AddRef here is paired with the Release at the end, which
  // lets it go. It must not be deleted directly.
  auto* t = new TVideoTransform(QStringLiteral("bench"), true, true, true);
  t->NonDelegatingAddRef();
  t->FInWidth = t->FOutWidth = t->FRealWidth = kWidth;
  t->FInHeight = t->FOutHeight = kHeight;
  t->FSignOutHeight = -kHeight;
  t->FOutputMediaType = moYV12;
  // The chroma planes are half size in both directions: 2,073,600 luma bytes and 518,400 for each
  // of U and V. The value 128 is neutral chroma, so the picture is a dark grey.
  std::vector<std::uint8_t> y(std::size_t(kWidth) * kHeight, 90), u(y.size() / 4, 128), v(y.size() / 4, 128);
  // Times are in units of 100 ns, so 400,000 is 40 ms, one frame at the 25 frames per second that
  // the ffmpeg inputs also use.
  t->TakeDecodedPicture(y.data(), u.data(), v.data(), kWidth, kWidth / 2, 0, 400000);
  CaptionVisible = true;
  t->DrawImageCaption(0, 0, QStringLiteral("안녕하세요 오늘은 날씨가 좋습니다\r그리고 내일도 만나요"), {}, nullptr);
  t->DrawImageCaption(0, 1, QStringLiteral("Hello, the weather is fine today"), {}, nullptr);
  t->EffectTextOutSub(40, 40, 3, 0xFFFFFF, QStringLiteral("5초앞으로 00:00:05 / 01:30:00"), false);
  for (auto& e : t->FEffectTextList) e.Alpha = 200;  // held, blended
  double ms = 0;
  {
    // Taken once around the loop, before the clock starts, so acquiring it is not part of the
    // frame times.
    TBCAutoLock l(&t->ReconnectLock());
    const auto t0 = std::chrono::steady_clock::now();
    // Frame 2 runs from 800,000 to 1,200,000. The index is widened before the multiplication,
    // since a 32-bit product would overflow from frame 5,369 on.
    for (int i = 0; i < frames; ++i) t->MenuDrawProcess(std::int64_t(i) * 400000, std::int64_t(i + 1) * 400000);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  t->NonDelegatingRelease();
  return ms / frames;
}

double ffmpegCpu(int frames, bool overlay) {
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  // Both graphs read both inputs; without the overlay the second one ends in nullsink. Subtracting
  // the two runs thus cancels start-up and picture generation and leaves mainly the blend.
  const std::string graph = overlay ? "[0][1]overlay=format=yuv420[out]" : "[0]null[out];[1]nullsink";
  const auto r = benchchild::runProcess(
      {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=0x305080:s=" + size + ":r=25,format=yuv420p", "-f",
       "lavfi", "-i", "color=c=white@0.5:s=" + size + ":r=25,format=rgba", "-filter_complex", graph, "-map", "[out]",
       "-frames:v", std::to_string(frames), "-f", "null", "-"},
      true);
  // A negative value marks a run that failed; main tests for it before it subtracts.
  return r.ok ? r.cpu : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 500;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir config;
  qputenv("ZUV_CONFIG_HOME", config.path().toLocal8Bit());
  CreateSettingsStore();
  InitializeOptionVariables();
  const double ours = osdMsPerFrame(frames);
  const double with = ffmpegCpu(frames, true), without = ffmpegCpu(frames, false);
  std::printf("%d frames at %dx%d, ms per frame:\n", frames, kWidth, kHeight);
  std::printf("  program, two caption slots and an effect text %8.3f\n", ours);
  if (with < 0 || without < 0) {
    std::printf("  ffmpeg overlay: ffmpeg did not run\n");
    return 0;
  }
  // CPU seconds become milliseconds per frame: 1.5 s against 0.5 s over 500 frames gives 2 ms.
  // Noise can make the difference zero or negative, and the floor keeps the ratio positive and
  // finite.
  const double theirs = std::max(1e-6, (with - without) * 1000.0 / frames);
  std::printf("  ffmpeg overlay of a full RGBA picture         %8.3f\n", theirs);
  std::printf("  ratio %.2fx (target: at most 1x)\n", ours / theirs);
  return 0;
}
