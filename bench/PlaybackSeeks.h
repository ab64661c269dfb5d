#pragma once
// A seek of the first step (5 s) forward and then back, in the player and in mpv, each timed from
// the command to the first picture of the new place: for the player from the command message to
// that picture in its frame log, for mpv from its "seek" command to its "playback-restart" event.
// Both play the file in a window for a second first, and a second between the two seeks.
#include <QString>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "bench/MpvPeer.h"
#include "bench/PlayerCommand.h"
#include "bench/PortablePlayer.h"

namespace benchseek {

struct TSeekTimes {
  double forward = 0, backward = 0;  // seconds; 0 when the new place was never shown
};

// Sends the step and waits for a picture at least 2 s away in its direction: the time it took.
inline double playerStep(HWND window, const QString& log, bool forward) {
  const std::vector<std::pair<double, double>> before = benchplayer::ShownPictures(log);
  if (before.empty()) return 0;
  const double from = before.back().first;
  const double sent = benchplayer::monotonic();
  benchplayer::SendPlayerCommand(window, forward ? benchplayer::kPlayForward1Command : benchplayer::kPlayBackward1Command);
  while (benchplayer::monotonic() < sent + 10) {
    for (const auto& [media, wall] : benchplayer::ShownPictures(log))
      if (wall > sent && (forward ? media >= from + 2 : media <= from - 2)) return wall - sent;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return 0;
}

inline TSeekTimes PlayerSeeks(const benchplayer::TPortablePlayer& player, const QString& identity, const QString& file) {
  TSeekTimes t;
  QDir(player.frames).removeRecursively();
  const pid_t pid = benchchild::startProcess({player.program.toStdString(), file.toStdString()}, true);
  const double until = benchplayer::monotonic() + 30;
  while (benchplayer::firstFrameOf(player.frames, 1) <= 0 && benchplayer::monotonic() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const HWND window = benchplayer::PlayerWindow(identity);
  const QString log = player.frames + QStringLiteral("/1.log");
  if (window && IsWindow(window)) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    t.forward = playerStep(window, log, true);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (t.forward > 0) t.backward = playerStep(window, log, false);
  }
  benchmpv::Stop(pid);
  return t;
}

inline TSeekTimes MpvSeeks(const QString& file, const std::string& socketPath) {
  TSeekTimes t;
  const pid_t pid = benchchild::startProcess({"mpv", "--no-config", "--vo=x11", "--ao=null", "--geometry=750x630",
                                              "--input-ipc-server=" + socketPath, file.toStdString()},
                                             true);
  const int s = benchmpv::Connect(socketPath, 10);
  std::string pending;
  auto step = [&](const char* seconds) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    pending.clear();
    const double sent = benchplayer::monotonic();
    if (!benchmpv::Send(s, std::string("{\"command\":[\"seek\",") + seconds + "]}\n") ||
        !benchmpv::ReadUntil(s, "\"playback-restart\"", 10, pending))
      return 0.0;
    return benchplayer::monotonic() - sent;
  };
  if (s >= 0 && benchmpv::ReadUntil(s, "\"playback-restart\"", 30, pending)) {
    t.forward = step("5");
    if (t.forward > 0) t.backward = step("-5");
  }
  if (s >= 0) close(s);
  benchmpv::Stop(pid);
  return t;
}

}  // namespace benchseek
