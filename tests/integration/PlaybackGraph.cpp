/*
 * Builds a filter graph around a media file, ends its streams in recording renderers, and then
 * runs, seeks and stops it for a test. There are four ways in: a source with the splitter behind
 * it, the splitter loading the file itself, a given demultiplexer behind a file source, or a given
 * source alone. All of them finish in addSinks, which connects the recorders and takes the clock
 * away. Control and seeking calls come after a successful opening, because they work on the graph
 * and pins it leaves behind.
 */
#include "tests/integration/PlaybackGraph.h"
#include "sources/archive/ContainerReaders.h"
#include "sources/url/UrlFileReader.h"
#include <chrono>
#include "demux/formats/DemuxFormats.h"
#include "demux/splitter/SplitterFormats.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/DShowClasses.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/filters/SystemFilters.h"
#include "platform/dshow/graph/GraphClasses.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/renderers/RendererFilters.h"
#include "sources/async/AsyncReader.h"

namespace {

// Eight digits padded with zeros; the cast to unsigned keeps failure codes from printing as
// negative, so E_FAIL reads 0x80004005.
QString hex(HRESULT hr) { return QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0')); }

}  // namespace

// Each opening method calls this before it asks for the filter graph, so it runs again for every
// graph a program opens.
void RegisterIntegrationClasses() {
  RegisterDShowBaseClasses();
  RegisterGraphClasses();
  RegisterSystemFilters();
  RegisterRendererFilters();
  // The parsers' open routines under the splitter's class ids, as the program registers them.
  RegisterSplitterOpenRoutines();
}

// Streaming stops first, then the filters leave the graph from the recorders back to the source,
// and only then are the references dropped, the graph's last.
TPlaybackGraph::~TPlaybackGraph() {
  Stop();
  if (FGraph) {
    // Taking the filters out breaks every connection before the objects go.
    for (auto& f : FSinkRefs) FGraph->RemoveFilter(f.Get());
    if (FSplitterRef) FGraph->RemoveFilter(FSplitterRef.Get());
    if (FDemuxRef) FGraph->RemoveFilter(FDemuxRef.Get());
    if (FSourceRef) FGraph->RemoveFilter(FSourceRef.Get());
  }
  FSinkRefs.clear();
  FSplitterRef = nullptr;
  FDemuxRef = nullptr;
  FSourceRef = nullptr;
  FGraph = nullptr;
}

// Each step reports its own failure and returns at once; what was made by then stays in the
// members, and the destructor takes it down.
bool TPlaybackGraph::Open(const QString& file, QString* error, REFCLSID splitter) {
  auto fail = [error](const QString& why, HRESULT hr) {
    if (error) *error = why + QStringLiteral(" (") + hex(hr) + QLatin1Char(')');
    return false;
  };
  RegisterIntegrationClasses();
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                                reinterpret_cast<void**>(FGraph.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return fail(QStringLiteral("no filter graph"), hr);

  // The readers receive the address of hr, so it starts as a success and is checked after
  // construction. The "://" test comes first: an address that ends in ".iso" still goes to the URL
  // reader.
  hr = S_OK;
  // A network address is read by the URL reader, a disc image by its reader, a file by the
  // file source.
  TAsyncFileReader* source =
      file.contains(QStringLiteral("://"))       ? new TURLFileReader("URL Reader", nullptr, new TAsyncIo(nullptr), &hr)
      : file.endsWith(QLatin1String(".iso"))     ? static_cast<TAsyncFileReader*>(new TISOFileReader("ISO Reader", nullptr, new TAsyncIo(nullptr), &hr))
                                                 : new TAsyncFileReader("File Source (Async.)", nullptr, new TAsyncIo(nullptr), &hr, 0);
  // The reference is taken before hr is checked, so a reader whose construction failed has an
  // owner too.
  FSourceRef = static_cast<IBaseFilter*>(source);
  if (FAILED(hr)) return fail(QStringLiteral("file source not made"), hr);
  hr = source->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr);
  if (FAILED(hr)) return fail(QStringLiteral("file source cannot load ") + file, hr);
  hr = FGraph->AddFilter(FSourceRef.Get(), u"File Source");
  if (FAILED(hr)) return fail(QStringLiteral("file source not added"), hr);

  // FSplitter is a plain pointer for reaching the pins; FSplitterRef holds the reference that
  // keeps the object alive.
  FSplitter = new TMultiSplitter(splitter, HWND(0));
  FSplitterRef = static_cast<IBaseFilter*>(FSplitter);
  hr = FGraph->AddFilter(FSplitterRef.Get(), u"Splitter");
  if (FAILED(hr)) return fail(QStringLiteral("splitter not added"), hr);

  const auto outs = FilterPins(FSourceRef.Get(), PINDIR_OUTPUT);
  if (outs.empty()) return fail(QStringLiteral("file source has no output pin"), E_UNEXPECTED);
  // ConnectDirect puts no other filter in between. The connection must precede addSinks, which
  // looks at the splitter's output pins.
  hr = FGraph->ConnectDirect(outs.front().Get(), FSplitter->FInput.get(), nullptr);
  if (FAILED(hr)) return fail(QStringLiteral("splitter did not open the file behind the source"), hr);

  return addSinks(error);
}

// No source filter is made here, so FSourceRef stays empty and the splitter gets the path itself.
bool TPlaybackGraph::Load(const QString& file, QString* error, REFCLSID splitter) {
  RegisterIntegrationClasses();
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                                reinterpret_cast<void**>(FGraph.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) {
    if (error) *error = QStringLiteral("no filter graph (") + hex(hr) + QLatin1Char(')');
    return false;
  }
  FSplitter = new TMultiSplitter(splitter, HWND(0));
  FSplitterRef = static_cast<IBaseFilter*>(FSplitter);
  // The || stops at the first failure, so hr holds the code of the step that failed.
  if (FAILED(hr = FGraph->AddFilter(FSplitterRef.Get(), u"Splitter")) ||
      FAILED(hr = FSplitter->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr))) {
    if (error) *error = QStringLiteral("splitter did not load ") + file + QStringLiteral(" (") + hex(hr) + QLatin1Char(')');
    return false;
  }
  return addSinks(error);
}

