// The heavy picture effects on 1080p frames beside ffmpeg's filters on the same raw frames, in
// one run (CPU time; ffmpeg with -filter_threads 1): the 3-D denoise (high quality) against
// hqdn3d (target <= 1.2x), "DeInterlace" 6 against pp=fd (<= 1.1x), "SharpenMode" 2 against
// unsharp (<= 1.0x), and the three through graphplay --fast --transform on an MPEG-2 transport stream
// against ffmpeg decoding it through pp=fd,hqdn3d,unsharp (<= 1.0x).
//   build/bin/zuv_bench_video_effects [frames]
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include "ChildRun.h"
#include "foundation/options/OptionVariables.h"
#include "outside/pproc/PProcModules.h"
#include "video/transform/VideoEffectChain.h"

namespace {

// Bytes of one 4:2:0 picture: 2,073,600 of luma and two chroma planes of 518,400 make 3,110,400.
constexpr int kW = 1920, kH = 1080, kFrame = kW * kH * 3 / 2;

// Runs the raw frames through the effect chain in this process and returns the CPU seconds used.
// The callback comes after InitializeOptionVariables so that the initialisation cannot overwrite
// the option it switches on.
double ourCpu(const QByteArray& raw, const std::function<void()>& set) {
  InitializeOptionVariables();
  set();
  TPostProcessor binding(false);
  // One chain sees all the frames of a case in order, which a temporal denoise needs, and a new
  // one is built for the next case.
  TVideoEffectChain chain;
  PYV12Image pic = CreateYV12Image(kW, kH, 0, 0);
  TEffectFrameContext ctx;
  ctx.binding = &binding;
  ctx.realWidth = kW;
  // Integer division drops an incomplete frame at the end of the data.
  const int frames = int(raw.size() / kFrame);
  // clock() adds up the CPU time of all the process's threads, so work spread over threads is not
  // hidden. Setup lies outside the measurement; the plane copies lie inside.
  const std::clock_t c0 = std::clock();
  for (int f = 0; f < frames; ++f) {
    const char* p = raw.constData() + std::ptrdiff_t(f) * kFrame;
    // The file holds Y, U and V in that order, with U at byte 2,073,600 of a frame and V at
    // 2,592,000. Each plane is copied in one piece, which relies on the picture's rows being
    // packed at 1920 and 960 bytes.
    std::memcpy(pic->y_plain, p, kW * kH);
    std::memcpy(pic->u_plain, p + kW * kH, kW * kH / 4);
    std::memcpy(pic->v_plain, p + kW * kH * 5 / 4, kW * kH / 4);
    chain.AfterDoubleSampling(pic, kW, ctx);
  }
  const double cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
  FreeYV12Image(pic);
  return cpu;
}

// The figure is the whole child's CPU time, so it also covers ffmpeg's start and its reading of
// the raw file. A failed run returns -1, which shows up as a negative ratio.
double ffmpegCpu(const std::string& raw, const std::string& filter) {
  const auto r = benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-benchmark", "-filter_threads", "1", "-f", "rawvideo",
                                         "-pix_fmt", "yuv420p", "-s", "1920x1080", "-i", raw, "-vf", filter, "-f", "null", "-"},
                                        true);
  return r.ok ? r.cpu : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 60;
  RegisterPProcModules();
  InitializeOptionVariables();
  QTemporaryDir dir;
  const std::string raw = dir.filePath("frames.yuv").toStdString(), mpg = dir.filePath("interlaced.ts").toStdString();
  // The interlace filter weaves two source pictures into one, so 50 a second become 25, the rate
  // given to the encoder below. The default 60 frames use up 120 source pictures. The noise
  // changes over time, giving the denoisers something to remove.
  const std::string source = "testsrc2=size=1920x1080:rate=50,noise=alls=20:allf=t,interlace";
  // The second command encodes the first one's output, and the short-circuit keeps it from running
  // when the first failed.
  if (!benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", std::to_string(frames),
                               "-pix_fmt", "yuv420p", "-f", "rawvideo", raw},
                              true)
           .ok ||
      !benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "1920x1080", "-r",
                               "25", "-i", raw, "-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-b:v", "20M", "-f", "mpegts", mpg},
                              true)
           .ok) {
    std::fprintf(stderr, "ffmpeg could not make the frames\n");
    return 1;
  }
  QFile f(QString::fromStdString(raw));
  if (!f.open(QIODevice::ReadOnly)) return 1;
  // Loaded whole before any timing, so file reading stays out of our figure; 60 frames take
  // 186,624,000 bytes.
  const QByteArray bytes = f.readAll();
  const struct {
    const char* name;
    std::function<void()> set;
    const char* filter;
    double target;
  } cases[] = {
      {"3-D denoise HQ", [] { Denoise3DUse = true; }, "hqdn3d=2:1.5:3:2.25", 1.2},
      {"DeInterlace 6", [] { DeInterlace = 6; }, "pp=fd", 1.1},
      {"SharpenMode 2", [] { SharpenMode = 2; }, "unsharp=3:3:0.25:3:3:0", 1.0},
  };
  for (const auto& c : cases) {
    const double ours = ourCpu(bytes, c.set), theirs = ffmpegCpu(raw, c.filter);
    std::printf("%-16s %d frames 1080p: cpu %.2f s (%.1f fps); ffmpeg %s cpu %.2f s; ratio %.2f (target <= %.1f)\n", c.name, frames,
                ours, frames / std::max(ours, 1e-9), c.filter, theirs, ours / theirs, c.target);
  }
  // Looks for graphplay beside this program: "build/bin/x" gives "build/bin/graphplay". Without a
  // slash, rfind returns npos, adding 1 wraps to 0, and the bare name is left.
  const std::string graphplay = std::string(argv[0]).substr(0, std::string(argv[0]).rfind('/') + 1) + "graphplay";
  // The effects are passed as options because graphplay is a separate process and does not see the
  // variables set here.
  const auto play = benchchild::runProcess({graphplay, mpg, "--null", "--fast", "--transform", "--option", "DeInterlace=6", "--option",
                                            "Denoise3DUse=1", "--option", "SharpenMode=2"},
                                           true);
  const auto ff = benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-threads", "1", "-filter_threads", "1", "-i", mpg, "-vf",
                                          "pp=fd,hqdn3d=2:1.5:3:2.25,unsharp=3:3:0.25:3:3:0", "-f", "null", "-"},
                                         true);
  std::printf("graphplay --transform (decode + three effects): cpu %.2f s; ffmpeg decode + pp,hqdn3d,unsharp cpu %.2f s; ratio %.2f "
              "(target <= 1.0)%s\n",
              play.cpu, ff.cpu, play.cpu / ff.cpu, play.ok ? "" : " (graphplay failed)");
  return 0;
}
