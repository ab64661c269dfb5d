// The digital-TV tuner bridge: channels of each network's plan reach the network provider as
// tune requests, or the device's control nodes directly; the player's tuning spaces are
// registered once; the graph's devices give their control nodes.
#include <QStringList>
#include <gtest/gtest.h>
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/bda/TuningObjects.h"
#include "platform/dshow/graph/FilterGraph.h"
#include "sources/tv/BDATVTuner.h"
#include "sources/tv/BdaGraphServices.h"

namespace {

// A network provider: keeps the last request.
class TFakeProvider final : public TComObject<TBCUnknown, ITuner> {
 public:
  // The getters only satisfy the interface; what the tests look at arrives through
  // put_TuneRequest.
  HRESULT get_TuningSpace(ITuningSpace**) override { return E_NOTIMPL; }
  HRESULT put_TuningSpace(ITuningSpace*) override { return E_NOTIMPL; }
  HRESULT get_TuneRequest(ITuneRequest**) override { return E_NOTIMPL; }
  HRESULT put_TuneRequest(ITuneRequest* r) override {
    // Kept so that Tuned can read the locator after the tuner has returned.
    Request = r;
    ++Requests;
    return S_OK;
  }
  ComPtr<ITuneRequest> Request;
  int Requests = 0;
};

// A device's control nodes in one object: every call is written down.
class TFakeNodes final
    : public TComObject<TBCUnknown, IBDA_DeviceControl, IBDA_FrequencyFilter, IBDA_DigitalDemodulator, IBDA_LNBInfo> {
 public:
  // The comma expression writes the entry and then yields S_OK, as in the other logged setters.
  HRESULT StartChanges() override { return Log << QStringLiteral("start"), S_OK; }
  // Leaves no entry, so the expected logs say nothing about whether changes were checked.
  HRESULT CheckChanges() override { return S_OK; }
  HRESULT CommitChanges() override { return Log << QStringLiteral("commit"), S_OK; }
  HRESULT put_Frequency(ULONG v) override { return Log << QStringLiteral("frequency %1").arg(v), S_OK; }
  HRESULT put_Polarity(Polarisation v) override { return Log << QStringLiteral("polarity %1").arg(int(v)), S_OK; }
  HRESULT put_Bandwidth(ULONG v) override { return Log << QStringLiteral("bandwidth %1").arg(v), S_OK; }
  HRESULT put_FrequencyMultiplier(ULONG v) override { return Log << QStringLiteral("multiplier %1").arg(v), S_OK; }
  // The enumeration is logged as a number, so a modulation that is not set appears as -1.
  HRESULT put_ModulationType(ModulationType* v) override { return Log << QStringLiteral("modulation %1").arg(int(*v)), S_OK; }
  HRESULT put_SymbolRate(ULONG* v) override { return Log << QStringLiteral("symbols %1").arg(*v), S_OK; }
  HRESULT put_LocalOscilatorFrequencyLowBand(ULONG v) override { return Log << QStringLiteral("low %1").arg(v), S_OK; }
  HRESULT put_LocalOscilatorFrequencyHighBand(ULONG v) override { return Log << QStringLiteral("high %1").arg(v), S_OK; }
  HRESULT put_HighLowSwitchFrequency(ULONG v) override { return Log << QStringLiteral("switch %1").arg(v), S_OK; }
  // Entries stand in call order, and the tests compare the whole list, so an extra, absent or
  // swapped call fails them.
  QStringList Log;
};

class BDATVTunerTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; Make depends on it, since it looks the tuning
  // spaces up by name.
  static void SetUpTestSuite() {
    RegisterBdaTuningClasses();
    RegisterTuningSpaces();
  }
  // The tuner of a network kind over the registered space, a fake provider and fake nodes.
  ComPtr<TBDATVTuner> Make(int kind, const char16_t* space, bool direct = false) {
    // Each Make replaces FSpace, so a test with several tuners inspects the space of the one made
    // last.
    FSpace = FindTuningSpace(QString::fromUtf16(space));
    // One fake object stands in all four node lists, which brings the calls to every control into
    // a single ordered log. The cast names one interface, because the object has an IUnknown base
    // through each of them.
    const TInterfaceList nodes{ComPtr<IUnknown>(static_cast<IBDA_DeviceControl*>(FNodes.Get()))};
    return ComPtr<TBDATVTuner>(new TBDATVTuner(kind, direct, FSpace.Get(), FProvider.Get(), nodes, nodes, nodes, nodes));
  }
  // The locator of the provider's last request.
  ComPtr<ILocator> Tuned() {
    ComPtr<ILocator> l;
    // Null as long as no request has arrived.
    if (FProvider->Request) FProvider->Request->get_Locator(l.ReleaseAndGetAddressOf());
    return l;
  }
  long Frequency() {
    // Stays 0 without a locator, so a request that never came shows as a wrong frequency instead
    // of a crash.
    long f = 0;
    if (auto l = Tuned()) l->get_CarrierFrequency(&f);
    return f;
  }
  ComPtr<TFakeProvider> FProvider{new TFakeProvider};
  ComPtr<TFakeNodes> FNodes{new TFakeNodes};
  ComPtr<ITuningSpace> FSpace;
};

