// Video decoding speed: a 60 s 1080p30 H.264 5 Mb/s video-only MP4 (5 s with --quick), made by
// the ffmpeg tool at bench time, through the program's file source, MP4 splitter and video
// decoder (YV12 out) into a Null Renderer with no clock; beside it `ffmpeg -i F -f null -` and,
// when installed, `mpv --no-config --vo=null --ao=null --untimed F` as timing peers. Each run is
// a child process: wall time, CPU time (user + system) and peak resident size from wait4.
//
//   zuv_bench_video_decode [--quick] [--runs N]
//   zuv_bench_video_decode --child FILE       (the program's own run, started by the above)
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "codecs/video/FFVideoCodec.h"
#include "codecs/video/VideoDecoderRegistration.h"
#include "demux/formats/DemuxFormats.h"
#include "demux/splitter/SplitterFormats.h"
#include "foundation/settings/SettingsStore.h"
#include "outside/pproc/PProcModules.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "sources/async/AsyncReader.h"

namespace {

template <class I>
ComPtr<I> create(const GUID& clsid) {
  ComPtr<I> p;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()));
  return p;
}

// The child: source -> splitter -> video decoder -> Null Renderer, run to EC_COMPLETE.
int runChild(const QString& file) {
  CreateSettingsStore();
  if (SettingsStore->OpenKey(SettingsRegistryKey + SettingsIdentityKey + u'\\' + OptionAreaKey, true)) {
    SettingsStore->WriteInteger(QStringLiteral("Output_YV12"), 1);
    SettingsStore->CloseKey();
  }
  RegisterPProcModules();
  if (FAILED(RegisterDirectShowPlatform()) || FAILED(RegisterDemuxFormats()) || FAILED(RegisterVideoDecoder())) return 3;
  ComPtr<IGraphBuilder> graph = create<IGraphBuilder>(CLSID_FilterGraph);
  if (!graph) return 3;
  HRESULT hr = S_OK;
  auto* source = new TAsyncFileReader("File Source (Async.)", nullptr, new TAsyncIo(nullptr), &hr, 0);
  ComPtr<IBaseFilter> sourceRef(static_cast<IBaseFilter*>(source));
  if (FAILED(hr) || FAILED(source->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr))) return 4;
  ComPtr<IBaseFilter> splitter = create<IBaseFilter>(CLSID_SplitterMOV);
  ComPtr<IBaseFilter> decoder = create<IBaseFilter>(CLSID_ZuvVideoCodec);
  ComPtr<IBaseFilter> sink = create<IBaseFilter>(CLSID_NullRenderer);
  if (!splitter || !decoder || !sink) return 4;
  graph->AddFilter(sourceRef.Get(), u"Source");
  graph->AddFilter(splitter.Get(), u"Splitter");
  graph->AddFilter(decoder.Get(), u"Decoder");
  graph->AddFilter(sink.Get(), u"Null Renderer");
  auto first = [](IBaseFilter* f, PIN_DIRECTION d) {
    const auto pins = FilterPins(f, d);
    return pins.empty() ? ComPtr<IPin>() : pins.front();
  };
  if (FAILED(graph->ConnectDirect(first(sourceRef.Get(), PINDIR_OUTPUT).Get(), first(splitter.Get(), PINDIR_INPUT).Get(),
                                  nullptr)) ||
      FAILED(graph->ConnectDirect(first(splitter.Get(), PINDIR_OUTPUT).Get(), first(decoder.Get(), PINDIR_INPUT).Get(),
                                  nullptr)) ||
      FAILED(graph->ConnectDirect(first(decoder.Get(), PINDIR_OUTPUT).Get(), first(sink.Get(), PINDIR_INPUT).Get(),
                                  nullptr)))
    return 5;
  auto filter = QueryAs<IMediaFilter>(graph.Get());
  auto control = QueryAs<IMediaControl>(graph.Get());
  auto events = QueryAs<IMediaEvent>(graph.Get());
  if (!filter || !control || !events || FAILED(filter->SetSyncSource(nullptr)) || FAILED(control->Run())) return 6;
  LONG code = 0;
  hr = events->WaitForCompletion(600000, &code);
  control->Stop();
  for (IBaseFilter* f : {sink.Get(), decoder.Get(), splitter.Get(), sourceRef.Get()}) graph->RemoveFilter(f);
  return hr == S_OK && code == EC_COMPLETE ? 0 : 7;
}

