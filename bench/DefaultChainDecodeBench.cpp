// Decoding through the chain a user gets: graphplay --null --fast (the graph manager's own
// render of the file: splitter, decoder in its default output colour space, the video renderer
// offscreen and a null sound sink) beside `ffmpeg -threads auto -i F -f null -`, on files made by
// the ffmpeg tool at bench time: 1080p H.264 in MP4, 720p FLV1, a PAL DVD program stream with
// MPEG-2 and AC-3, and 4K HEVC 10-bit in Matroska. Runs alternate; medians of the wall time.
// Target: at most 1.1x ffmpeg's wall.
//
//   zuv_bench_default_chain [--quick] [--runs N]
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>
#include "bench/ChildRun.h"

using namespace benchchild;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const bool quick = args.contains(QStringLiteral("--quick"));
  int runs = quick ? 3 : 9;
  if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0 && i + 1 < args.size()) runs = args[i + 1].toInt();
  QTemporaryDir tmp;
  const std::string graphplay = QCoreApplication::applicationDirPath().toStdString() + "/graphplay";
  struct TClip {
    const char* name;
    const char* file;
    std::vector<std::string> make;  // ffmpeg arguments after the inputs
    const char* size;
    const char* rate;
    const char* seconds;
    bool sound;  // a sine tone muxed in beside the picture
  };
  const TClip clips[] = {
      {"1080p H.264 MP4", "h264.mp4", {"-c:v", "libx264", "-preset", "fast", "-pix_fmt", "yuv420p"}, "1920x1080", "30", "20", false},
      {"720p FLV1", "flv1.flv", {"-c:v", "flv", "-q:v", "3"}, "1280x720", "30", "20", false},
      {"PAL DVD MPEG-2 + AC-3", "dvd.vob", {"-target", "pal-dvd"}, "720x576", "25", "60", true},
      {"4K HEVC 10-bit MKV", "hevc10.mkv",
       {"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-x265-params", "log-level=error"},
       "3840x2160", "30", "10", false},
  };
  for (const TClip& c : clips) {
    const std::string file = tmp.filePath(QString::fromLatin1(c.file)).toStdString();
    const std::string seconds = quick ? "3" : c.seconds;
    std::vector<std::string> make = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     std::string("testsrc2=size=") + c.size + ":rate=" + c.rate + ":duration=" + seconds};
    if (c.sound) make.insert(make.end(), {"-f", "lavfi", "-i", "sine=duration=" + seconds});
    make.insert(make.end(), c.make.begin(), c.make.end());
    make.push_back(file);
    std::printf("\n== %s\n", c.name);
    if (!runProcess(make, false).ok) {
      std::fprintf(stderr, "the ffmpeg tool could not make %s\n", c.file);
      return 1;
    }
    std::vector<TPeer> peers = {
        {"graphplay --null --fast", {graphplay, "--null", "--fast", file}, {}, {}, {}},
        {"ffmpeg -threads auto -f null", {"ffmpeg", "-nostdin", "-v", "error", "-threads", "auto", "-i", file, "-f", "null", "-"},
         {}, {}, {}},
    };
    if (!RunPeers(peers, runs)) return 1;
    std::printf("%s: wall / ffmpeg's: %.2f (target <= 1.10)\n", c.name, median(peers[0].wall) / median(peers[1].wall));
  }
  return 0;
}
