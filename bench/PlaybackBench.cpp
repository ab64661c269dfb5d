// The whole player on files made by the ffmpeg tool here, beside mpv on the same files, both in a
// window on an X display (the bench's own Xvfb of 1920x1080 when none is set), the null sound
// sink, and both pinned to the same processors (the first 4 this process may run on; --cpus N,
// 0 for no pinning):
// - first picture: from the start of the process to its first picture shown, for the player from
//   its frame log, for mpv the line of its own log that says so ("first video frame after
//   restart shown", --msg-level=all=v), for the same picture in each container, VP9 and 4K;
// - seek: the first step (5 s) forward and then back in 20 s of 1080p H.264 with a key frame every
//   second, from the command to the first picture of the new place (mpv: "seek" to its
//   "playback-restart" event);
// - real time: the CPU time and peak memory of 10 s of 1080p30 H.264/AAC, MPEG-2 in a VOB and VP9
//   played in the player's window beside `mpv --no-config --vo=x11 --ao=null --length=10
//   --geometry=750x630`, the player's window size;
// - full screen: the same 1080p H.264 and VOB with /FULLSCREEN on the memory (software) device,
//   the one every machine without a GPU's device node draws with, beside `mpv --vo=x11 --fs`;
// - 4K: 10 s of 4K30 H.264 and of 4K30 HEVC 10-bit in the 750x630 window and full screen, how far
//   the last picture shown trails the clock (from the frame log), the CPU time and the peak
//   memory, beside mpv's at the same size.
// Run by hand; needs ffmpeg, mpv for the comparison, and DISPLAY or Xvfb.
//
//   zuv_bench_playback [--runs N] [--cpus N]
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include "bench/ChildRun.h"
#include "bench/MpvPeer.h"
#include "bench/PlaybackSeeks.h"
#include "bench/PortablePlayer.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {

using benchchild::median;

const QString kIdentity = QStringLiteral("ZuvBench");

struct TMedium {
  const char* name;
  QString file;
};

struct TContainer {
  const char* name;
  const char* extension;
  std::vector<std::string> codecs;
};

// An X display for the windowed runs: the one set, else an Xvfb of our own (its pid in *server).
bool ensureDisplay(pid_t* server) {
  *server = 0;
  if (std::getenv("DISPLAY")) return true;
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) return false;
  const pid_t pid = benchchild::startProcess({"Xvfb", ":271", "-screen", "0", "1920x1080x24"}, true);
  if (pid < 0) return false;
  *server = pid;
  setenv("DISPLAY", ":271", 1);
  for (int i = 0; i < 100 && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X271")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X271"));
}

bool makeMedium(const std::string& source, const std::vector<std::string>& codec, const QString& file) {
  std::vector<std::string> make = {"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", source};
  make.insert(make.end(), codec.begin(), codec.end());
  make.push_back(file.toStdString());
  return benchchild::runProcess(make, true).ok;
}

// How far the last picture of the log trails the clock, in seconds: wall time from the first
// picture to the last less their media times. -1 without a log of two pictures.
double trailOf(const QString& log) {
  const std::vector<std::pair<double, double>> shown = benchplayer::ShownPictures(log);
  if (shown.size() < 2 || shown.back().first <= shown.front().first) return -1;
  return (shown.back().second - shown.front().second) - (shown.back().first - shown.front().first);
}

void printRatio(const char* name, const std::vector<double>& ours, const std::vector<double>& theirs, double target) {
  if (ours.empty()) std::printf("%-24s %10s\n", name, "failed");
  else if (theirs.empty()) std::printf("%-24s %10.3f\n", name, median(ours));
  else
    std::printf("%-24s %10.3f %10.3f %8.2f   (target: at most %.1f)\n", name, median(ours), median(theirs),
                median(ours) / median(theirs), target);
}

