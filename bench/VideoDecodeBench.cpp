// Video decoding speed: video-only files made by the ffmpeg tool at bench time (60 s of 1080p30
// H.264 in MP4, MPEG-2 in a program stream through the general library and through libmpeg2,
// MPEG-4 in AVI through xvidcore, WMV2 in ASF through the general library and through the decoder
// media object, Flash video in FLV and Theora in Ogg; 30 s of 4K
// H.264 and of 4K HEVC 10-bit in MP4; a few seconds each with --quick), through the
// program's file source, the container's splitter and the video decoder (YV12 out) into a Null
// Renderer with no clock; beside it `ffmpeg -i F -f null -` and, when installed,
// `mpv --no-config --vo=null --ao=null --untimed F` as timing peers. Each run is a child
// process: wall time, CPU time (user + system) and peak resident size from wait4.
//
//   zuv_bench_video_decode [--quick] [--runs N] [--only NAME-PART]
//   zuv_bench_video_decode --child FILE SPLITTER [NAME=VALUE]...   (the program's own run, started
//                                                                 by the above, with its settings)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "bench/ChildRun.h"
#include "bench/DecodeGraph.h"
#include "codecs/video/FFVideoCodec.h"
#include "codecs/video/VideoDecoderRegistration.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "outside/pproc/PProcModules.h"
#include "outside/videolibs/VideoLibraryModules.h"
#include "outside/wmdmo/WmvDecoderDmo.h"

using namespace benchchild;

