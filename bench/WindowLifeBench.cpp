// The main window's life as a user sees it, under a private Xvfb display: program start to its
// idle window mapped (found by xdotool), and close to exit after a 2-s file played, beside mpv
// started and quit alike ("mpv --no-config --force-window=immediate --idle=once", and
// "--keep-open=yes" with the file), 5 runs each in the same run. Targets: start at most mpv's;
// close under 200 ms.
//
//   zuv_bench_window_life [runs]
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include "bench/ChildRun.h"
#include "bench/PortablePlayer.h"

namespace {

struct TTimes {
  std::vector<double> start, close;
};

// Waits for a visible window of the process; false after 20 s. (xdotool's own --sync looks only
// every half second: the search is repeated here instead.)
bool WaitMapped(pid_t pid) {
  const double until = benchplayer::monotonic() + 20;
  while (benchplayer::monotonic() < until) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                             QString::number(pid)});
    if (search.waitForFinished(5000) && search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty()) return true;
    QThread::msleep(5);
  }
  return false;
}

// One start and close: the seconds to the mapped window, and from the close request to the end.
bool Measure(const std::vector<std::string>& argv, double playSeconds, bool timeClose, TTimes& times) {
  const double t0 = benchplayer::monotonic();
  const pid_t pid = benchchild::startProcess(argv, true);
  if (pid < 0 || !WaitMapped(pid)) {
    if (pid > 0) ::kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    return false;
  }
  times.start.push_back(benchplayer::monotonic() - t0);
  QThread::msleep(unsigned(playSeconds * 1000));
  const double t1 = benchplayer::monotonic();
  ::kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (timeClose) times.close.push_back(benchplayer::monotonic() - t1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir dir;
  // A display of the benchmark's own, with a window manager that maps windows as a desktop does.
  const QString display = QStringLiteral(":%1").arg(180 + getpid() % 50);
  QProcess xvfb, wm;
  xvfb.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24")});
  if (!xvfb.waitForStarted(5000)) {
    std::printf("window life: Xvfb is not installed\n");
    return 0;
  }
  QThread::msleep(500);
  setenv("DISPLAY", display.toUtf8().constData(), 1);
  wm.start(QStringLiteral("openbox"), {});
  wm.waitForStarted(5000);
  QThread::msleep(300);

  const QString media = dir.filePath(QStringLiteral("two.mp4"));
  QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                               QStringLiteral("lavfi"), QStringLiteral("-i"),
                                               QStringLiteral("testsrc2=size=320x240:rate=25:duration=2"), QStringLiteral("-f"),
                                               QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=2"),
                                               QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                               QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), media});
  const benchplayer::TPortablePlayer player = benchplayer::MakePortablePlayer(dir, QStringLiteral("BenchWindowLife"), {});
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  TTimes ours, theirs;
  bool mpvThere = true;
  for (int i = 0; i < runs; ++i) {
    Measure({player.program.toStdString()}, 0.5, false, ours);
    Measure({player.program.toStdString(), media.toStdString()}, 2.5, true, ours);
    if (mpvThere) {
      mpvThere = Measure({"mpv", "--no-config", "--force-window=immediate", "--idle=once", "--ao=null"}, 0.5, false, theirs);
      if (mpvThere) Measure({"mpv", "--no-config", "--force-window=immediate", "--keep-open=yes", "--ao=null", media.toStdString()}, 2.5, true, theirs);
    }
  }
  // Each run measured the start twice (idle, with a file), the close after the file.
  const double start = benchchild::median(ours.start) * 1e3, close = benchchild::median(ours.close) * 1e3;
  if (theirs.start.empty()) {
    std::printf("window life, %d runs: start to mapped window %.0f ms, close to exit %.0f ms (target under 200 ms); mpv is not installed\n",
                runs, start, close);
  } else {
    const double mpvStart = benchchild::median(theirs.start) * 1e3, mpvClose = benchchild::median(theirs.close) * 1e3;
    std::printf("window life, %d runs: start to mapped window %.0f ms, mpv %.0f ms, ratio %.2fx (target: at most 1x)\n", runs, start,
                mpvStart, start / mpvStart);
    std::printf("                close to exit %.0f ms, mpv %.0f ms, ratio %.2fx (target: under 200 ms)\n", close, mpvClose,
                close / mpvClose);
  }
  wm.kill();
  xvfb.kill();
  wm.waitForFinished(2000);
  xvfb.waitForFinished(2000);
  return 0;
}
