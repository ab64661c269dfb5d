// From "next file" to the next file's first picture: the running player is sent the command
// message of the next-file item (as another program would, through WM_COPYDATA) and the time to
// the first picture of the next medium is read from its frame log; beside it mpv, driven through
// its input socket (playlist-next) and timed to its playback-restart event. Four 8-s 720p
// H.264/AAC files with a key frame every second, the list repeating; median of 20 steps each.
// Run by hand; needs ffmpeg, and mpv for the comparison.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include "bench/ChildRun.h"
#include "bench/MpvPeer.h"
#include "bench/PlayerCommand.h"
#include "bench/PortablePlayer.h"

namespace {

using benchplayer::firstFrameOf;
using benchplayer::monotonic;

constexpr int kSteps = 20;

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

double waitForFirstFrame(const QString& frames, int n, double timeout) {
  const double until = monotonic() + timeout;
  for (double at = 0; monotonic() < until; std::this_thread::sleep_for(std::chrono::milliseconds(1)))
    if ((at = firstFrameOf(frames, n)) > 0) return at;
  return 0;
}

std::vector<double> oursSteps(const QString& program, const QStringList& files, const QString& frames) {
  std::vector<std::string> argv{program.toStdString()};
  for (const QString& f : files) argv.push_back(f.toStdString());
  const pid_t pid = benchchild::startProcess(argv, true);
  std::vector<double> steps;
  HWND target = nullptr;
  if (waitForFirstFrame(frames, 1, 20) > 0) target = benchplayer::PlayerWindow(QStringLiteral("ZuvBenchNext"));
  for (int i = 0; target && IsWindow(target) && i < kSteps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double sent = monotonic();
    benchplayer::SendPlayerCommand(target, benchplayer::kNextFileCommand);
    const double shown = waitForFirstFrame(frames, i + 2, 10);
    if (shown <= 0) break;
    steps.push_back(shown - sent);
  }
  stop(pid);
  return steps;
}

std::vector<double> mpvSteps(const QStringList& files, const QString& socketPath) {
  std::vector<std::string> argv{"mpv", "--no-config", "--vo=null", "--ao=null", "--loop-playlist=inf",
                                "--input-ipc-server=" + socketPath.toStdString()};
  for (const QString& f : files) argv.push_back(f.toStdString());
  const pid_t pid = benchchild::startProcess(argv, true);
  std::vector<double> steps;
  const int s = benchmpv::Connect(socketPath.toStdString(), 5);
  std::string pending;
  if (s >= 0 && benchmpv::ReadUntil(s, "\"playback-restart\"", 20, pending)) {
    for (int i = 0; i < kSteps; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      pending.clear();
      const double sent = monotonic();
      if (!benchmpv::Send(s, "{\"command\":[\"playlist-next\"]}\n") ||
          !benchmpv::ReadUntil(s, "\"playback-restart\"", 10, pending))
        break;
      steps.push_back(monotonic() - sent);
    }
  }
  if (s >= 0) close(s);
  stop(pid);
  return steps;
}

}  // namespace

int main() {
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  QStringList files;
  for (int i = 1; i <= 4; ++i) {
    files << dir.filePath(QStringLiteral("%1.mp4").arg(i));
    const benchchild::TChildRun made = benchchild::runProcess(
        {"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=8", "-f", "lavfi",
         "-i", "sine=frequency=" + std::to_string(300 * i) + ":sample_rate=48000:duration=8", "-ac", "2", "-c:v",
         "libx264", "-preset", "veryfast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", files.back().toStdString()},
        true);
    if (!made.ok) {
      std::fprintf(stderr, "ffmpeg could not make the files\n");
      return 1;
    }
  }
  // Portable settings of an identity of the benchmark's own, the list repeating.
  const benchplayer::TPortablePlayer player =
      benchplayer::MakePortablePlayer(dir, QStringLiteral("ZuvBenchNext"), {QStringLiteral("VideoCompOperation=int:1")});
  if (!InitialiseWindowMessages()) return 1;

  const std::vector<double> ours = oursSteps(player.program, files, player.frames);
  FinaliseWindowMessages();
  if (ours.size() < std::size_t(kSteps)) {
    std::fprintf(stderr, "the player took only %zu of %d steps\n", ours.size(), kSteps);
    return 1;
  }
  using benchchild::median;
  std::printf("\nnext file to its first picture, 720p H.264/AAC, median of %d steps\n", kSteps);
  std::printf("%-40s %10.1f ms\n", "Rerudoza (offscreen, null sink)", median(ours) * 1000);
  if (QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()) {
    std::printf("mpv is not installed: no comparison\n");
    return 0;
  }
  const std::vector<double> theirs = mpvSteps(files, dir.filePath(QStringLiteral("mpv.sock")));
  if (theirs.empty()) {
    std::printf("mpv did not answer on its input socket: no comparison\n");
    return 0;
  }
  std::printf("%-40s %10.1f ms\n", "mpv --vo=null --ao=null (playlist-next)", median(theirs) * 1000);
  std::printf("%-40s %10.2f   (target: at most 1.2)\n", "ratio", median(ours) / median(theirs));
  return 0;
}
