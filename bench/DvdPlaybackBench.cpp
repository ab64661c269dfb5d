// The whole player on a DVD made here (ffmpeg -target pal-dvd, dvdauthor), through the program's
// navigator, beside mpv on the same folder:
// - open to first frame: `Rerudoza /DVD DIR` offscreen, to its first picture in the frame log,
//   beside the wall time of `mpv --no-config --vo=null --ao=null --frames=1 dvd:// --dvd-device=DIR`;
// - CPU over 10 s of playing (the null sound sink, offscreen), beside
//   `mpv --no-config --vo=null --ao=null --length=10 dvd:// --dvd-device=DIR`.
// Target: at most mpv's. Run by hand; needs ffmpeg, dvdauthor, and mpv for the comparison.
//
//   zuv_bench_dvd [--runs N]
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include "bench/ChildRun.h"
#include "bench/PortablePlayer.h"

using benchchild::median;

namespace {

void report(const char* what, const std::vector<double>& ours, const std::vector<double>& theirs) {
  if (ours.empty()) {
    std::printf("%-28s %10s\n", what, "none");
    return;
  }
  if (theirs.empty()) std::printf("%-28s %10.3f\n", what, median(ours));
  else
    std::printf("%-28s %10.3f %10.3f %8.2f   (target: at most 1)\n", what, median(ours), median(theirs), median(ours) / median(theirs));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: zuv_bench_dvd [--runs N]\n");
      return 2;
    }
  }
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const std::string mpg = dir.filePath(QStringLiteral("title.mpg")).toStdString();
  const std::string disc = dir.filePath(QStringLiteral("disc")).toStdString();
  setenv("VIDEO_FORMAT", "PAL", 1);
  if (!benchchild::runProcess({"ffmpeg", "-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=15", "-f",
                               "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=15", "-ac", "2", "-target", "pal-dvd", mpg},
                              true)
           .ok ||
      !benchchild::runProcess({"dvdauthor", "-o", disc, "-t", mpg}, true).ok || !benchchild::runProcess({"dvdauthor", "-o", disc, "-T"}, true).ok) {
    std::fprintf(stderr, "ffmpeg or dvdauthor could not make the disc\n");
    return 1;
  }
  const benchplayer::TPortablePlayer player = benchplayer::MakePortablePlayer(dir, QStringLiteral("ZuvBench"), {});
  const bool haveMpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
  if (!haveMpv) std::printf("mpv is not installed: no comparison\n");
  const std::vector<std::string> ours = {player.program.toStdString(), "/DVD", disc};
  const std::vector<std::string> mpv = {"mpv", "--no-config", "--vo=null", "--ao=null", "dvd://", "--dvd-device=" + disc};

  std::vector<double> firstOurs, firstTheirs, cpuOurs, cpuTheirs;
  for (int i = 0; i < runs; ++i) {
    if (const double t = benchplayer::StartToFirstFrame(ours, player.frames); t > 0) firstOurs.push_back(t);
    if (const double c = benchplayer::CpuOver(ours, 10); c >= 0) cpuOurs.push_back(c);
    if (!haveMpv) continue;
    std::vector<std::string> one = mpv, ten = mpv;
    one.push_back("--frames=1");
    ten.push_back("--length=10");
    if (const benchchild::TChildRun r = benchchild::runProcess(one, true); r.ok) firstTheirs.push_back(r.wall);
    if (const benchchild::TChildRun r = benchchild::runProcess(ten, true); r.ok) cpuTheirs.push_back(r.cpu);
  }
  std::printf("\nDVD, median of %d runs   %10s %10s %8s\n", runs, "Rerudoza", "mpv", "ratio");
  report("open to first frame (s)", firstOurs, firstTheirs);
  report("CPU over 10 s (s)", cpuOurs, cpuTheirs);
  return firstOurs.empty() || cpuOurs.empty() ? 1 : 0;
}
