#pragma once
// mpv as the timing peer of the player benchmarks: the line of its own log that says its first
// picture is shown, and its input socket (--input-ipc-server), whose commands are timed to the
// events mpv answers with.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "bench/ChildRun.h"
#include "bench/PortablePlayer.h"

namespace benchmpv {

// What mpv says when the first picture after a start or a seek is on screen.
inline constexpr char kFirstPictureShown[] = "first video frame after restart shown";

// mpv's input socket at path, once mpv has made it; -1 when it does not come in time.
inline int Connect(const std::string& path, double timeout) {
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const double until = benchplayer::monotonic() + timeout;
  while (benchplayer::monotonic() < until) {
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  close(s);
  return -1;
}

// Reads what mpv writes on fd until it holds text (or the time is up); what was read is dropped.
inline bool ReadUntil(int fd, const char* text, double timeout, std::string& pending) {
  const double until = benchplayer::monotonic() + timeout;
  char buffer[4096];
  for (;;) {
    if (pending.find(text) != std::string::npos) {
      pending.clear();
      return true;
    }
    const double left = until - benchplayer::monotonic();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, int(left * 1000) + 1) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, std::size_t(n));
  }
}

inline bool Send(int socket, const std::string& line) {
  return send(socket, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
}

inline void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Starts mpv with argv (which asks for its verbose log, --msg-level=all=v) and reads the log until
// the first picture is shown: the seconds from the start to that line, 0 when it never came.
inline double StartToFirstPicture(const std::vector<std::string>& argv, double timeout = 30) {
  int out = -1;
  const double start = benchplayer::monotonic();
  const pid_t pid = benchchild::startProcess(argv, true, &out);
  if (pid < 0) return 0;
  std::string pending;
  const bool shown = ReadUntil(out, kFirstPictureShown, timeout, pending);
  const double at = benchplayer::monotonic();
  close(out);
  Stop(pid);
  return shown ? at - start : 0;
}

}  // namespace benchmpv
