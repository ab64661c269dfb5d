// The outside engines' decode: a 60-second RealVideo/AC-3 clip and a 60-second MPEG-4/MP3 AVI
// (600 s without --quick) made by the ffmpeg tool at bench time, played through the RealMedia
// source and the program's engine, and through the MPlayer-library splitter and the program's
// library, into null renderers without a clock, beside `ffmpeg -i F -f null -` (and, for the
// RealMedia engine's pictures of other formats, `ffmpeg -i F -pix_fmt bgra -f null -`), each a
// child process. Target: CPU at most 1.1x ffmpeg's plain decode.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include "bench/ChildRun.h"
#include "outside/mplayer/MPlayerModule.h"
#include "outside/realengine/RealEngine.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "sources/engines/mplayer/MPlayerSplitter.h"
#include "sources/engines/realmedia/RealMediaSource.h"

using namespace benchchild;

namespace {

// A source with a Null Renderer on each pin, played to its end.
int playToEnd(IBaseFilter* source, const char16_t* name) {
  ComPtr<IGraphBuilder> graph;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid, reinterpret_cast<void**>(graph.GetAddressOf()));
  if (!graph) return 3;
  graph->AddFilter(source, name);
  std::vector<ComPtr<IBaseFilter>> sinks;
  for (const ComPtr<IPin>& pin : FilterPins(source, PINDIR_OUTPUT)) {
    ComPtr<IBaseFilter> sink;
    CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid, reinterpret_cast<void**>(sink.GetAddressOf()));
    if (!sink) return 3;
    graph->AddFilter(sink.Get(), u"Null Renderer");
    if (FAILED(graph->ConnectDirect(pin.Get(), FilterPins(sink.Get(), PINDIR_INPUT).front().Get(), nullptr))) return 5;
    sinks.push_back(sink);
  }
  auto control = QueryAs<IMediaControl>(graph.Get());
  auto events = QueryAs<IMediaEvent>(graph.Get());
  if (FAILED(QueryAs<IMediaFilter>(graph.Get())->SetSyncSource(nullptr)) || FAILED(control->Run())) return 6;
  LONG code = 0;
  const HRESULT hr = events->WaitForCompletion(1200000, &code);
  control->Stop();
  return hr == S_OK && code == EC_COMPLETE ? 0 : 7;
}

int playThroughRealEngine(const QString& file) {
  RegisterRealEngineModule();
  auto* source = new TRealMediaSource(QStringLiteral("Zuv RealMedia Source Filter"));
  ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(source));
  if (source->OpenRealMedia(file) != 0) return 4;
  const int result = playToEnd(ref.Get(), u"Zuv RealMedia Source Filter");
  source->CloseEngine();
  return result;
}

int playThroughMPlayer(const QString& file) {
  RegisterMPlayerModule();
  auto* splitter = new TMPlayerSplitter(CLSID_MPlayerSplitter, nullptr);
  ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(splitter));
  if (!splitter->Load(file)) return 4;
  return playToEnd(ref.Get(), u"Zuv MPlayer Source Filter");
}

// Makes a clip with the ffmpeg tool; false when it could not.
bool makeClip(const std::string& seconds, const std::vector<std::string>& codecs, const std::string& file) {
  std::vector<std::string> cmd = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=" + seconds, "-f",
                                  "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + seconds, "-ac", "2"};
  cmd.insert(cmd.end(), codecs.begin(), codecs.end());
  cmd.push_back(file);
  return runProcess(cmd, false).ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--child")) {
    if (FAILED(RegisterDirectShowPlatform())) return 3;
    return args[2].endsWith(QLatin1String(".avi")) ? playThroughMPlayer(args[2]) : playThroughRealEngine(args[2]);
  }
  bool quick = false;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == QLatin1String("--quick")) quick = true;
    else if (a == QLatin1String("--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  QTemporaryDir tmp;
  if (!tmp.isValid()) return 1;
  setenv("ZUV_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8().constData(), 1);
  const std::string seconds = quick ? "60" : "600";
  const std::string rm = tmp.filePath(QStringLiteral("clip.rm")).toStdString();
  const std::string avi = tmp.filePath(QStringLiteral("clip.avi")).toStdString();
  std::printf("making %s s of 640x360 RealVideo 2 / AC-3 and MPEG-4 / MP3 with ffmpeg...\n", seconds.c_str());
  if (!makeClip(seconds, {"-c:v", "rv20", "-q:v", "3", "-c:a", "ac3"}, rm) ||
      !makeClip(seconds, {"-c:v", "mpeg4", "-q:v", "3", "-c:a", "mp3", "-b:a", "192k"}, avi)) {
    std::fprintf(stderr, "the ffmpeg tool could not make the files\n");
    return 1;
  }
  const std::string self = QCoreApplication::applicationFilePath().toStdString();
  std::vector<TPeer> peers = {
      {"program: RealMedia engine", {self, "--child", rm}, {}, {}, {}},
      {"ffmpeg -i RM -f null -", {"ffmpeg", "-nostdin", "-v", "error", "-i", rm, "-f", "null", "-"}, {}, {}, {}},
      {"ffmpeg -i RM -pix_fmt bgra -f null -", {"ffmpeg", "-nostdin", "-v", "error", "-i", rm, "-pix_fmt", "bgra", "-f", "null", "-"}, {}, {}, {}},
      {"program: MPlayer library", {self, "--child", avi}, {}, {}, {}},
      {"ffmpeg -i AVI -f null -", {"ffmpeg", "-nostdin", "-v", "error", "-i", avi, "-f", "null", "-"}, {}, {}, {}},
  };
  if (!RunPeers(peers, runs)) return 1;
  std::printf("RealMedia cpu / ffmpeg's plain decode: %.2f (target <= 1.10); / with BGRA pictures: %.2f\n",
              median(peers[0].cpu) / median(peers[1].cpu), median(peers[0].cpu) / median(peers[2].cpu));
  std::printf("MPlayer cpu / ffmpeg's plain decode: %.2f (target <= 1.10)\n", median(peers[3].cpu) / median(peers[4].cpu));
  return 0;
}