TEST_F(BDATVTunerTest, ChannelsOfEachPlanBecomeTuneRequests) {
  auto t = Make(3, u"Zuv-DVBt");
  ASSERT_TRUE(FSpace);
  // 200 lies beyond the terrestrial plan; the tuner is expected to settle on channel 57 at 858000
  // kHz.
  t->put_Channel(200, 0, 0);
  long channel = 0, bandwidth = 0;
  t->get_Channel(&channel, nullptr, nullptr);
  EXPECT_EQ(channel, 57);
  EXPECT_EQ(Frequency(), 858000);
  ComPtr<IDVBTLocator> dvbt;
  // The bandwidth exists only on the DVB-T locator, so the general one has to offer that interface
  // too.
  ASSERT_EQ(Tuned().As(dvbt), S_OK);
  dvbt->get_Bandwidth(&bandwidth);
  EXPECT_EQ(bandwidth, 8);

  auto c = Make(1, u"Zuv-DVBc");
  c->put_Channel(0, 0, 0);
  long symbols = 0;
  Tuned()->get_SymbolRate(&symbols);
  // Channel 0 of the cable request must arrive with the plan's symbol rate as well as its
  // frequency.
  EXPECT_EQ(Frequency(), 177500);
  EXPECT_EQ(symbols, 6900);

  auto s = Make(2, u"Zuv-DVBs");
  s->put_Channel(18, 0, 0);
  Polarisation polarisation = BDA_POLARISATION_NOT_SET;
  ComPtr<IDVBSLocator> dvbs;
  ASSERT_EQ(Tuned().As(dvbs), S_OK);
  dvbs->get_SignalPolarisation(&polarisation);
  Tuned()->get_SymbolRate(&symbols);
  // 11720000 kHz lies above the 11700000 kHz switch point checked below, so a receiver head works
  // with its high oscillator: 11720000 - 10600000 leaves 1120000 kHz for the cable.
  EXPECT_EQ(Frequency(), 11720000);
  EXPECT_EQ(polarisation, BDA_POLARISATION_LINEAR_H);
  EXPECT_EQ(symbols, 27500);
  ComPtr<IDVBSTuningSpace> space;
  ASSERT_EQ(FSpace.As(space), S_OK);
  // The oscillator values are read from the tuning space, since they describe the receiving head
  // and stay the same from channel to channel.
  long low = 0, high = 0, lnbSwitch = 0;
  space->get_LowOscillator(&low), space->get_HighOscillator(&high), space->get_LNBSwitch(&lnbSwitch);
  EXPECT_EQ(low, 9750000);
  EXPECT_EQ(high, 10600000);
  EXPECT_EQ(lnbSwitch, 11700000);
  EXPECT_TRUE(FNodes->Log.isEmpty());  // requests, not the nodes
  long mode = 0;
  // Another mode is asked for, yet the tuner must go on reporting digital TV.
  s->put_Mode(1);
  s->get_Mode(&mode);
  EXPECT_EQ(mode, AMTUNER_MODE_DTV);
}

