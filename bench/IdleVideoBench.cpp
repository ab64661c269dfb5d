// The built-in visualisation effect drawn by the idle-video path at 640 × 480 (analysers, bars,
// the stretch into the frame) over a minute of sound in 1024-frame blocks, beside ffmpeg's
// showfreqs drawing the same sound at the same size (frames per second; target: at least as fast).
//   build/bin/zuv_bench_idle_video [seconds]
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include "ChildRun.h"
#include "audio/visual/VisualizerManager.h"
#include "foundation/graphics/FastDIB.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  QTemporaryDir dir;
  qputenv("ZUV_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  const std::string raw = dir.filePath("noise.raw").toStdString();
  const std::string source = "anoisesrc=c=pink:a=0.3:r=44100:d=" + std::to_string(seconds);
  if (!benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2", "-f", "s16le", raw}, true).ok)
    return 1;
  QFile f(QString::fromStdString(raw));
  if (!f.open(QIODevice::ReadOnly)) return 1;
  const QByteArray pcm = f.readAll();
  TVisualizerManager manager;
  TFastDIB frame;
  frame.SetSize(640, 480);
  long long frames = 0;
  const std::clock_t c0 = std::clock();
  constexpr int kBlock = 1024 * 4;
  for (qsizetype at = 0; at + kBlock <= pcm.size(); at += kBlock, ++frames)
    manager.Render(frames, frame, reinterpret_cast<const std::uint8_t*>(pcm.constData() + at), kBlock, 16, 2, 44100, false, QString());
  const double ours = double(std::clock() - c0) / CLOCKS_PER_SEC;
  const auto ffmpeg = benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", raw, "-lavfi",
                                              "showfreqs=s=640x480:win_size=2048:overlap=0.5", "-f", "null", "-"},
                                             true);
  if (!ffmpeg.ok) return 1;
  const double theirFrames = double(pcm.size() / 4) / 1024;  // win_size 2048 at half overlap: one frame a 1024 frames
  std::printf("%d s: %lld frames of the built-in effect at 640x480: cpu %.2f s (%.0f fps); ffmpeg showfreqs cpu %.2f s (%.0f fps); "
              "ratio %.2f (target <= 1)\n",
              seconds, frames, ours, frames / std::max(ours, 1e-9), ffmpeg.cpu, theirFrames / std::max(ffmpeg.cpu, 1e-9),
              (ours / frames) / (ffmpeg.cpu / theirFrames));
  return 0;
}
