// The whole player on a 1080p H.264/AAC file made by the ffmpeg tool here: the time from the
// program's start to its first picture, and the CPU time of 10 s of real-time playback (offscreen,
// the null sound sink), beside `mpv --no-config --vo=null --ao=null` on the same file (its first
// picture timed by a one-frame run). Run by hand; needs ffmpeg, and mpv for the comparison.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include "bench/ChildRun.h"
#include "bench/PortablePlayer.h"


int main() {
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const QString media = dir.filePath(QStringLiteral("hd.mp4"));
  const benchchild::TChildRun made = benchchild::runProcess(
      {"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=10", "-f", "lavfi",
       "-i", "sine=frequency=440:sample_rate=48000:duration=10", "-ac", "2", "-c:v", "libx264", "-preset", "veryfast",
       "-pix_fmt", "yuv420p", "-c:a", "aac", media.toStdString()},
      true);
  if (!made.ok) {
    std::fprintf(stderr, "ffmpeg could not make the file\n");
    return 1;
  }
  // Portable settings that close the player at the end of the list.
  const benchplayer::TPortablePlayer player =
      benchplayer::MakePortablePlayer(dir, QStringLiteral("ZuvBench"), {QStringLiteral("VideoCompOperation=int:3")});
  const QString& program = player.program;
  const QString& frames = player.frames;

  constexpr int kRuns = 3;
  std::vector<double> oursFirst, oursCpu, mpvFirst, mpvCpu;
  const bool haveMpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
  for (int i = 0; i < kRuns; ++i) {
    QDir(frames).removeRecursively();
    const double start = benchplayer::monotonic();
    const benchchild::TChildRun r = benchchild::runProcess({program.toStdString(), media.toStdString()}, true);
    const double first = benchplayer::firstFrameOf(frames, 1);
    if (!r.ok || first <= 0) {
      std::fprintf(stderr, "the player failed\n");
      return 1;
    }
    oursFirst.push_back(first - start);
    oursCpu.push_back(r.cpu);
    if (!haveMpv) continue;
    const benchchild::TChildRun one =
        benchchild::runProcess({"mpv", "--no-config", "--vo=null", "--ao=null", "--frames=1", media.toStdString()}, true);
    const benchchild::TChildRun all =
        benchchild::runProcess({"mpv", "--no-config", "--vo=null", "--ao=null", media.toStdString()}, true);
    if (one.ok && all.ok) {
      mpvFirst.push_back(one.wall);
      mpvCpu.push_back(all.cpu);
    }
  }
  using benchchild::median;
  std::printf("\n1080p H.264/AAC, 10 s, median of %d runs\n%-36s %14s %12s\n", kRuns, "", "first frame s", "CPU s");
  std::printf("%-36s %14.3f %12.3f\n", "Rerudoza (offscreen, null sink)", median(oursFirst), median(oursCpu));
  if (mpvFirst.empty()) {
    std::printf("mpv is not installed: no comparison\n");
    return 0;
  }
  std::printf("%-36s %14.3f %12.3f\n", "mpv --vo=null --ao=null", median(mpvFirst), median(mpvCpu));
  std::printf("%-36s %14.2f %12.2f   (target: at most 1)\n", "ratio", median(oursFirst) / median(mpvFirst),
              median(oursCpu) / median(mpvCpu));
  return 0;
}