// With the splitter, its video and audio pins each get a recorder if present. Otherwise the output
// pins of the demultiplexer, or of the source when there is none, are recorded in turn.
bool TPlaybackGraph::addSinks(QString* error) {
  auto fail = [error](const QString& why, HRESULT hr) {
    if (error) *error = why + QStringLiteral(" (") + hex(hr) + QLatin1Char(')');
    return false;
  };
  if (FSplitter) {
    if (FSplitter->FVideoPin && !(FVideoSink = addSink(FSplitter->FVideoPin, FSplitter->FVideoPin->Name(), error)))
      return false;
    if (FSplitter->FAudioPin && !(FAudioSink = addSink(FSplitter->FAudioPin, FSplitter->FAudioPin->Name(), error)))
      return false;
  } else {
    int n = 0;
    for (const ComPtr<IPin>& out : FilterPins(FDemuxRef ? FDemuxRef.Get() : FSourceRef.Get(), PINDIR_OUTPUT)) {
      TRecordingRenderer* sink = addSink(out.Get(), QStringLiteral("Recorder %1").arg(++n), error);
      if (!sink) return false;
      AM_MEDIA_TYPE mt{};
      // The type is known once the pin is connected, hence after addSink. The first video and the
      // first audio stream become the named recorders; further ones stay in FSinks only. The media
      // type is a copy that has to be freed.
      if (SUCCEEDED(out->ConnectionMediaType(&mt))) {
        if (mt.majortype == MEDIATYPE_Video && !FVideoSink) FVideoSink = sink;
        if (mt.majortype == MEDIATYPE_Audio && !FAudioSink) FAudioSink = sink;
        FreeMediaType(mt);
      }
    }
  }
  if (!FVideoSink && !FAudioSink && FSinks.empty()) return fail(QStringLiteral("splitter made no output pin"), E_UNEXPECTED);

  auto filter = QueryAs<IMediaFilter>(FGraph.Get());
  if (!filter) return fail(QStringLiteral("graph has no IMediaFilter"), E_NOINTERFACE);
  // Without a reference clock, samples are not held back until their presentation time, so a run
  // need not last as long as the media.
  const HRESULT hr = filter->SetSyncSource(nullptr);
  if (FAILED(hr)) return fail(QStringLiteral("graph kept its clock"), hr);
  return true;
}

TRecordingRenderer* TPlaybackGraph::addSink(IPin* pin, const QString& name, QString* error) {
  auto* sink = new TRecordingRenderer();
  // FSinkRefs owns the recorder from here, even if connecting fails; FSinks lists only those that
  // were connected.
  FSinkRefs.emplace_back(static_cast<IBaseFilter*>(sink));
  const QString filterName = name == QStringLiteral("Video Out")   ? QStringLiteral("Video Recorder")
                             : name == QStringLiteral("Audio Out") ? QStringLiteral("Audio Recorder")
                                                                   : name;
  HRESULT hr = FGraph->AddFilter(FSinkRefs.back().Get(), reinterpret_cast<LPCWSTR>(filterName.utf16()));
  if (SUCCEEDED(hr)) hr = FGraph->ConnectDirect(pin, sink->InputPin(), nullptr);
  if (FAILED(hr)) {
    if (error) *error = QStringLiteral("recording renderer not connected to %1 (%2)").arg(name, hex(hr));
    return nullptr;
  }
  FSinks.push_back(sink);
  return sink;
}