struct TChildRun {
  bool ok = false;
  double wall = 0, cpu = 0;
  long peakKb = 0;
};

TChildRun runProcess(const std::vector<std::string>& argv, bool quiet) {
  TChildRun r;
  std::fflush(nullptr);  // or the child would print what is still buffered here again
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    if (quiet) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  r.cpu = s(u.ru_utime) + s(u.ru_stime);
  r.peakKb = u.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct TPeer {
  const char* name;
  std::vector<std::string> argv;
  std::vector<double> wall, cpu, peak;
};

int usage() {
  std::fprintf(stderr, "usage: zuv_bench_video_decode [--quick] [--runs N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--child")) return runChild(args[2]);
  bool quick = false;
  int runs = 3;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--quick")) quick = true;
    else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = std::max(1, args[++i].toInt());
    else if (!args[i].startsWith(QLatin1String("--benchmark_"))) return usage();
  }
  QTemporaryDir tmp;
  if (!tmp.isValid()) return 1;
  const QString config = tmp.filePath(QStringLiteral("config"));
  QDir().mkpath(config);
  setenv("ZUV_CONFIG_HOME", config.toUtf8().constData(), 1);
  const std::string file = tmp.filePath(QStringLiteral("bench-1080p-h264.mp4")).toStdString();
  const std::string d = quick ? "5" : "60";
  std::printf("making a %s s 1080p30 H.264 5 Mb/s video-only file with ffmpeg...\n", d.c_str());
  std::fflush(stdout);
  if (!runProcess({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=" + d,
                   "-c:v", "libx264", "-b:v", "5M", "-preset", "veryfast", "-an", file},
                  false)
           .ok) {
    std::fprintf(stderr, "the ffmpeg tool could not make the file\n");
    return 1;
  }
  std::vector<TPeer> peers = {
      {"program: source+splitter+decoder", {QCoreApplication::applicationFilePath().toStdString(), "--child", file}, {}, {}, {}},
      {"ffmpeg -i F -f null -", {"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "null", "-"}, {}, {}, {}},
  };
  if (!QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty())
    peers.push_back({"mpv --vo=null --ao=null --untimed",
                     {"mpv", "--no-config", "--vo=null", "--ao=null", "--untimed", "--really-quiet", file}, {}, {}, {}});
  else
    std::printf("mpv is not installed: no mpv column\n");
  // Alternating runs, so that every peer sees the same machine load.
  for (int i = 0; i < runs; ++i)
    for (TPeer& p : peers) {
      const TChildRun r = runProcess(p.argv, true);
      if (!r.ok) {
        std::fprintf(stderr, "%s failed\n", p.name);
        return 1;
      }
      p.wall.push_back(r.wall);
      p.cpu.push_back(r.cpu);
      p.peak.push_back(double(r.peakKb));
    }
  std::printf("\nmedian of %d runs\n%-36s %9s %9s %12s\n", runs, "", "wall s", "CPU s", "peak RSS MB");
  for (TPeer& p : peers)
    std::printf("%-36s %9.3f %9.3f %12.1f\n", p.name, median(p.wall), median(p.cpu), median(p.peak) / 1024);
  const TPeer& ours = peers[0];
  const TPeer& ffmpeg = peers[1];
  std::printf("\nCPU / ffmpeg's: %.2f (target <= 1.05)\n", median(ours.cpu) / median(ffmpeg.cpu));
  if (peers.size() > 2) {
    const TPeer& mpv = peers[2];
    std::printf("wall / mpv's: %.2f (target <= 1.0)\n", median(ours.wall) / median(mpv.wall));
    std::printf("peak RSS / mpv's: %.2f (target <= 1.0)\n", median(ours.peak) / median(mpv.peak));
  }
  return 0;
}
