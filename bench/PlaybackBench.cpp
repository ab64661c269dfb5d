// The whole player on files made by the ffmpeg tool here, beside mpv on the same files:
// - real time: the CPU time and peak memory of 10 s of 1080p30 H.264/AAC, MPEG-2 in a VOB and VP9
//   played in the player's own window on an X display (the null sound sink), beside `mpv
//   --no-config --vo=x11 --ao=null --length=10 --geometry=750x630`, the player's window size;
// - full screen: the same 1080p H.264 and VOB with /FULLSCREEN on the memory (software) device,
//   the one every machine without a GPU's device node draws with, beside `mpv --vo=x11 --fs`
//   (the bench's own Xvfb screen is 1920x1080: the picture is shown at its own size);
// - first frame: from the program's start to its first picture (offscreen, from the frame log),
//   for the same picture in each container, beside the wall time of `mpv --no-config --vo=null
//   --ao=null --frames=1`;
// - 4K in the window: 10 s of 4K30 H.264 and of 4K30 HEVC 10-bit in the 750x630 window and full
//   screen, how far the last picture shown trails the clock (from the frame log) and the CPU
//   time, beside the CPU time of mpv --vo=x11 at the same size.
// Run by hand; needs ffmpeg, mpv for the comparison, and DISPLAY or Xvfb for the real-time part.
//
//   zuv_bench_playback [--runs N]
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include "bench/ChildRun.h"
#include "bench/PortablePlayer.h"

namespace {

using benchchild::median;

struct TContainer {
  const char* name;
  const char* extension;
  std::vector<std::string> codecs;
};

// An X display for the windowed run: the one set, else an Xvfb of our own (its pid in *server).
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

// How far the last picture of the log trails the clock, in seconds: wall time from the first
// picture to the last less their media times. -1 without a log of two pictures.
double trailOf(const QString& log) {
  QFile f(log);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  f.readLine();
  double media0 = -1, wall0 = 0, media = 0, wall = 0;
  while (!f.atEnd()) {
    const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
    if (parts.size() != 2) continue;
    media = parts[0].toDouble() / 1e7, wall = parts[1].toDouble() / 1e9;
    if (media0 < 0) media0 = media, wall0 = wall;
  }
  return media0 < 0 || media <= media0 ? -1 : (wall - wall0) - (media - media0);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: zuv_bench_playback [--runs N]\n");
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
  std::vector<QString> media;
  for (const TContainer& c : containers) {
    const QString file = dir.filePath(QStringLiteral("hd.%1").arg(QLatin1String(c.extension)));
    std::vector<std::string> make = {"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
                                     "testsrc2=size=1920x1080:rate=30:duration=10", "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=48000:duration=10", "-ac", "2"};
    make.insert(make.end(), c.codecs.begin(), c.codecs.end());
    make.push_back(file.toStdString());
    if (!benchchild::runProcess(make, true).ok) {
      std::fprintf(stderr, "ffmpeg could not make the %s file\n", c.name);
      return 1;
    }
    media.push_back(file);
  }
  // Portable settings that close the player at the end of the list.
  const benchplayer::TPortablePlayer player =
      benchplayer::MakePortablePlayer(dir, QStringLiteral("ZuvBench"), {QStringLiteral("VideoCompOperation=int:3")});
  const bool haveMpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
  if (!haveMpv) std::printf("mpv is not installed: no comparison\n");

  // First frames, offscreen.
  std::printf("\nopen to first frame, median of %d runs (s)\n%-20s %10s %10s %8s\n", runs, "", "Rerudoza", "mpv",
              "ratio");
  for (std::size_t k = 0; k < media.size(); ++k) {
    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
      const double first = benchplayer::StartToFirstFrame({player.program.toStdString(), media[k].toStdString()}, player.frames);
      if (first > 0) ours.push_back(first);
      if (!haveMpv) continue;
      const benchchild::TChildRun one = benchchild::runProcess(
          {"mpv", "--no-config", "--vo=null", "--ao=null", "--frames=1", media[k].toStdString()}, true);
      if (one.ok) theirs.push_back(one.wall);
    }
    if (ours.empty()) {
      std::printf("%-20s %10s\n", containers[k].name, "no picture");
      continue;
    }
    if (theirs.empty()) std::printf("%-20s %10.3f\n", containers[k].name, median(ours));
    else
      std::printf("%-20s %10.3f %10.3f %8.2f   (target: at most 1)\n", containers[k].name, median(ours),
                  median(theirs), median(ours) / median(theirs));
  }

