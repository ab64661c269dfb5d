// The capture objects in graphs: the tee copies to every output and keeps one free; a network
// provider takes only its own kind of space and tunes the device behind it, which then sends that
// frequency's stream; the capture graph builder finds interfaces around a device.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "platform/com/Bstr.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/bda/TuningObjects.h"
#include "platform/dshow/capture/CaptureGraphBuilder.h"
#include "platform/dshow/capture/InfTee.h"
#include "platform/dshow/capture/NetworkProvider.h"
#include "platform/dshow/graph/FilterGraph.h"
#include "platform/dshow/graph/PinUtil.h"
#include "tests/integration/DemuxOutputs.h"
#include "tests/support/FakeTvDevices.h"
#include "tests/support/PushSourceFilter.h"

namespace {

// Builds 188-byte blocks that each start with 0x47; the other bytes depend on position and seed,
// so seed 3 gives 0x47, 10, 17, 24 and so on. The byte pattern moves on by 188 * 7 mod 256 = 36
// from one block to the next, so a lost or swapped neighbouring block shows in a comparison.
QByteArray patternBytes(int packets, std::uint8_t seed) {
  QByteArray b(packets * 188, Qt::Uninitialized);
  for (int i = 0; i < b.size(); ++i) b[i] = char(i % 188 == 0 ? 0x47 : (i * 7 + seed) & 0xFF);
  return b;
}

// Gives each test a fresh graph and the registered classes. Registration comes first in SetUp
// because Create finds the objects through CoCreateInstance.
class CaptureObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterInfTee();
    RegisterNetworkProviders();
    RegisterCaptureGraphBuilder();
    RegisterBdaTuningClasses();
    ASSERT_EQ(CreateFilterGraph(nullptr, IGraphBuilder::iid, reinterpret_cast<void**>(FGraph.ReleaseAndGetAddressOf())), S_OK);
  }
  // Drops the result code: on failure the pointer stays null, so the callers test the pointer
  // before they use it.
  template <class I>
  ComPtr<I> Create(REFCLSID clsid) {
    ComPtr<I> p;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(p.ReleaseAndGetAddressOf()));
    return p;
  }
  // FRefs takes a reference before the graph sees the renderer. The raw pointer handed back
  // therefore stays usable until the fixture goes, whatever the graph does with the filter.
  TRecordingRenderer* Recorder(const char16_t* name) {
    auto* r = new TRecordingRenderer;
    FRefs.emplace_back(static_cast<IBaseFilter*>(r));
    FGraph->AddFilter(r, name);
    return r;
  }
  // A space of the network type with a DVB-T locator as its default.
  ComPtr<ITuningSpace> Space(REFCLSID network) {
    auto space = Create<ITuningSpace>(CLSID_DVBTuningSpace);
    auto locator = Create<ILocator>(CLSID_DVBTLocator);
    if (!space || !locator) return nullptr;
    // The string stays the caller's after the put, so it is freed here.
    BSTR type = SysAllocString(GuidToString(network).toUpper());
    space->put_NetworkType(type);
    SysFreeString(type);
    space->put_DefaultLocator(locator.Get());
    return space;
  }
  // Members are destroyed in reverse order: FRefs lets its filters go first, and the graph is
  // released after them.
  ComPtr<IGraphBuilder> FGraph;
  std::vector<ComPtr<IBaseFilter>> FRefs;
};

