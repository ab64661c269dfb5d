// The RealMedia engine's decode: a 60-second RealVideo/AC-3 clip (600 s without --quick) made by
// the ffmpeg tool at bench time, played through the RealMedia source and the program's engine into
// null renderers without a clock, beside `ffmpeg -i F -f null -` (and, as the engine hands over
// BGRA pictures, `ffmpeg -i F -pix_fmt bgra -f null -`), each a child process.
// Target: CPU at most 1.1x ffmpeg's plain decode.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include "bench/ChildRun.h"
#include "outside/realengine/RealEngine.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "sources/engines/realmedia/RealMediaSource.h"

using namespace benchchild;

namespace {

// The engine's source with a Null Renderer on each pin, played to its end.
int playThroughEngine(const QString& file) {
  if (FAILED(RegisterDirectShowPlatform())) return 3;
  RegisterRealEngineModule();
  auto* source = new TRealMediaSource(QStringLiteral("Zuv RealMedia Source Filter"));
  ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(source));
  if (source->OpenRealMedia(file) != 0) return 4;
  ComPtr<IGraphBuilder> graph;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid, reinterpret_cast<void**>(graph.GetAddressOf()));
  if (!graph) return 3;
  graph->AddFilter(ref.Get(), u"Zuv RealMedia Source Filter");
  std::vector<ComPtr<IBaseFilter>> sinks;
  for (const ComPtr<IPin>& pin : FilterPins(ref.Get(), PINDIR_OUTPUT)) {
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
  source->CloseEngine();
  return hr == S_OK && code == EC_COMPLETE ? 0 : 7;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--child")) return playThroughEngine(args[2]);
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
  const std::string file = tmp.filePath(QStringLiteral("clip.rm")).toStdString();
  std::printf("making %s s of 640x360 RealVideo 2 with stereo AC-3 with ffmpeg...\n", seconds.c_str());
  if (!runProcess({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=" + seconds, "-f",
                   "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + seconds, "-ac", "2", "-c:v", "rv20", "-q:v", "3",
                   "-c:a", "ac3", file},
                  false)
           .ok) {
    std::fprintf(stderr, "the ffmpeg tool could not make the file\n");
    return 1;
  }
  std::vector<TPeer> peers = {
      {"program: RealMedia engine", {QCoreApplication::applicationFilePath().toStdString(), "--child", file}, {}, {}, {}},
      {"ffmpeg -i F -f null -", {"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "null", "-"}, {}, {}, {}},
      {"ffmpeg -i F -pix_fmt bgra -f null -", {"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-pix_fmt", "bgra", "-f", "null", "-"}, {}, {}, {}},
  };
  if (!RunPeers(peers, runs)) return 1;
  std::printf("cpu / ffmpeg's plain decode: %.2f (target <= 1.10); / with BGRA pictures: %.2f\n", median(peers[0].cpu) / median(peers[1].cpu),
              median(peers[0].cpu) / median(peers[2].cpu));
  return 0;
}