// After construction, each step runs only if hr is still a success, so the first failure passes
// through to the single message at the end.
bool TPlaybackGraph::OpenBehindSource(const QString& file, IBaseFilter* demux, QString* error) {
  RegisterIntegrationClasses();
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                                reinterpret_cast<void**>(FGraph.ReleaseAndGetAddressOf()));
  auto* source = new TAsyncFileReader("File Source (Async.)", nullptr, new TAsyncIo(nullptr), &hr, 0);
  FSourceRef = static_cast<IBaseFilter*>(source);
  // Kept so that addSinks takes the output pins from this filter instead of the source.
  FDemuxRef = demux;
  if (SUCCEEDED(hr)) hr = source->Load(reinterpret_cast<LPCOLESTR>(file.utf16()), nullptr);
  if (SUCCEEDED(hr)) hr = FGraph->AddFilter(FSourceRef.Get(), u"File Source");
  if (SUCCEEDED(hr)) hr = FGraph->AddFilter(demux, u"Demux");
  const auto outs = FilterPins(FSourceRef.Get(), PINDIR_OUTPUT);
  const auto ins = FilterPins(demux, PINDIR_INPUT);
  if (SUCCEEDED(hr)) hr = outs.empty() || ins.empty() ? E_UNEXPECTED : FGraph->ConnectDirect(outs.front().Get(), ins.front().Get(), nullptr);
  if (FAILED(hr)) {
    if (error) *error = QStringLiteral("the filter did not open the file behind the source (") + hex(hr) + QLatin1Char(')');
    return false;
  }
  return addSinks(error);
}

// For a source that offers its streams on its own output pins; FSplitter and FDemuxRef stay empty,
// which leads addSinks to those pins.
bool TPlaybackGraph::OpenSource(IBaseFilter* source, QString* error) {
  RegisterIntegrationClasses();
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                                reinterpret_cast<void**>(FGraph.ReleaseAndGetAddressOf()));
  if (SUCCEEDED(hr)) {
    FSourceRef = source;
    hr = FGraph->AddFilter(source, u"Source");
  }
  if (FAILED(hr)) {
    if (error) *error = QStringLiteral("source not added (") + hex(hr) + QLatin1Char(')');
    return false;
  }
  return addSinks(error);
}

HRESULT TPlaybackGraph::Pause() { return FGraph ? QueryAs<IMediaControl>(FGraph.Get())->Pause() : E_UNEXPECTED; }
HRESULT TPlaybackGraph::Run() { return FGraph ? QueryAs<IMediaControl>(FGraph.Get())->Run() : E_UNEXPECTED; }

// Recorders are released from their hold before the graph is told to stop. Works on a graph that
// was never made, as the destructor needs after a failed opening.
void TPlaybackGraph::Stop() {
  if (FVideoSink) FVideoSink->ReleaseHold();
  if (FAudioSink) FAudioSink->ReleaseHold();
  if (FGraph) QueryAs<IMediaControl>(FGraph.Get())->Stop();
}

// Returns S_OK on completion, a failure code on an abort event, and E_ABORT when the time runs
// out.
HRESULT TPlaybackGraph::WaitForComplete(int seconds) {
  auto events = QueryAs<IMediaEvent>(FGraph.Get());
  if (!events) return E_NOINTERFACE;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < limit) {
    LONG code;
    LONG_PTR p1, p2;
    // Waits at most 20 ms, so the time limit is looked at again even when no event comes.
    if (events->GetEvent(&code, &p1, &p2, 20) != S_OK) continue;
    // Every event fetched has its parameters freed, including those the loop ignores.
    events->FreeEventParams(code, p1, p2);
    if (code == EC_COMPLETE) return S_OK;
    // An abort must not look like success: if the first parameter is no failure code, E_FAIL is
    // returned.
    if (code == EC_ERRORABORT || code == EC_USERABORT) return FAILED(HRESULT(p1)) ? HRESULT(p1) : E_FAIL;
  }
  return E_ABORT;
}

// Gives an empty pointer when there is no suitable pin, which seek turns into E_NOINTERFACE.
ComPtr<IMediaSeeking> TPlaybackGraph::SplitterSeeking() const {
  if (!FSplitter) {
    // A source that demuxes itself: the output its video (else audio) recorder is on.
    TRecordingRenderer* sink = FVideoSink ? FVideoSink : FAudioSink;
    ComPtr<IPin> out;
    // Goes from the recorder's input back to the output pin that feeds it, since seeking is asked
    // of the upstream side.
    if (!sink || FAILED(sink->InputPin()->ConnectedTo(out.ReleaseAndGetAddressOf()))) return {};
    return QueryAs<IMediaSeeking>(out.Get());
  }
  TMultiOutputPin* pin = FSplitter->FVideoPin ? FSplitter->FVideoPin : FSplitter->FAudioPin;
  return pin ? QueryAs<IMediaSeeking>(static_cast<IPin*>(pin)) : ComPtr<IMediaSeeking>();
}

HRESULT TPlaybackGraph::seek(std::int64_t time, DWORD flags) {
  ComPtr<IMediaSeeking> seeking = SplitterSeeking();
  if (!seeking) return E_NOINTERFACE;
  // SetPositions takes a pointer and may write through it, so it gets a copy. Only the start
  // moves; the stop position is left as it was.
  LONGLONG current = time;
  return seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning | flags, nullptr, AM_SEEKING_NoPositioning);
}
