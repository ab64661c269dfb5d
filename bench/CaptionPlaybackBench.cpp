// Captions full screen: 10 s of 1080p30 H.264 with /FULLSCREEN on the memory (software) device,
// without captions, with an SRT and with a styled ASS (\fad \b \c \bord \shad \blur \frz \pos)
// beside the film, ten cues a second, against `mpv --no-config --vo=x11 --ao=null --fs` on the same
// files (mpv finds the caption beside the film as the player does). Both are pinned to the same
// four cores (taskset) on a 1920x1080 Xvfb of the bench's own and run in turn, N times; the medians
// of the CPU time (user + system), their ratio, and what a cue costs beyond the film alone.
// Target: with captions on, at most 1.2x mpv's CPU.
//
//   zuv_bench_caption_playback [--runs N] [--cores LIST]
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "bench/ChildRun.h"
#include "bench/PortablePlayer.h"

namespace {

using benchchild::median;

constexpr int kSeconds = 10, kCuesPerSecond = 10, kCues = kSeconds * kCuesPerSecond;

QString srtTime(int ms) {
  return QStringLiteral("%1:%2:%3,%4")
      .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString assTime(int ms) {
  return QStringLiteral("%1:%2:%3.%4")
      .arg(ms / 3600000)
      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'));
}

// Two lines a cue, each cue its own words, one after another with no gap.
QByteArray srtCues() {
  QString s;
  for (int i = 0; i < kCues; ++i) {
    const int at = i * 1000 / kCuesPerSecond;
    s += QStringLiteral("%1\r\n%2 --> %3\r\nCue %4 of the caption bench\r\nits second line, %5\r\n\r\n")
             .arg(i + 1)
             .arg(srtTime(at), srtTime(at + 1000 / kCuesPerSecond))
             .arg(i)
             .arg(i * 7);
  }
  return s.toUtf8();
}

QByteArray assCues() {
  QString s = QStringLiteral(
      "[Script Info]\nScriptType: v4.00+\nPlayResX: 1920\nPlayResY: 1080\n\n[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
      "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
      "MarginR, MarginV, Encoding\n"
      "Style: Default,DejaVu Sans,56,&H00FFFFFF,&H00FFFFFF,&H00000000,&H64000000,0,0,0,0,100,100,0,0,1,2,2,2,20,20,"
      "20,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n");
  for (int i = 0; i < kCues; ++i) {
    const int at = i * 1000 / kCuesPerSecond;
    s += QStringLiteral("Dialogue: 0,%1,%2,Default,,0,0,0,,{\\fad(30,30)\\b1\\c&H00FFFF&\\bord3\\shad2\\blur2\\frz5"
                        "\\pos(960,900)}Cue %3 of the caption bench\\Nits second line, %4\n")
             .arg(assTime(at), assTime(at + 1000 / kCuesPerSecond))
             .arg(i)
             .arg(i * 7);
  }
  return s.toUtf8();
}

// An Xvfb of the bench's own at 1920x1080 (the picture full screen at its own size), the display it
// chose set as DISPLAY: its pid, or -1.
pid_t startDisplay() {
  int fds[2];
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || pipe(fds) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::freopen("/dev/null", "w", stderr);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  close(fds[1]);
  char number[16] = {};
  const ssize_t n = pid > 0 ? read(fds[0], number, sizeof number - 1) : -1;
  close(fds[0]);
  if (n <= 0) {
    if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
    return -1;
  }
  setenv("DISPLAY", (":" + std::to_string(std::atoi(number))).c_str(), 1);
  return pid;
}

struct TCase {
  const char* name;
  QString film;  // in a folder of its own, with the case's caption beside it
  std::vector<double> ours, mpv;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string cores = "0-3";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--cores") && i + 1 < argc) cores = argv[++i];
    else {
      std::fprintf(stderr, "usage: zuv_bench_caption_playback [--runs N] [--cores LIST]\n");
      return 2;
    }
  }
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const QString film = dir.filePath(QStringLiteral("film.mp4"));
  if (!benchchild::runProcess({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
                               "testsrc2=size=1920x1080:rate=30:duration=" + std::to_string(kSeconds), "-f", "lavfi", "-i",
                               "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(kSeconds), "-ac", "2",
                               "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                               film.toStdString()},
                              true)
           .ok) {
    std::fprintf(stderr, "ffmpeg could not make the film\n");
    return 1;
  }
  std::vector<TCase> cases = {{"no captions", {}, {}, {}}, {"SRT", {}, {}, {}}, {"styled ASS", {}, {}, {}}};
  const QByteArray captions[] = {{}, srtCues(), assCues()};
  const char* suffixes[] = {nullptr, "srt", "ass"};
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const QString folder = dir.filePath(QString::number(k));
    QDir().mkpath(folder);
    cases[k].film = folder + QStringLiteral("/film.mp4");
    QFile::copy(film, cases[k].film);
    if (!suffixes[k]) continue;
    QFile f(folder + QStringLiteral("/film.") + QLatin1String(suffixes[k]));
    if (!f.open(QIODevice::WriteOnly) || f.write(captions[k]) != captions[k].size()) return 1;
  }
  // Portable settings that close the player at the end of the list.
  const benchplayer::TPortablePlayer player =
      benchplayer::MakePortablePlayer(dir, QStringLiteral("ZuvCaptionBench"), {QStringLiteral("VideoCompOperation=int:3")});
  const bool haveMpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
  if (!haveMpv) std::printf("mpv is not installed: no comparison\n");
  const pid_t server = startDisplay();
  if (server < 0) {
    std::printf("no Xvfb: no run\n");
    return 0;
  }
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("ZUV_VIDEO_FRAME_DIR");  // no frame log while the CPU time counts
  setenv("ZUV_D3D9_BACKEND", "software", 1);
  bool failed = false;
  for (int i = 0; i < runs && !failed; ++i)
    for (TCase& c : cases) {
      const benchchild::TChildRun r =
          benchchild::runProcess({"taskset", "-c", cores, player.program.toStdString(), "/FULLSCREEN", c.film.toStdString()}, true);
      if (!r.ok) {
        std::fprintf(stderr, "the player failed on %s\n", c.name);
        failed = true;
        break;
      }
      c.ours.push_back(r.cpu);
      if (!haveMpv) continue;
      const benchchild::TChildRun m = benchchild::runProcess(
          {"taskset", "-c", cores, "mpv", "--no-config", "--vo=x11", "--ao=null", "--length=" + std::to_string(kSeconds), "--fs",
           c.film.toStdString()},
          true);
      if (m.ok) c.mpv.push_back(m.cpu);
    }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  if (failed) return 1;

  std::printf("\n%d s of 1080p30 full screen on the memory device, %d cues a second, cores %s, median of %d runs\n",
              kSeconds, kCuesPerSecond, cores.c_str(), runs);
  std::printf("%-14s %9s %9s %7s %12s %12s\n", "", "CPU s", "mpv", "ratio", "ms a cue", "mpv");
  const double bare = median(cases[0].ours), mpvBare = cases[0].mpv.empty() ? 0 : median(cases[0].mpv);
  for (const TCase& c : cases) {
    const double ours = median(c.ours);
    std::printf("%-14s %9.2f", c.name, ours);
    if (c.mpv.empty()) {
      std::printf("\n");
      continue;
    }
    const double theirs = median(c.mpv);
    std::printf(" %9.2f %7.2f", theirs, ours / theirs);
    if (&c != &cases[0])
      std::printf(" %12.1f %12.1f   (target: ratio at most 1.2)", (ours - bare) * 1000 / kCues, (theirs - mpvBare) * 1000 / kCues);
    std::printf("\n");
  }
  return 0;
}