// Connects two recorders to one tee and sends one stream through it; both must receive the same
// bytes and a single end of stream.
TEST_F(CaptureObjects, TeeCopiesToEveryOutputAndKeepsOneFree) {
  auto* source = new TPushSource;
  FRefs.emplace_back(static_cast<IBaseFilter*>(source));
  auto tee = Create<IBaseFilter>(CLSID_InfTee);
  ASSERT_TRUE(tee);
  FGraph->AddFilter(source, u"source");
  FGraph->AddFilter(tee.Get(), u"Inf Tee");
  TRecordingRenderer* a = Recorder(u"a");
  TRecordingRenderer* b = Recorder(u"b");
  // The cast holds because the class id is registered in this process for the tee's own class; it
  // gives the test GetPin and GetPinCount.
  auto* teeFilter = static_cast<TInfTee*>(tee.Get());
  // No output takes a type before the input has one.
  EXPECT_TRUE(FAILED(FGraph->ConnectDirect(teeFilter->GetPin(1), a->GetPin(0), nullptr)));
  ASSERT_EQ(FGraph->ConnectDirect(source->FPin.get(), teeFilter->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(FGraph->ConnectDirect(teeFilter->GetPin(1), a->GetPin(0), nullptr), S_OK);
  // The input, the output just connected and a new free output. Each further connection adds one
  // more, so the next count is 4 and pin 3 is the free one.
  ASSERT_EQ(teeFilter->GetPinCount(), 3);
  ASSERT_EQ(FGraph->ConnectDirect(teeFilter->GetPin(2), b->GetPin(0), nullptr), S_OK);
  EXPECT_EQ(teeFilter->GetPinCount(), 4);
  EXPECT_FALSE(teeFilter->GetPin(3)->IsConnected());

  const QByteArray bytes = patternBytes(1000, 3);
  ASSERT_TRUE(SUCCEEDED(RunWithoutClock(FGraph.Get())));
  ASSERT_EQ(source->FPin->SendAll(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), S_OK);
  source->FPin->DeliverEndOfStream();
  QueryAs<IMediaControl>(FGraph.Get())->Stop();
  // The samples are joined before comparing, so the check does not depend on how the bytes were
  // split between them.
  EXPECT_EQ(JoinedBytes(a->Samples()), bytes);
  EXPECT_EQ(JoinedBytes(b->Samples()), bytes);
  EXPECT_EQ(a->EndsOfStream(), 1);
  EXPECT_EQ(b->EndsOfStream(), 1);
}

// Follows a tune request from the provider to the fake device's nodes, then checks that the stream
// belongs to the requested frequency and that the builder can find both ends of the connection.
TEST_F(CaptureObjects, ProviderTunesTheDeviceBehindIt) {
  QTemporaryDir dir;
  // The two streams differ in length (56400 and 37600 bytes) as well as in seed, so data of the
  // wrong frequency cannot pass for the right one.
  const QByteArray first = patternBytes(300, 1), second = patternBytes(200, 9);
  for (const auto& [name, bytes] : {std::pair{"a.ts", first}, std::pair{"b.ts", second}}) {
    // The file object ends with each turn of the loop, which closes the file and writes out its
    // data before the tuner is asked to play it.
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  faketv::TFakeTvRegistration registration(CLSID_VideoInputDeviceCategory);
  // The keys are carrier frequencies in kHz, the unit the locator takes below: 858000 is 858 MHz.
  faketv::TFakeBdaTuner::SetFile(858000, dir.filePath(QStringLiteral("a.ts")));
  faketv::TFakeBdaTuner::SetFile(474000, dir.filePath(QStringLiteral("b.ts")));

  auto provider = Create<IBaseFilter>(CLSID_DVBTNetworkProvider);
  auto device = Create<IBaseFilter>(faketv::CLSID_FakeBdaTuner);
  ASSERT_TRUE(provider && device);
  auto* tuner = static_cast<faketv::TFakeBdaTuner*>(device.Get());
  FGraph->AddFilter(provider.Get(), u"DVB-T Network Provider");
  FGraph->AddFilter(device.Get(), u"Fake DVB Tuner");
  // The provider reaches the device through this connection, so it is made before the first
  // request.
  ASSERT_EQ(FGraph->ConnectDirect(FilterPins(provider.Get(), PINDIR_OUTPUT).at(0).Get(), tuner->GetPin(0), nullptr), S_OK);
  TRecordingRenderer* sink = Recorder(u"sink");
  ASSERT_EQ(FGraph->ConnectDirect(tuner->GetPin(1), sink->GetPin(0), nullptr), S_OK);

  auto network = QueryAs<ITuner>(provider.Get());
  ASSERT_TRUE(network);
  ComPtr<ITuneRequest> request;
  // A space of another network, and a request before any space.
  EXPECT_EQ(network->put_TuningSpace(Space(CLSID_DVBCNetworkProvider).Get()), E_INVALIDARG);
  ComPtr<ITuningSpace> space = Space(CLSID_DVBTNetworkProvider);
  ASSERT_TRUE(space);
  ASSERT_EQ(space->CreateTuneRequest(request.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(network->put_TuneRequest(request.Get()), E_UNEXPECTED);
  ASSERT_EQ(network->put_TuningSpace(space.Get()), S_OK);
  ComPtr<ILocator> locator = Create<ILocator>(CLSID_DVBTLocator);
  ASSERT_TRUE(locator);
  // The request has been given no locator yet, and the default one of the space had no frequency
  // set.
  EXPECT_EQ(network->put_TuneRequest(request.Get()), E_INVALIDARG);
  locator->put_CarrierFrequency(858000);
  QueryAs<IDVBTLocator>(locator.Get())->put_Bandwidth(8);
  request->put_Locator(locator.Get());
  ASSERT_EQ(network->put_TuneRequest(request.Get()), S_OK);
  // The settings are in the nodes although the graph has not run yet: tuning does not wait for
  // streaming. One commit also shows that the refused requests committed nothing.
  EXPECT_EQ(tuner->Nodes->Frequency, 858000u);
  EXPECT_EQ(tuner->Nodes->Bandwidth, 8u);
  EXPECT_EQ(tuner->Commits, 1);

  ASSERT_TRUE(SUCCEEDED(RunWithoutClock(FGraph.Get())));
  // Stopping before the end has arrived could cut the recording short and fail the comparison.
  ASSERT_TRUE(sink->WaitForEndSinceFlush());
  QueryAs<IMediaControl>(FGraph.Get())->Stop();
  EXPECT_EQ(JoinedBytes(sink->Samples()), first);

  // The capture graph builder finds the provider's tuning upstream of the device only.
  auto builder = Create<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2);
  ASSERT_TRUE(builder);
  ASSERT_EQ(builder->SetFiltergraph(FGraph.Get()), S_OK);
  ComPtr<ITuner> found;
  EXPECT_EQ(builder->FindInterface(nullptr, nullptr, device.Get(), IID_PPV_ARGS(found.ReleaseAndGetAddressOf())), S_OK);
  // Compares object identity, so a second object with the same interface would not do.
  EXPECT_TRUE(SameObject(found.Get(), network.Get()));
  EXPECT_EQ(builder->FindInterface(&LOOK_DOWNSTREAM_ONLY, nullptr, device.Get(), IID_PPV_ARGS(found.ReleaseAndGetAddressOf())),
            E_NOINTERFACE);
  // Seen from the provider, the device lies downstream, so the same direction that failed above
  // now finds the device's topology.
  ComPtr<IBDA_Topology> topology;
  EXPECT_EQ(builder->FindInterface(&LOOK_DOWNSTREAM_ONLY, nullptr, provider.Get(), IID_PPV_ARGS(topology.ReleaseAndGetAddressOf())),
            S_OK);
}

// The same category is asked for twice with different media types; only the type that the device's
// output offers leads to the tuner interface.
TEST_F(CaptureObjects, CaptureBuilderAsksForAnOutputOfTheType) {
  faketv::TFakeTvRegistration registration(CLSID_VideoInputDeviceCategory);
  auto device = Create<IBaseFilter>(faketv::CLSID_FakeCapture);
  auto builder = Create<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2);
  ASSERT_TRUE(device && builder);
  FGraph->AddFilter(device.Get(), u"Fake Capture");
  builder->SetFiltergraph(FGraph.Get());
  // A builder keeps its first graph: a second call is refused even with the same graph.
  EXPECT_EQ(builder->SetFiltergraph(FGraph.Get()), E_UNEXPECTED);
  ComPtr<IAMTVTuner> tuner;
  EXPECT_EQ(builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, device.Get(), IID_PPV_ARGS(tuner.ReleaseAndGetAddressOf())),
            S_OK);
  EXPECT_EQ(builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Interleaved, device.Get(),
                                   IID_PPV_ARGS(tuner.ReleaseAndGetAddressOf())),
            E_NOINTERFACE);
  ComPtr<IGraphBuilder> graph;
  EXPECT_EQ(builder->GetFiltergraph(graph.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(graph.Get(), FGraph.Get());
}

}  // namespace
