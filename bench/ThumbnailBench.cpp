// Seek-bar preview speed: 20 preview pictures spread over a 10-minute H.264 file (60 s with
// --quick), taken from the paused graph through the video decoder's own reading position, beside
// 20 runs of `ffmpeg -ss T -i F -frames:v 1 -f null -`. Target: no slower per picture.
//
//   zuv_bench_thumbnail [--quick]
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include "bench/DecodeGraph.h"
#include "codecs/video/FFVideoCodec.h"
#include "codecs/video/VideoDecoderRegistration.h"
#include "outside/pproc/PProcModules.h"
#include "platform/com/ComApi.h"

namespace {
// Shared by both sides: the positions, the success check and the per-picture averages are all
// based on it.
constexpr int kPictures = 20;
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool quick = app.arguments().contains(QStringLiteral("--quick"));
  const int seconds = quick ? 60 : 600;
  QTemporaryDir tmp;
  if (!tmp.isValid()) return 1;
  const QString config = tmp.filePath(QStringLiteral("config"));
  QDir().mkpath(config);
  // Points the configuration at an empty temporary folder before the modules are registered and
  // the graph is built.
  setenv("ZUV_CONFIG_HOME", config.toUtf8().constData(), 1);
  const QString file = tmp.filePath(QStringLiteral("long.mp4"));
  QProcess make;
  // At 25 frames a second, -g 50 puts key frames at most two seconds apart, which limits how many
  // frames must be decoded to reach a position.
  make.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=1280x720:rate=25:duration=%1").arg(seconds),
                                        "-c:v", "libx264", "-preset", "ultrafast", "-g", "50", "-pix_fmt", "yuv420p", file});
  if (!make.waitForFinished(600000) || make.exitCode() != 0) {
    std::fprintf(stderr, "zuv_bench_thumbnail: ffmpeg could not make the file\n");
    return 1;
  }
  // The middle of slice i of the file, in seconds. Over 600 s the positions run from 15 to 585 in
  // steps of 30, so neither the very start nor the end is asked for.
  auto at = [&](int i) { return (i + 0.5) * seconds / kPictures; };
  RegisterPProcModules();
  double ours = 0;
  int got = 0;
  const int rc = RunDecodeGraph(file, &RegisterVideoDecoder, CLSID_ZuvVideoCodec, {}, CLSID_SplitterMOV, nullptr,
                                [&](IBaseFilter* decoder) {
                                  auto codec = QueryAs<IZuvVideoCodec>(decoder);
                                  if (!codec) return 8;
                                  const auto t = Clock::now();
                                  // Positions go in as 100 ns units, so 15 s becomes 150,000,000.
                                  // Each non-null result counts as a picture.
                                  for (int i = 0; i < kPictures; ++i)
                                    got += codec->GetBaseFilter()->GetPosThumbnail(std::int64_t(at(i) * 1e7)) != nullptr;
                                  // The time is taken inside the callback, so building and closing
                                  // the graph stay out of it.
                                  ours = msSince(t);
                                  return 0;
                                });
  // The average divides by all 20 pictures, so a single missing one makes the result meaningless
  // and ends the run.
  if (rc != 0 || got != kPictures) {
    std::fprintf(stderr, "zuv_bench_thumbnail: %d of %d pictures (exit %d)\n", got, kPictures, rc);
    return 1;
  }
  const auto t = Clock::now();
  // Each picture costs a whole ffmpeg process here, start-up and opening the file included. With
  // -ss ahead of -i, ffmpeg seeks in the input instead of decoding from the beginning.
  for (int i = 0; i < kPictures; ++i) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-ss", QString::number(at(i)), "-i", file, "-frames:v", "1", "-f", "null", "-"});
    ffmpeg.waitForFinished(60000);
  }
  const double theirs = msSince(t);
  // Our time is divided by ffmpeg's, so a value under 1 means that ours is faster: 20 ms against
  // 80 ms prints 0.25x.
  std::printf("thumbnails, %d over %d s of 720p H.264: %.1f ms each, ffmpeg %.1f ms each, ratio %.2fx (target: at most 1x)\n",
              kPictures, seconds, ours / kPictures, theirs / kPictures, ours / theirs);
  return 0;
}