namespace {

int usage() {
  std::fprintf(stderr, "usage: zuv_bench_video_decode [--quick] [--runs N] [--only NAME-PART]\n");
  return 2;
}

struct TSplitterName {
  const char* name;
  const GUID* clsid;
};
const TSplitterName kSplitters[] = {
    {"mp4", &CLSID_SplitterMOV}, {"ps", &CLSID_SplitterMPEGPS}, {"asf", &CLSID_SplitterASF},
    {"flv", &CLSID_SplitterFLV}, {"ogg", &CLSID_SplitterOgg}, {"avi", &CLSID_SplitterAVI},
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 4 && args[1] == QLatin1String("--child")) {
    RegisterPProcModules();
    RegisterAudioLibraryModules();  // the Ogg demuxer's packet library
    RegisterVideoLibraryModules();
    RegisterWmvDecoderDmo();
    std::vector<std::pair<QString, int>> settings{{QStringLiteral("Output_YV12"), 1}};
    for (int i = 4; i < args.size(); ++i) {
      const int eq = args[i].indexOf(u'=');
      if (eq <= 0) return usage();
      settings.emplace_back(args[i].left(eq), args[i].mid(eq + 1).toInt());
    }
    for (const TSplitterName& s : kSplitters)
      if (args[3] == QLatin1String(s.name)) return RunDecodeGraph(args[2], &RegisterVideoDecoder, CLSID_ZuvVideoCodec, settings, *s.clsid);
    return usage();
  }
  bool quick = false;
  int runs = 3;
  QString only;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--quick")) quick = true;
    else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = std::max(1, args[++i].toInt());
    else if (args[i] == QLatin1String("--only") && i + 1 < args.size()) only = args[++i];
    else if (!args[i].startsWith(QLatin1String("--benchmark_"))) return usage();
  }
  QTemporaryDir tmp;
  if (!tmp.isValid()) return 1;
  const QString config = tmp.filePath(QStringLiteral("config"));
  QDir().mkpath(config);
  setenv("ZUV_CONFIG_HOME", config.toUtf8().constData(), 1);
  struct TClip {
    const char* name;
    const char* size;
    const char* seconds;
    const char* quickSeconds;
    const char* extension;
    const char* splitter;
    std::vector<std::string> codec;
    std::vector<std::string> settings = {};  // NAME=VALUE for the program's run
    double target = 1.05;                    // CPU against ffmpeg's
    const char* ffmpegFilter = nullptr;      // what ffmpeg does beside its decode for the same pictures
  };
  const TClip clips[] = {
      {"1080p H.264", "1920x1080", "60", "5", "mp4", "mp4", {"-c:v", "libx264", "-b:v", "5M", "-preset", "veryfast"}},
      {"1080p MPEG-2", "1920x1080", "60", "5", "mpg", "ps", {"-c:v", "mpeg2video", "-b:v", "8M", "-f", "vob"},
       {"CodecMPEG1DLL=0"}},
      {"1080p MPEG-2 libmpeg2", "1920x1080", "60", "5", "mpg", "ps", {"-c:v", "mpeg2video", "-b:v", "8M", "-f", "vob"},
       {"CodecMPEG1DLL=1"}, 1.2},
      // Interlaced: both roads blend the fields, as ffmpeg's linear blend does.
      {"1080i MPEG-2", "1920x1080", "60", "5", "mpg", "ps",
       {"-c:v", "mpeg2video", "-b:v", "8M", "-flags", "+ilme+ildct", "-top", "1", "-f", "vob"}, {"CodecMPEG1DLL=0"}, 1.05, "pp=lb"},
      {"1080i MPEG-2 libmpeg2", "1920x1080", "60", "5", "mpg", "ps",
       {"-c:v", "mpeg2video", "-b:v", "8M", "-flags", "+ilme+ildct", "-top", "1", "-f", "vob"}, {"CodecMPEG1DLL=1"}, 1.2, "pp=lb"},
      {"1080p MPEG-4 xvidcore", "1920x1080", "60", "5", "avi", "avi",
       {"-c:v", "mpeg4", "-vtag", "XVID", "-b:v", "8M"}, {"CodecXVIDDLL=1"}, 1.2},
      {"1080p WMV2", "1920x1080", "60", "5", "wmv", "asf", {"-c:v", "wmv2", "-b:v", "8M"}, {"CodecWMVXDLL=0"}},
      {"1080p WMV2 media object", "1920x1080", "60", "5", "wmv", "asf", {"-c:v", "wmv2", "-b:v", "8M"},
       {"CodecWMVXDLL=1"}},
      {"1080p FLV1", "1920x1080", "60", "5", "flv", "flv", {"-c:v", "flv", "-b:v", "8M"}},
      {"1080p Theora", "1920x1080", "60", "5", "ogg", "ogg", {"-c:v", "libtheora", "-b:v", "8M"}},
      {"4K H.264", "3840x2160", "30", "3", "mp4", "mp4", {"-c:v", "libx264", "-b:v", "20M", "-preset", "ultrafast"}},
      {"4K HEVC 10-bit", "3840x2160", "30", "3", "mp4", "mp4",
       {"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-x265-params", "log-level=error"}},
  };
  const bool haveMpv = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
  if (!haveMpv) std::printf("mpv is not installed: no mpv column\n");
  for (const TClip& c : clips) {
    if (!only.isEmpty() && !QString::fromLatin1(c.name).contains(only, Qt::CaseInsensitive)) continue;
    const std::string file =
        tmp.filePath(QStringLiteral("bench-%1.%2").arg(QString::fromLatin1(c.name).replace(u' ', u'-'), c.extension))
            .toStdString();
    const std::string d = quick ? c.quickSeconds : c.seconds;
    std::printf("\n== %s: making a %s s file with ffmpeg...\n", c.name, d.c_str());
    std::fflush(stdout);
    std::vector<std::string> make = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     std::string("testsrc2=s=") + c.size + ":r=30:d=" + d};
    make.insert(make.end(), c.codec.begin(), c.codec.end());
    make.insert(make.end(), {"-an", file});
    if (!runProcess(make, false).ok) {
      std::fprintf(stderr, "the ffmpeg tool could not make the file\n");
      return 1;
    }
    std::vector<std::string> child = {QCoreApplication::applicationFilePath().toStdString(), "--child", file, c.splitter};
    child.insert(child.end(), c.settings.begin(), c.settings.end());
    std::vector<std::string> ffmpegRun = {"ffmpeg", "-nostdin", "-v", "error", "-i", file};
    if (c.ffmpegFilter) ffmpegRun.insert(ffmpegRun.end(), {"-vf", c.ffmpegFilter});
    ffmpegRun.insert(ffmpegRun.end(), {"-f", "null", "-"});
    std::vector<TPeer> peers = {
        {"program: source+splitter+decoder", child, {}, {}, {}},
        {c.ffmpegFilter ? "ffmpeg -i F -vf FILTER -f null -" : "ffmpeg -i F -f null -", ffmpegRun, {}, {}, {}},
    };
    if (haveMpv)
      peers.push_back({"mpv --vo=null --ao=null --untimed",
                       {"mpv", "--no-config", "--vo=null", "--ao=null", "--untimed", "--really-quiet", file}, {}, {}, {}});
    if (!RunPeers(peers, runs)) return 1;
    const TPeer& ours = peers[0];
    const TPeer& ffmpeg = peers[1];
    std::printf("%s: CPU / ffmpeg's: %.2f (target <= %.2f)\n", c.name, median(ours.cpu) / median(ffmpeg.cpu), c.target);
    if (peers.size() > 2) {
      const TPeer& mpv = peers[2];
      std::printf("%s: wall / mpv's: %.2f (target <= 1.0)\n", c.name, median(ours.wall) / median(mpv.wall));
      std::printf("%s: peak RSS / mpv's: %.2f (target <= 1.0)\n", c.name, median(ours.peak) / median(mpv.peak));
    }
    QFile::remove(QString::fromStdString(file));
  }
  return 0;
}