TEST_F(BDATVTunerTest, AtscFollowsItsInput) {
  auto t = Make(4, u"Zuv-ATSC");
  // The input is chosen before the channel, because it decides which ATSC plan the number is
  // looked up in.
  t->put_InputType(0, TunerInputAntenna);
  t->put_Channel(1, 0, 0);
  long channel = 0, first = 0, last = 0;
  t->get_Channel(&channel, nullptr, nullptr);
  // Channel 1 is below the antenna plan, so the tuner reports 2, whereas the cable range further
  // down does begin at 1.
  EXPECT_EQ(channel, 2);
  EXPECT_EQ(Frequency(), 55250);
  t->put_Channel(14, 0, 0);
  EXPECT_EQ(Frequency(), 471250);
  // The cable plan retunes the same channel number.
  t->put_InputType(0, TunerInputCable);
  // No put_Channel comes in between: the change of input alone must send a new request, taking
  // channel 14 from 471250 to 121250 kHz.
  EXPECT_EQ(Frequency(), 121250);
  t->ChannelMinMax(&first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 158);
  ComPtr<IATSCTuningSpace> atsc;
  ASSERT_EQ(FSpace.As(atsc), S_OK);
  // The tuning space has to follow the input too, so its limits are compared with the same 1 and
  // 158 that ChannelMinMax gives.
  long min = 0, max = 0;
  atsc->get_MinPhysicalChannel(&min), atsc->get_MaxPhysicalChannel(&max);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 158);
}

TEST_F(BDATVTunerTest, DirectTuningSetsTheNodesAndCommits) {
  auto s = Make(2, u"Zuv-DVBs", true);
  s->put_Channel(18, 0, 0);
  // Direct tuning must leave the provider alone, although one was handed over.
  EXPECT_EQ(FProvider->Requests, 0);
  // The settings stand between start and commit so that the device takes them together. The
  // multiplier of 1000 turns kHz into Hz: 11720000 becomes 11.72 GHz. Polarity 1 is horizontal.
  EXPECT_EQ(FNodes->Log, (QStringList{"start", "multiplier 1000", "frequency 11720000", "polarity 1", "symbols 27500", "modulation -1",
                                      "low 9750000", "high 10600000", "switch 11700000", "commit"}));
  // Both tuners write to the same fake nodes, so the first one's entries have to go.
  FNodes->Log.clear();
  auto t = Make(3, u"Zuv-DVBt", true);
  t->put_Channel(9, 0, 0);
  // A terrestrial channel sets a bandwidth, but neither symbol rate nor polarity nor oscillators.
  EXPECT_EQ(FNodes->Log, (QStringList{"start", "multiplier 1000", "frequency 474000", "bandwidth 8", "commit"}));
  // Without a tuning space the request road is closed: the nodes are tuned.
  FNodes->Log.clear();
  // Direct tuning is off and a provider is present, but the space is null. Only the frequency
  // filter list is filled, so the log holds no start or commit.
  ComPtr<TBDATVTuner> bare(new TBDATVTuner(1, false, nullptr, FProvider.Get(), {}, {ComPtr<IUnknown>(static_cast<IBDA_FrequencyFilter*>(FNodes.Get()))}, {}, {}));
  bare->put_Channel(85, 0, 0);
  EXPECT_EQ(FNodes->Log, (QStringList{"multiplier 1000", "frequency 858000"}));
}

TEST_F(BDATVTunerTest, TuningSpacesAreRegisteredOnce) {
  ComPtr<ITuningSpaceContainer> spaces;
  ASSERT_EQ(CoCreateInstance(CLSID_SystemTuningSpaces, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(spaces.ReleaseAndGetAddressOf())), S_OK);
  long before = 0, after = 0;
  spaces->get_Count(&before);
  // The suite's set-up has already registered the four spaces, so the call below is a second
  // registration that must not add to them.
  EXPECT_EQ(before, 4);
  RegisterTuningSpaces();
  spaces->get_Count(&after);
  EXPECT_EQ(after, 4);
  ComPtr<ITuningSpace> dvbs = FindTuningSpace(QStringLiteral("Zuv-DVBs"));
  ASSERT_TRUE(dvbs);
  BSTR network = nullptr;
  dvbs->get_NetworkType(&network);
  EXPECT_EQ(BstrToQString(network), QStringLiteral("{FA4B375A-45B4-4D45-8440-263957B11623}"));
  // The string belongs to the caller; it is freed only after the comparison has used its converted
  // text.
  SysFreeString(network);
  ComPtr<ILocator> locator;
  dvbs->get_DefaultLocator(locator.ReleaseAndGetAddressOf());
  ASSERT_TRUE(locator);
  ModulationType modulation = BDA_MOD_NOT_SET;
  locator->get_Modulation(&modulation);
  EXPECT_EQ(modulation, BDA_MOD_QPSK);
}