// From the start to the first picture shown, in the window, runs times each.
void firstPictures(const std::vector<TMedium>& media, const benchplayer::TPortablePlayer& player, bool haveMpv,
                   int runs) {
  std::printf("\nstart to first picture in the window, median of %d runs (s)\n%-24s %10s %10s %8s\n", runs, "",
              "Rerudoza", "mpv", "ratio");
  setenv("ZUV_VIDEO_FRAME_DIR", player.frames.toUtf8().constData(), 1);
  for (const TMedium& m : media) {
    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
      const double first = benchplayer::StartToFirstFrame({player.program.toStdString(), m.file.toStdString()}, player.frames);
      if (first > 0) ours.push_back(first);
      if (!haveMpv) continue;
      const double mpv = benchmpv::StartToFirstPicture({"mpv", "--no-config", "--vo=x11", "--ao=null", "--geometry=750x630",
                                                        "--msg-level=all=v", m.file.toStdString()});
      if (mpv > 0) theirs.push_back(mpv);
    }
    printRatio(m.name, ours, theirs, 1.2);
  }
  unsetenv("ZUV_VIDEO_FRAME_DIR");
}

void seeks(const QString& file, const benchplayer::TPortablePlayer& player, bool haveMpv, const QTemporaryDir& dir,
           int runs) {
  std::vector<double> forward, backward, mpvForward, mpvBackward;
  setenv("ZUV_VIDEO_FRAME_DIR", player.frames.toUtf8().constData(), 1);
  for (int i = 0; i < runs; ++i) {
    const benchseek::TSeekTimes ours = benchseek::PlayerSeeks(player, kIdentity, file);
    if (ours.forward > 0) forward.push_back(ours.forward);
    if (ours.backward > 0) backward.push_back(ours.backward);
    if (!haveMpv) continue;
    const benchseek::TSeekTimes theirs = benchseek::MpvSeeks(file, dir.filePath(QStringLiteral("mpv.sock")).toStdString());
    if (theirs.forward > 0) mpvForward.push_back(theirs.forward);
    if (theirs.backward > 0) mpvBackward.push_back(theirs.backward);
  }
  unsetenv("ZUV_VIDEO_FRAME_DIR");
  std::printf("\nseek to the new picture, 1080p H.264 with a key frame a second, median of %d runs (s)\n", runs);
  std::printf("%-24s %10s %10s %8s\n", "", "Rerudoza", "mpv", "ratio");
  printRatio("5 s forward", forward, mpvForward, 1.2);
  printRatio("5 s back", backward, mpvBackward, 1.2);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3, cpus = 4;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--cpus") && i + 1 < argc) cpus = std::max(0, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: zuv_bench_playback [--runs N] [--cpus N]\n");
      return 2;
    }
  }
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const TContainer containers[] = {
      {"MP4 H.264/AAC", "mp4", {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
      {"MKV H.264/AAC", "mkv", {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
      {"TS H.264/AAC", "ts", {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
      {"PS MPEG-2/MP2", "mpg", {"-c:v", "mpeg2video", "-b:v", "8M", "-c:a", "mp2", "-f", "vob"}},
      {"AVI H.264/MP3", "avi", {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "libmp3lame"}},
      {"FLV FLV1/MP3", "flv", {"-c:v", "flv", "-b:v", "8M", "-c:a", "libmp3lame", "-ar", "44100"}},
      {"Ogg Theora/Vorbis", "ogg", {"-c:v", "libtheora", "-b:v", "8M", "-c:a", "libvorbis"}},
      {"ASF WMV2/WMA2", "wmv", {"-c:v", "wmv2", "-b:v", "8M", "-c:a", "wmav2"}},
  };
  const std::string hd = "testsrc2=size=1920x1080:rate=30:duration=10";
  std::vector<TMedium> media;
  for (const TContainer& c : containers) {
    const QString file = dir.filePath(QStringLiteral("hd.%1").arg(QLatin1String(c.extension)));
    std::vector<std::string> codec = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=10", "-ac", "2"};
    codec.insert(codec.end(), c.codecs.begin(), c.codecs.end());
    if (!makeMedium(hd, codec, file)) {
      std::fprintf(stderr, "ffmpeg could not make the %s file\n", c.name);
      return 1;
    }
    media.push_back({c.name, file});
  }
  const QString vp9 = dir.filePath(QStringLiteral("hd.webm"));
  const bool haveVp9 = makeMedium(hd, {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "8M", "-row-mt", "1"}, vp9);
  if (haveVp9) media.push_back({"WebM VP9", vp9});
  const struct {
    const char* name;
    const char* file;
    std::vector<std::string> codec;
  } big[] = {{"4K H.264", "k4.mp4", {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}},
             {"4K HEVC 10-bit", "k4.mkv", {"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le"}}};
  std::vector<TMedium> bigMedia;
  for (const auto& b : big) {
    const QString file = dir.filePath(QLatin1String(b.file));
    if (makeMedium("testsrc2=size=3840x2160:rate=30:duration=10", b.codec, file)) bigMedia.push_back({b.name, file});
    else std::printf("%s: ffmpeg could not make it\n", b.name);
  }
  media.insert(media.end(), bigMedia.begin(), bigMedia.end());
  const QString seekFile = dir.filePath(QStringLiteral("seek.mp4"));
  const bool haveSeekFile =
      makeMedium("testsrc2=size=1920x1080:rate=30:duration=20",
                 {"-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p"}, seekFile);

  // Portable settings that close the player at the end of the list; a run in full screen does not
  // make the next one start in full screen.
  const benchplayer::TPortablePlayer player = benchplayer::MakePortablePlayer(
      dir, kIdentity, {QStringLiteral("VideoCompOperation=int:3"), QStringLiteral("RestoreFullState=int:0")});
  unsetenv("ZUV_VIDEO_FRAME_DIR");  // set only where the frame log is read
  const bool haveMpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
  if (!haveMpv) std::printf("mpv is not installed: no comparison\n");
  pid_t server = 0;
  if (!ensureDisplay(&server)) {
    std::printf("no X display and no Xvfb: nothing to measure\n");
    return 1;
  }
  unsetenv("QT_QPA_PLATFORM");
  if (cpus > 0) std::printf("both players on processors %s\n", benchchild::PinChildren(cpus).c_str());
  if (!InitialiseWindowMessages()) return 1;

  firstPictures(media, player, haveMpv, runs);
  if (haveSeekFile) seeks(seekFile, player, haveMpv, dir, runs);

  // 1080p H.264, the VOB and VP9 in the player's window: CPU time and peak memory beside mpv's.
  struct TRealTime {
    const char* name;
    QString file;
    bool fullScreen;  // also timed full screen
    std::vector<double> cpu, mpvCpu, peak, mpvPeak, fullCpu, mpvFullCpu;
  };
  std::vector<TRealTime> realTime = {{"1080p30 H.264/AAC (MP4)", media[0].file, true, {}, {}, {}, {}, {}, {}},
                                     {"1080p30 MPEG-2/MP2 (VOB)", media[3].file, true, {}, {}, {}, {}, {}, {}}};
  if (haveVp9) realTime.push_back({"1080p30 VP9 (WebM)", vp9, false, {}, {}, {}, {}, {}, {}});
  for (TRealTime& t : realTime)
    for (int i = 0; i < runs; ++i) {
      if (t.fullScreen) {
        setenv("ZUV_D3D9_BACKEND", "software", 1);
        const benchchild::TChildRun r =
            benchchild::runProcess({player.program.toStdString(), "/FULLSCREEN", t.file.toStdString()}, true);
        unsetenv("ZUV_D3D9_BACKEND");
        if (r.ok) t.fullCpu.push_back(r.cpu);
        if (haveMpv) {
          const benchchild::TChildRun m = benchchild::runProcess(
              {"mpv", "--no-config", "--vo=x11", "--ao=null", "--length=10", "--fs", t.file.toStdString()}, true);
          if (m.ok) t.mpvFullCpu.push_back(m.cpu);
        }
      }
      const benchchild::TChildRun r = benchchild::runProcess({player.program.toStdString(), t.file.toStdString()}, true);
      if (!r.ok) {
        std::fprintf(stderr, "the player failed on %s\n", t.name);
        break;
      }
      t.cpu.push_back(r.cpu), t.peak.push_back(double(r.peakKb));
      if (!haveMpv) continue;
      const benchchild::TChildRun m = benchchild::runProcess(
          {"mpv", "--no-config", "--vo=x11", "--ao=null", "--length=10", "--geometry=750x630", t.file.toStdString()}, true);
      if (m.ok) t.mpvCpu.push_back(m.cpu), t.mpvPeak.push_back(double(m.peakKb));
    }
  // 4K in the window and full screen: the picture keeps its clock, no lag growing; the memory it
  // takes (the frame log, on for the trail, holds one picture of the window's size).
  std::printf("\n10 s of 4K30, median of %d runs: how far the last picture trails (s), CPU s, peak memory MB\n", runs);
  std::printf("%-30s %8s %8s %8s %8s %8s %7s\n", "", "trail", "CPU", "mpv CPU", "memory", "mpv", "ratio");
  for (const TMedium& b : bigMedia)
    for (const bool full : {false, true}) {
      std::vector<double> trail, cpu, theirCpu, peak, theirPeak;
      for (int i = 0; i < runs; ++i) {
        QDir(player.frames).removeRecursively();
        setenv("ZUV_VIDEO_FRAME_DIR", player.frames.toUtf8().constData(), 1);
        std::vector<std::string> argv = {player.program.toStdString()};
        if (full) argv.push_back("/fullscreen");
        argv.push_back(b.file.toStdString());
        const benchchild::TChildRun r = benchchild::runProcess(argv, true);
        unsetenv("ZUV_VIDEO_FRAME_DIR");
        if (!r.ok) continue;
        trail.push_back(trailOf(player.frames + QStringLiteral("/1.log")));
        cpu.push_back(r.cpu), peak.push_back(double(r.peakKb));
        if (!haveMpv) continue;
        std::vector<std::string> mpv = {"mpv", "--no-config", "--vo=x11", "--ao=null", "--length=10"};
        mpv.push_back(full ? "--fs" : "--geometry=750x630");
        mpv.push_back(b.file.toStdString());
        const benchchild::TChildRun m = benchchild::runProcess(mpv, true);
        if (m.ok) theirCpu.push_back(m.cpu), theirPeak.push_back(double(m.peakKb));
      }
      const std::string label = std::string(b.name) + (full ? ", full screen" : ", 750x630");
      if (trail.empty()) {
        std::printf("%-30s %8s\n", label.c_str(), "failed");
        continue;
      }
      std::printf("%-30s %8.2f %8.2f", label.c_str(), median(trail), median(cpu));
      if (theirCpu.empty()) std::printf(" %8s %8.0f\n", "-", median(peak) / 1024);
      else
        std::printf(" %8.2f %8.0f %8.0f %7.2f   (targets: trail under 0.1 s, memory at most 1.3)\n", median(theirCpu),
                    median(peak) / 1024, median(theirPeak) / 1024, median(peak) / median(theirPeak));
    }

  FinaliseWindowMessages();
  if (server > 0) {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  std::printf("\n10 s in a 750x630 window, median of %d runs: CPU s and peak memory MB (null sound sink)\n", runs);
  std::printf("%-28s %8s %8s %7s %8s %8s %7s\n", "", "CPU", "mpv", "ratio", "memory", "mpv", "ratio");
  bool any = false;
  for (const TRealTime& t : realTime) {
    if (t.cpu.empty()) {
      std::printf("%-28s %8s\n", t.name, "failed");
      continue;
    }
    any = true;
    std::printf("%-28s %8.2f", t.name, median(t.cpu));
    if (t.mpvCpu.empty()) {
      std::printf(" %8s %7s %8.0f\n", "-", "-", median(t.peak) / 1024);
      continue;
    }
    std::printf(" %8.2f %7.2f %8.0f %8.0f %7.2f   (targets: CPU at most 1.0, memory at most 1.3)\n", median(t.mpvCpu),
                median(t.cpu) / median(t.mpvCpu), median(t.peak) / 1024, median(t.mpvPeak) / 1024,
                median(t.peak) / median(t.mpvPeak));
  }
  std::printf("\n10 s full screen on the memory device, median of %d runs: CPU s\n", runs);
  std::printf("%-28s %8s %8s %7s\n", "", "CPU", "mpv", "ratio");
  for (const TRealTime& t : realTime) {
    if (!t.fullScreen) continue;
    if (t.fullCpu.empty()) {
      std::printf("%-28s %8s\n", t.name, "failed");
      continue;
    }
    std::printf("%-28s %8.2f", t.name, median(t.fullCpu));
    if (t.mpvFullCpu.empty()) std::printf("\n");
    else
      std::printf(" %8.2f %7.2f   (target: at most 1.2)\n", median(t.mpvFullCpu), median(t.fullCpu) / median(t.mpvFullCpu));
  }
  return any ? 0 : 1;
}
