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

namespace {

double monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void writeUtf16(const QString& path, const QStringList& lines) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write("\xFF\xFE", 2);
  const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The first picture's CLOCK_MONOTONIC time from the frame log, in seconds (0 when none).
double firstFrameAt(const QString& log) {
  QFile f(log);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  f.readLine();
  const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
  return parts.size() == 2 ? parts[1].toDouble() / 1e9 : 0;
}

}  // namespace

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
  // The program in a folder of its own: portable settings that close it at the end of the list.
  const QString program = dir.filePath(QStringLiteral("Rerudoza"));
  QFile::copy(QStringLiteral(BENCH_BIN_DIR "/Rerudoza"), program);
  QFile::link(QStringLiteral(BENCH_BIN_DIR "/libcodec.so"), dir.filePath(QStringLiteral("libcodec.so")));
  writeUtf16(dir.filePath(QStringLiteral("Autorun.inf")), {QStringLiteral("[Rerudoza]"), QStringLiteral("IdentfyKey=ZuvBench")});
  writeUtf16(dir.filePath(QStringLiteral("ZuvCfg.ini")),
             {QStringLiteral("[\\Software\\Rerudoza\\ZuvBench\\OptionArea]"), QStringLiteral("ConfigUseIni=int:1"),
              QStringLiteral("VideoCompOperation=int:3")});
  const QString frames = dir.filePath(QStringLiteral("frames"));
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("ZUV_AUDIO_SINK", "null", 1);
  setenv("ZUV_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8().constData(), 1);
  setenv("ZUV_VIDEO_FRAME_DIR", frames.toUtf8().constData(), 1);

  constexpr int kRuns = 3;
  std::vector<double> oursFirst, oursCpu, mpvFirst, mpvCpu;
  const bool haveMpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
  for (int i = 0; i < kRuns; ++i) {
    QDir(frames).removeRecursively();
    const double start = monotonic();
    const benchchild::TChildRun r = benchchild::runProcess({program.toStdString(), media.toStdString()}, true);
    const double first = firstFrameAt(frames + QStringLiteral("/1.log"));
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