// A device with a topology of two node types, one of them a frequency filter.
class TFakeDevice final : public TBCBaseFilter, public IBDA_Topology, public IBDA_DeviceControl {
 public:
  explicit TFakeDevice(REFCLSID clsid) : TBCBaseFilter("FakeDevice", nullptr, &FLock, clsid) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IBDA_Topology::iid) return GetInterface(static_cast<IBDA_Topology*>(this), ppv);
    if (riid == IBDA_DeviceControl::iid) return GetInterface(static_cast<IBDA_DeviceControl*>(this), ppv);
    return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  // The device shows no pins, so its nodes can be found only through the topology.
  int GetPinCount() override { return 0; }
  TBCBasePin* GetPin(int) override { return nullptr; }
  HRESULT GetNodeTypes(ULONG* count, ULONG, ULONG* types) override {
    *count = 2, types[0] = 7, types[1] = 9;
    return S_OK;
  }
  HRESULT GetNodeInterfaces(ULONG type, ULONG* count, ULONG, GUID* interfaces) override {
    *count = 1;
    // Type 7 gives the frequency filter and type 9 the LNB interface, but GetControlNode succeeds
    // for type 7 alone. An interface that is merely announced must therefore not be counted.
    interfaces[0] = type == 7 ? IBDA_FrequencyFilter::iid : IBDA_LNBInfo::iid;
    return S_OK;
  }
  HRESULT GetControlNode(ULONG in, ULONG out, ULONG type, IUnknown** node) override {
    // Control nodes are asked for between an input pin and an output pin; the fake knows just the
    // pair 0 and 1.
    if (in != 0 || out != 1) return E_INVALIDARG;
    *node = static_cast<IBDA_FrequencyFilter*>(Nodes.Get());
    (*node)->AddRef();
    return type == 7 ? S_OK : E_FAIL;
  }
  HRESULT StartChanges() override { return S_OK; }
  HRESULT CheckChanges() override { return S_OK; }
  HRESULT CommitChanges() override { return S_OK; }
  TBCCritSec FLock;
  ComPtr<TFakeNodes> Nodes{new TFakeNodes};
};

TEST(BdaGraphServices, NodesAndDeviceControlsOfTheGraph) {
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CreateFilterGraph(nullptr, IGraphBuilder::iid, reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())), S_OK);
  auto* tuner = new TFakeDevice("{11111111-2222-3333-4444-555555555555}"_guid);
  auto* demux = new TFakeDevice(CLSID_MPEG2Demultiplexer);
  // These references keep the raw pointers usable for the whole test.
  std::vector<ComPtr<IBaseFilter>> refs{ComPtr<IBaseFilter>(tuner), ComPtr<IBaseFilter>(demux)};
  graph->AddFilter(tuner, u"tuner");
  graph->AddFilter(demux, u"demux");
  // Both devices offer a frequency filter; the LNB node type fails to give its node.
  EXPECT_EQ(GetBDANodeInterfaces(graph.Get(), IBDA_FrequencyFilter::iid).size(), 2u);
  EXPECT_TRUE(GetBDANodeInterfaces(graph.Get(), IBDA_LNBInfo::iid).empty());
  // Neither node type announces a demodulator, so here the search ends at the interface list,
  // without asking for a node.
  EXPECT_TRUE(GetBDANodeInterfaces(graph.Get(), IBDA_DigitalDemodulator::iid).empty());
  // The demultiplexer is no device to commit.
  EXPECT_EQ(GetBDADeviceControls(graph.Get()).size(), 1u);
  // A class id that nobody registered must give a null filter.
  EXPECT_FALSE(CreateFilterByCLSID("{99999999-2222-3333-4444-555555555555}"_guid));
}

}  // namespace
