// The hardware road's parsing and buffer filling without a GPU: dxvadump (splitter, decoder
// filter, the codec library's parsers, the recording accelerator, the JSON) on 60 s of 1080p30
// H.264 (5 s with --quick), beside `ffmpeg -bsf:v trace_headers -f null -` reading the same
// headers. Target: no slower (wall and CPU).
//
//   zuv_bench_dxvadump [--quick] [--runs N]
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include "bench/ChildRun.h"

using namespace benchchild;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool quick = false;
  int runs = 3;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--quick")) quick = true;
    else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = std::max(1, args[++i].toInt());
  }
  QTemporaryDir tmp;
  if (!tmp.isValid()) return 1;
  const std::string file = tmp.filePath(QStringLiteral("bench.mp4")).toStdString();
  const std::string out = tmp.filePath(QStringLiteral("dump.json")).toStdString();
  std::printf("making %s s of 1080p H.264 with ffmpeg...\n", quick ? "5" : "60");
  std::fflush(stdout);
  if (!runProcess({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                   std::string("testsrc2=s=1920x1080:r=30:d=") + (quick ? "5" : "60"), "-c:v", "libx264", "-b:v",
                   "5M", "-preset", "veryfast", "-bf", "2", file},
                  false)
           .ok) {
    std::fprintf(stderr, "the ffmpeg tool could not make the file\n");
    return 1;
  }
  const std::string dump = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dxvadump")).toStdString();
  if (!QFileInfo(QString::fromStdString(dump)).isExecutable()) {
    std::fprintf(stderr, "dxvadump is not built beside the benchmark\n");
    return 1;
  }
  std::vector<TPeer> peers = {
      {"dxvadump F > json", {"/bin/sh", "-c", "\"$0\" \"$1\" > \"$2\"", dump, file, out}, {}, {}, {}},
      {"ffmpeg -bsf:v trace_headers -f null -",
       {"/bin/sh", "-c", "ffmpeg -nostdin -v error -i \"$0\" -c:v copy -bsf:v trace_headers -f null - 2>/dev/null",
        file},
       {}, {}, {}},
  };
  if (!RunPeers(peers, runs)) return 1;
  std::printf("wall / ffmpeg's: %.2f (target <= 1.0)\n", median(peers[0].wall) / median(peers[1].wall));
  std::printf("CPU / ffmpeg's: %.2f (target <= 1.0)\n", median(peers[0].cpu) / median(peers[1].cpu));
  return 0;
}
