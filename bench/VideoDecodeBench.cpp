// Video decoding speed: a 60 s 1080p30 H.264 5 Mb/s video-only MP4 (5 s with --quick), made by
// the ffmpeg tool at bench time, through the program's file source, MP4 splitter and video
// decoder (YV12 out) into a Null Renderer with no clock; beside it `ffmpeg -i F -f null -` and,
// when installed, `mpv --no-config --vo=null --ao=null --untimed F` as timing peers. Each run is
// a child process: wall time, CPU time (user + system) and peak resident size from wait4.
//
//   zuv_bench_video_decode [--quick] [--runs N]
//   zuv_bench_video_decode --child FILE       (the program's own run, started by the above)
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "bench/ChildRun.h"
#include "bench/DecodeGraph.h"
#include "codecs/video/FFVideoCodec.h"
#include "codecs/video/VideoDecoderRegistration.h"
#include "outside/pproc/PProcModules.h"

using namespace benchchild;

namespace {

int usage() {
  std::fprintf(stderr, "usage: zuv_bench_video_decode [--quick] [--runs N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--child")) {
    RegisterPProcModules();
    return RunDecodeGraph(args[2], &RegisterVideoDecoder, CLSID_ZuvVideoCodec, {{QStringLiteral("Output_YV12"), 1}});
  }
  bool quick = false;
  int runs = 3;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--quick")) quick = true;
    else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = std::max(1, args[++i].toInt());
    else if (!args[i].startsWith(QLatin1String("--benchmark_"))) return usage();
  }
  QTemporaryDir tmp;
  if (!tmp.isValid()) return 1;
  const QString config = tmp.filePath(QStringLiteral("config"));
  QDir().mkpath(config);
  setenv("ZUV_CONFIG_HOME", config.toUtf8().constData(), 1);
  const std::string file = tmp.filePath(QStringLiteral("bench-1080p-h264.mp4")).toStdString();
  const std::string d = quick ? "5" : "60";
  std::printf("making a %s s 1080p30 H.264 5 Mb/s video-only file with ffmpeg...\n", d.c_str());
  std::fflush(stdout);
  if (!runProcess({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=" + d,
                   "-c:v", "libx264", "-b:v", "5M", "-preset", "veryfast", "-an", file},
                  false)
           .ok) {
    std::fprintf(stderr, "the ffmpeg tool could not make the file\n");
    return 1;
  }
  std::vector<TPeer> peers = {
      {"program: source+splitter+decoder", {QCoreApplication::applicationFilePath().toStdString(), "--child", file}, {}, {}, {}},
      {"ffmpeg -i F -f null -", {"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "null", "-"}, {}, {}, {}},
  };
  if (!QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty())
    peers.push_back({"mpv --vo=null --ao=null --untimed",
                     {"mpv", "--no-config", "--vo=null", "--ao=null", "--untimed", "--really-quiet", file}, {}, {}, {}});
  else
    std::printf("mpv is not installed: no mpv column\n");
  if (!RunPeers(peers, runs)) return 1;
  const TPeer& ours = peers[0];
  const TPeer& ffmpeg = peers[1];
  std::printf("\nCPU / ffmpeg's: %.2f (target <= 1.05)\n", median(ours.cpu) / median(ffmpeg.cpu));
  if (peers.size() > 2) {
    const TPeer& mpv = peers[2];
    std::printf("wall / mpv's: %.2f (target <= 1.0)\n", median(ours.wall) / median(mpv.wall));
    std::printf("peak RSS / mpv's: %.2f (target <= 1.0)\n", median(ours.peak) / median(mpv.peak));
  }
  return 0;
}
