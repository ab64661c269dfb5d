// Time to build a playback graph with the system's graph builder while the filter mapper holds
// many registrations: the graph made, the file's source added and rendered by TCustomGraphBuilder
// (every pin asks the mapper), and the graph released. One case per container the system reads:
// a WAV through the WAVE parser, and an MP4 (H.264 + AAC) through the multi-format splitter, whose
// streams end in Null Renderers (given as a low-merit candidate: there are no decoders for them).
// Arguments: the container, and the fake filters registered (decoders and splitters for types
// the files do not have, a few audio filters that do match but whose classes cannot be made).
// The registry is a temporary store of its own.
#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>
#include "bench/FakeFilterRegistrations.h"
#include "demux/formats/DemuxFormats.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/system/DirectShowPlatform.h"

namespace {
enum TContainer { kWav, kMp4 };
QString gFiles[2];

// Mono 16-bit silence; the header's fields fall on their natural alignment, so the struct is the
// 44 bytes of the file (little-endian host).
QByteArray silentWav(quint32 rate, quint32 frames) {
  struct {
    char riff[4];
    quint32 riffSize;
    char waveFmt[8];
    quint32 fmtSize;
    quint16 format, channels;
    quint32 rate, byteRate;
    quint16 blockAlign, bits;
    char data[4];
    quint32 dataSize;
  } h{{'R', 'I', 'F', 'F'}, 36 + frames * 2, {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}, 16, 1, 1, rate, rate * 2, 2, 16,
      {'d', 'a', 't', 'a'}, frames * 2};
  static_assert(sizeof(h) == 44);
  return QByteArray(reinterpret_cast<const char*>(&h), sizeof(h)) + QByteArray(qsizetype(frames) * 2, '\0');
}

// One whole build; false unless every stream reached a renderer (source, parser and renderer
// for the WAV; source, splitter and two Null Renderers for the MP4).
bool buildOnce(TContainer container) {
  ComPtr<IGraphBuilder> g;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                              reinterpret_cast<void**>(g.ReleaseAndGetAddressOf()))))
    return false;
  const QString& file = gFiles[container];
  ComPtr<IBaseFilter> source;
  if (FAILED(g->AddSourceFilter(reinterpret_cast<LPCWSTR>(file.utf16()), nullptr, source.ReleaseAndGetAddressOf())))
    return false;
  TCustomGraphBuilder builder(g.Get());
  if (container == kMp4) builder.AddFilter(new TRegGraphFilter(CLSID_NullRenderer, MakeLongMerit(0x300000)));
  if (builder.Render(source.Get(), nullptr) != S_OK) return false;
  ComPtr<IEnumFilters> e;
  g->EnumFilters(e.ReleaseAndGetAddressOf());
  return RemainingItems<IBaseFilter>(e.Get()).size() == (container == kWav ? 3u : 4u);
}

void BM_BuildGraph(benchmark::State& state) {
  const auto container = TContainer(state.range(0));
  state.SetLabel(container == kWav ? "wav" : "mp4");
  if (!registerFakes(int(state.range(1)))) {
    state.SkipWithError("fake filters not registered, or more than asked");
    return;
  }
  for (auto _ : state) {
    if (!buildOnce(container)) {
      state.SkipWithError("graph not built");
      break;
    }
  }
  state.counters["builds/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildGraph)
    ->ArgNames({"container", "fakes"})
    ->Args({kWav, 0})
    ->Args({kMp4, 0})
    ->Args({kWav, 200})
    ->Args({kMp4, 200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One of the mapper queries a build makes (the builder asks once per pin and twice more for the
// renderers' merits): the parser's output type, every match enumerated.
void BM_MapperQueryPcm(benchmark::State& state) {
  ComPtr<IFilterMapper2> mapper;
  if (!registerFakes(int(state.range(0))) ||
      FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                              reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf())))) {
    state.SkipWithError("no mapper, or more fakes registered than asked");
    return;
  }
  GUID types[] = {MEDIATYPE_Audio, MEDIASUBTYPE_PCM};
  size_t found = 0;
  for (auto _ : state) {
    ComPtr<IEnumMoniker> e;
    if (FAILED(mapper->EnumMatchingFilters(e.ReleaseAndGetAddressOf(), 0, FALSE, 0x200001, TRUE, 1, types, nullptr,
                                           nullptr, FALSE, FALSE, 0, nullptr, nullptr, nullptr))) {
      state.SkipWithError("query failed");
      break;
    }
    found = RemainingItems<IMoniker>(e.Get()).size();
  }
  state.counters["matches"] = double(found);
}
BENCHMARK(BM_MapperQueryPcm)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  // The registry store lives under the config home: a temporary one, set before anything opens it.
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  setenv("ZUV_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))).constData(), 1);
  setenv("ZUV_AUDIO_SINK", "null", 1);
  if (FAILED(RegisterDirectShowPlatform()) || FAILED(RegisterDemuxFormats())) return 1;
  gFiles[kWav] = dir.filePath(QStringLiteral("tone.wav"));
  gFiles[kMp4] = QStringLiteral(ZUV_SOURCE_DIR "/demux/splitter/tests/fixtures/h264-aac.mp4");
  QFile f(gFiles[kWav]);
  if (!f.open(QIODevice::WriteOnly) || f.write(silentWav(44100, 44100)) <= 0) return 1;
  f.close();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