  // Real time, in a window.
  pid_t server = 0;
  if (!ensureDisplay(&server)) {
    std::printf("\nno X display and no Xvfb: no real-time run\n");
    return 0;
  }
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("ZUV_VIDEO_FRAME_DIR");  // no frame log while the CPU time counts
  // 1080p H.264, the VOB and VP9 in the player's window: CPU time and peak memory beside mpv's.
  const QString vp9 = dir.filePath(QStringLiteral("hd.webm"));
  const bool haveVp9 = benchchild::runProcess({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
                                               "testsrc2=size=1920x1080:rate=30:duration=10", "-c:v", "libvpx-vp9",
                                               "-deadline", "realtime", "-cpu-used", "8", "-b:v", "8M", "-row-mt", "1",
                                               vp9.toStdString()},
                                              true)
                           .ok;
  struct TRealTime {
    const char* name;
    QString file;
    bool fullScreen;  // also timed full screen
    std::vector<double> cpu, mpvCpu, peak, mpvPeak, fullCpu, mpvFullCpu;
  };
  std::vector<TRealTime> realTime = {{"1080p30 H.264/AAC (MP4)", media[0], true, {}, {}, {}, {}, {}, {}},
                                     {"1080p30 MPEG-2/MP2 (VOB)", media[3], true, {}, {}, {}, {}, {}, {}}};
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
  // 4K in the window and full screen: the picture keeps its clock, no lag growing.
  std::printf("\n10 s of 4K30 in the window, median of %d runs: how far the last picture trails (s), CPU s\n", runs);
  std::printf("%-30s %10s %10s %10s\n", "", "trail", "CPU", "mpv CPU");
  const struct {
    const char* name;
    const char* file;
    std::vector<std::string> codec;
  } big[] = {{"H.264", "k4.mp4", {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}},
             {"HEVC 10-bit", "k4.mkv", {"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le"}}};
  for (const auto& b : big) {
    const QString file = dir.filePath(QLatin1String(b.file));
    std::vector<std::string> make = {"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=30:duration=10"};
    make.insert(make.end(), b.codec.begin(), b.codec.end());
    make.push_back(file.toStdString());
    if (!benchchild::runProcess(make, true).ok) {
      std::printf("%-30s ffmpeg could not make it\n", b.name);
      continue;
    }
    for (const bool full : {false, true}) {
      std::vector<double> trail, cpu, theirCpu;
      for (int i = 0; i < runs; ++i) {
        QDir(player.frames).removeRecursively();
        setenv("ZUV_VIDEO_FRAME_DIR", player.frames.toUtf8().constData(), 1);
        std::vector<std::string> argv = {player.program.toStdString()};
        if (full) argv.push_back("/fullscreen");
        argv.push_back(file.toStdString());
        const benchchild::TChildRun r = benchchild::runProcess(argv, true);
        unsetenv("ZUV_VIDEO_FRAME_DIR");
        if (!r.ok) continue;
        trail.push_back(trailOf(player.frames + QStringLiteral("/1.log")));
        cpu.push_back(r.cpu);
        if (!haveMpv) continue;
        std::vector<std::string> mpv = {"mpv", "--no-config", "--vo=x11", "--ao=null", "--length=10"};
        mpv.push_back(full ? "--fs" : "--geometry=750x630");
        mpv.push_back(file.toStdString());
        const benchchild::TChildRun m = benchchild::runProcess(mpv, true);
        if (m.ok) theirCpu.push_back(m.cpu);
      }
      const std::string label = std::string(b.name) + (full ? ", full screen" : ", 750x630");
      if (trail.empty()) {
        std::printf("%-30s %10s\n", label.c_str(), "failed");
        continue;
      }
      std::printf("%-30s %10.2f %10.2f", label.c_str(), median(trail), median(cpu));
      if (!theirCpu.empty()) std::printf(" %10.2f", median(theirCpu));
      std::printf("   (target: trail under 0.1 s)\n");
    }
  }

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
    std::printf(" %8.2f %7.2f %8.0f %8.0f %7.2f   (targets: CPU at most 1.0, memory at most 1.2)\n", median(t.mpvCpu),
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
