// Switching to an audio stream the connected decoder refuses: the chain is rebuilt in the graph.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <cstdlib>
#include "SplitterRig.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/graph/GraphClasses.h"

namespace {
constexpr GUID kClsidRenderSink = "{5E1D0C0A-77A2-4C4B-9E0E-2B55A1F0C004}"_guid;

// The list takes no references, so an entry is usable only while something else keeps its filter
// alive; here that is the graph holding the rebuilt chain.
std::mutex gMadeLock;
std::vector<TTestSink*> gMade;

HRESULT createRenderSink(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* sink = new TTestSink();
  {
    std::lock_guard<std::mutex> g(gMadeLock);
    gMade.push_back(sink);
  }
  // The new sink starts with no references. Holding one across the query means a failed query ends
  // with the sink freed by the release below, and a successful one leaves the caller with the only
  // reference.
  sink->NonDelegatingAddRef();
  HRESULT hr = sink->NonDelegatingQueryInterface(riid, ppv);
  sink->NonDelegatingRelease();
  return hr;
}

template <class I>
ComPtr<I> as(IUnknown* unk) {
  ComPtr<I> p;
  if (unk) unk->QueryInterface(I::iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()));
  return p;
}
}  // namespace

TEST(StreamSelectionRebuild, RefusedTypeRebuildsTheDecoderChain) {
  QTemporaryDir config;
  setenv("ZUV_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  RegisterGraphClasses();
  RegisterFakeFormat();
  // Static, so repeating the test in one process registers the factory once.
  static const DWORD cookie = RegisterClassFactory(kClsidRenderSink, &createRenderSink);
  ASSERT_NE(cookie, 0u);
  {
    std::lock_guard<std::mutex> g(gMadeLock);
    // Drops entries from an earlier run, so the size check further down counts this run's sinks
    // only.
    gMade.clear();
  }
  {
    ComPtr<IFilterMapper2> mapper;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                               reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf())),
              S_OK);
    // GUID_NULL as subtype is a wildcard: the sink is offered for audio of whatever format.
    static const REGPINTYPES types[] = {{&MEDIATYPE_Audio, &GUID_NULL}};
    const REGFILTERPINS2 pins[] = {{REG_PINFLAG_B_RENDERER, 1, 1, types, 0, nullptr, nullptr}};
    REGFILTER2 rf{};
    rf.dwVersion = 2;
    // Automatic connection passes over filters at or below MERIT_DO_NOT_USE; this merit makes the
    // sink a candidate when the chain is rebuilt.
    rf.dwMerit = MERIT_NORMAL;
    rf.cPins2 = 1;
    rf.rgPins2 = pins;
    ASSERT_EQ(mapper->RegisterFilter(kClsidRenderSink, u"Render Sink", nullptr, nullptr, nullptr, &rf), S_OK);
  }
  // Taken before the graph exists and compared after its scope closes, so a thread that outlives
  // the graph and its filters shows up as a difference.
  const int threadsBefore = ThreadCount();
  {
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                               reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())),
              S_OK);
    TFakeFile f = AvFile(30);
    f.streams.push_back({1, 2, 0x55, 0x55, 1, 48000, 0, 0, 0, {}, {}});
    // The payload marks the stream, which lets the check at the end tell its packets from those of
    // the first audio stream.
    for (int i = 0; i < 30; ++i) f.packets.push_back({1, 2, i * 0.024, 1, QByteArray("second-audio")});
    auto* reader = new TTestReader(f.Bytes());
    auto* splitter = new TMultiSplitter(CLSID_TestFakeSplitter, HWND(0));
    auto* video = new TTestSink();
    auto* decoder = new TTestSink();
    // The pin still connects, but answers S_FALSE to a new type once connected, so the switch
    // cannot be done by changing the type in place.
    decoder->Pin()->acceptChanges = false;
    // Our references first: a zero-count object would be freed by the graph's first query.
    const ComPtr<IBaseFilter> refs[] = {ComPtr<IBaseFilter>(reader), ComPtr<IBaseFilter>(splitter),
                                        ComPtr<IBaseFilter>(video), ComPtr<IBaseFilter>(decoder)};
    ASSERT_EQ(graph->AddFilter(reader, u"Reader"), S_OK);
    ASSERT_EQ(graph->AddFilter(splitter, u"Splitter"), S_OK);
    ASSERT_EQ(graph->AddFilter(video, u"Video Sink"), S_OK);
    ASSERT_EQ(graph->AddFilter(decoder, u"Audio Decoder"), S_OK);
    // ConnectDirect adds no filters in between, so the audio chain to be replaced is exactly one
    // filter on splitter pin 1.
    ASSERT_EQ(graph->ConnectDirect(reader->GetPin(0), splitter->FInput.get(), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(splitter->GetPin(0), video->Pin(), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(splitter->GetPin(1), decoder->Pin(), nullptr), S_OK);
    ComPtr<IMediaControl> control = as<IMediaControl>(graph.Get());
    ASSERT_TRUE(control);
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    // The first audio stream plays to its end before the switch, so the switch happens in a graph
    // that is running but has already delivered everything.
    ASSERT_TRUE(decoder->Pin()->WaitFor([&] { return decoder->Pin()->endOfStream > 0; }));

    ASSERT_EQ(splitter->Enable(1, AMSTREAMSELECTENABLE_ENABLE), S_OK);
    ComPtr<IBaseFilter> gone;
    EXPECT_NE(graph->FindFilterByName(u"Audio Decoder", gone.ReleaseAndGetAddressOf()), S_OK);
    TTestSink* rebuilt = nullptr;
    {
      std::lock_guard<std::mutex> g(gMadeLock);
      // Sinks made with new above do not pass through the factory, so a single entry means one
      // replacement was created, not several attempts.
      ASSERT_EQ(gMade.size(), 1u);
      rebuilt = gMade[0];
    }
    EXPECT_EQ(splitter->GetPin(1)->GetConnected(), static_cast<IPin*>(rebuilt->Pin()));
    EXPECT_EQ(rebuilt->Pin()->CurrentMediaType().subtype, FourCCGuid(DWORD(0x55)));
    OAFilterState state = State_Stopped;
    // Waits up to 1000 ms for a pending state change; the rebuild has to leave the graph running
    // without another Run.
    control->GetState(1000, &state);
    EXPECT_EQ(state, State_Running);
    ASSERT_TRUE(rebuilt->Pin()->WaitFor([&] { return rebuilt->Pin()->endOfStream > 0; }));
    {
      // The pin's lock is taken because samples is filled from the delivering thread. The
      // emptiness check comes first, as the loop would pass on an empty list.
      std::lock_guard<std::mutex> g(rebuilt->Pin()->m);
      ASSERT_FALSE(rebuilt->Pin()->samples.empty());
      for (const TReceived& r : rebuilt->Pin()->samples) EXPECT_EQ(r.data, QByteArray("second-audio"));
    }
    control->Stop();
  }
  EXPECT_EQ(ThreadCount(), threadsBefore);
  unsetenv("ZUV_CONFIG_HOME");
}
