#pragma once
// The player set up for a benchmark: a copy of the program in a folder of its own with portable
// settings (an identity and option-area values of the benchmark's), the null sound sink, the
// offscreen platform and a frame log of every medium shown.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <csignal>
#include <thread>
#include <utility>
#include <vector>
#include "bench/ChildRun.h"

namespace benchplayer {

inline double monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline void writeUtf16(const QString& path, const QStringList& lines) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write("\xFF\xFE", 2);
  const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

struct TPortablePlayer {
  QString program;  // the copy to start
  QString frames;   // the frame logs: "N.log" for the N-th medium shown
};

// optionLines: "Name=type:value" lines of the option area.
inline TPortablePlayer MakePortablePlayer(const QTemporaryDir& dir, const QString& identity, const QStringList& optionLines) {
  TPortablePlayer p{dir.filePath(QStringLiteral("Rerudoza")), dir.filePath(QStringLiteral("frames"))};
  QFile::copy(QStringLiteral(BENCH_BIN_DIR "/Rerudoza"), p.program);
  QFile::link(QStringLiteral(BENCH_BIN_DIR "/libcodec.so"), dir.filePath(QStringLiteral("libcodec.so")));
  writeUtf16(dir.filePath(QStringLiteral("Autorun.inf")), {QStringLiteral("[Rerudoza]"), QStringLiteral("IdentfyKey=") + identity});
  QStringList ini{QStringLiteral("[\\Software\\Rerudoza\\%1\\OptionArea]").arg(identity), QStringLiteral("ConfigUseIni=int:1")};
  writeUtf16(dir.filePath(QStringLiteral("ZuvCfg.ini")), ini + optionLines);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("ZUV_AUDIO_SINK", "null", 1);
  setenv("ZUV_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8().constData(), 1);
  unsetenv("ZUV_DATA_HOME");  // the copy keeps its data beside itself, with the settings above
  setenv("ZUV_VIDEO_FRAME_DIR", p.frames.toUtf8().constData(), 1);
  return p;
}

// The pictures of a frame log: (media time, CLOCK_MONOTONIC time) in seconds.
inline std::vector<std::pair<double, double>> ShownPictures(const QString& log) {
  std::vector<std::pair<double, double>> shown;
  QFile f(log);
  if (!f.open(QIODevice::ReadOnly)) return shown;
  f.readLine();
  while (!f.atEnd()) {
    const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
    if (parts.size() == 2) shown.emplace_back(parts[0].toDouble() / 1e7, parts[1].toDouble() / 1e9);
  }
  return shown;
}

// The first picture of the n-th medium shown, CLOCK_MONOTONIC seconds; 0 until it is there.
inline double firstFrameOf(const QString& frames, int n) {
  QFile f(frames + QStringLiteral("/%1.log").arg(n));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  f.readLine();
  const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
  return parts.size() == 2 ? parts[1].toDouble() / 1e9 : 0;
}

// Starts argv and waits until the first medium's first picture is in the frame log (or 30 s);
// then stops the child. The time from the start to that picture, 0 when none came.
inline double StartToFirstFrame(const std::vector<std::string>& argv, const QString& frames) {
  QDir(frames).removeRecursively();
  const double start = monotonic();
  const pid_t pid = benchchild::startProcess(argv, true);
  if (pid < 0) return 0;
  double first = 0;
  while (first <= 0 && monotonic() - start < 30) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    first = firstFrameOf(frames, 1);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return first > 0 ? first - start : 0;
}

// Runs argv for the given seconds, then stops it: the CPU time it took (user + system), -1 when it
// ended by itself before.
inline double CpuOver(const std::vector<std::string>& argv, double seconds) {
  const pid_t pid = benchchild::startProcess(argv, true);
  if (pid < 0) return -1;
  const double start = monotonic();
  int status = 0;
  rusage u{};
  while (monotonic() - start < seconds) {
    if (wait4(pid, &status, WNOHANG, &u) == pid) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  if (wait4(pid, &status, 0, &u) != pid) return -1;
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

}  // namespace benchplayer
