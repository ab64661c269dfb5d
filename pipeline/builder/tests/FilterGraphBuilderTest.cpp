// The program's graph facade and the DVD builder over fake filters and a fake navigator.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include "foundation/files/DataFolder.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/builder/DVDGraphBuilder.h"
#include "pipeline/builder/FilterGraphBuilder.h"
#include "pipeline/builder/tests/FakeFilters.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/DvdInterfaces.h"
#include "tests/support/FakeDvdNavigator.h"
#include "platform/dshow/filters/SystemFilters.h"
#include "platform/dshow/graph/GraphClasses.h"
#include "platform/win32/Program.h"

namespace {

const GUID kSub = FourCCGuid("ZFG1");
// Add gives every fake pin this one pair, so fake pins agree on the type and a refused connection
// between them comes from the graph's own rules.
const TGuidPair kType{MEDIATYPE_Video, kSub};

struct FacadeTest : ::testing::Test {
  QTemporaryDir dir;
  ComPtr<IGraphBuilder> graph;
  ComPtr<IGraphBuilder2> g2;
  ComPtr<IGetCustomGraphBuilder> control;

  void SetUp() override {
    // The paths are pointed into the temporary directory before the settings are set up and the
    // graph is created, so that neither begins with the user's own configuration.
    setenv("ZUV_CONFIG_HOME", (dir.path() + "/config").toUtf8().constData(), 1);
    SetProgramFolder(dir.path() + "/");
    FinalizeDataFolder();
    InitializeZuvRegistry();
    RegisterGraphClasses();
    graph = CreateFilterGraphBuilder(false);
    ASSERT_TRUE(graph);
    g2 = QueryAs<IGraphBuilder2>(graph.Get());
    control = QueryAs<IGetCustomGraphBuilder>(graph.Get());
    ASSERT_TRUE(g2 && control);
  }
  void TearDown() override {
    g2.Reset();
    // Google Test runs TearDown even after a fatal failure in SetUp, when control may still be
    // null. The builder is freed while control still holds the facade, and the interfaces are
    // released before the settings and folders are finalized.
    if (control) control->FreeGraphBuilder();
    control.Reset();
    graph.Reset();
    FinalizeSettingsStore();
    FinalizeDataFolder();
    SetProgramFolder(QString());
    unsetenv("ZUV_CONFIG_HOME");
  }
  // Builds the filter directly, without the class table, so the class id can stay GUID_NULL and no
  // creation is logged. The check is an EXPECT because the ASSERT macros need a function that
  // returns void.
  ComPtr<IBaseFilter> Add(const QString& name, std::vector<QString> outs, std::vector<QString> ins) {
    TFakeFilterDesc d{GUID_NULL, name, {}, {}};
    for (auto& o : outs) d.outputs.push_back({o, {kType}});
    for (auto& i : ins) d.inputs.push_back({i, {kType}});
    ComPtr<IBaseFilter> f = MakeFakeFilter(d);
    EXPECT_EQ(graph->AddFilter(f.Get(), reinterpret_cast<LPCWSTR>(name.utf16())), S_OK);
    return f;
  }
  static ComPtr<IPin> Pin(IBaseFilter* f, const char16_t* name) {
    ComPtr<IPin> p;
    f->FindPin(reinterpret_cast<LPCWSTR>(name), p.ReleaseAndGetAddressOf());
    return p;
  }
};

TEST_F(FacadeTest, IdentityForwardingAndFileRendering) {
  EXPECT_EQ(graph->RenderFile(u"/any/file.mp4", nullptr), E_FAIL);
  // Control interfaces come from the wrapped manager; the facade's own are answered by it.
  auto mc = QueryAs<IMediaControl>(graph.Get());
  EXPECT_TRUE(mc);
  EXPECT_EQ(control->GetFilterGraphBuilder(), control->GetFilterGraphBuilder());
  // By COM's identity rule, two interfaces belong to one object exactly when their IUnknown
  // pointers are equal. graph and control must agree, while the media control leads to the wrapped
  // manager's own identity.
  ComPtr<IUnknown> a, b;
  graph->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(a.ReleaseAndGetAddressOf()));
  control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(b.ReleaseAndGetAddressOf()));
  EXPECT_EQ(a.Get(), b.Get());
  ComPtr<IUnknown> inner;
  mc->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(inner.ReleaseAndGetAddressOf()));
  EXPECT_NE(a.Get(), inner.Get());
  // A filter added through the facade sees the facade as its graph.
  ComPtr<IBaseFilter> f = Add(QStringLiteral("A"), {}, {QStringLiteral("In")});
  FILTER_INFO info{};
  ASSERT_EQ(f->QueryFilterInfo(&info), S_OK);
  EXPECT_EQ(static_cast<IUnknown*>(info.pGraph), static_cast<IUnknown*>(static_cast<IFilterGraph*>(graph.Get())));
  // QueryFilterInfo returns pGraph with a reference added, which would otherwise keep the facade
  // alive past TearDown.
  info.pGraph->Release();
}

TEST_F(FacadeTest, CyclesAreRefusedThroughAnyConnectedInputPin) {
  ComPtr<IBaseFilter> s = Add(QStringLiteral("S"), {QStringLiteral("Out")}, {});
  ComPtr<IBaseFilter> x = Add(QStringLiteral("X"), {QStringLiteral("Out")}, {QStringLiteral("In1"), QStringLiteral("In2")});
  ComPtr<IBaseFilter> y = Add(QStringLiteral("Y"), {QStringLiteral("Out")}, {QStringLiteral("In")});
  // S feeds In1 of X and Y feeds In2, so connecting X to Y would close the loop X, Y, X. A search
  // upstream through In1 alone ends at S and would miss it.
  ASSERT_EQ(graph->ConnectDirect(Pin(s.Get(), u"Out").Get(), Pin(x.Get(), u"In1").Get(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(Pin(y.Get(), u"Out").Get(), Pin(x.Get(), u"In2").Get(), nullptr), S_OK);
  // Y lies upstream of X only through X's second input pin.
  EXPECT_EQ(graph->ConnectDirect(Pin(x.Get(), u"Out").Get(), Pin(y.Get(), u"In").Get(), nullptr), VFW_E_CIRCULAR_GRAPH);
  // The refused call must leave no half-made connection behind.
  EXPECT_EQ(CheckPinConnected(Pin(y.Get(), u"In").Get()), S_FALSE);
  // Its own input pin.
  ComPtr<IBaseFilter> z = Add(QStringLiteral("Z"), {QStringLiteral("Out")}, {QStringLiteral("In")});
  EXPECT_EQ(graph->ConnectDirect(Pin(z.Get(), u"Out").Get(), Pin(z.Get(), u"In").Get(), nullptr), VFW_E_CIRCULAR_GRAPH);
}

TEST_F(FacadeTest, ConnectingToAFilterSkipsHiddenAndConnectedPins) {
  ComPtr<IBaseFilter> s = Add(QStringLiteral("S"), {QStringLiteral("Out"), QStringLiteral("Out2")}, {});
  ComPtr<IBaseFilter> r = Add(QStringLiteral("R"), {}, {QStringLiteral("~Hidden"), QStringLiteral("In")});
  // The hidden pin comes first and would accept the type, so a connection that lands on In shows
  // that the leading ~ takes a pin out of the search.
  EXPECT_EQ(g2->ConnectFilterDirect(Pin(s.Get(), u"Out").Get(), r.Get(), nullptr), S_OK);
  EXPECT_EQ(CheckPinConnected(Pin(r.Get(), u"In").Get()), S_OK);
  EXPECT_EQ(CheckPinConnected(Pin(r.Get(), u"~Hidden").Get()), S_FALSE);
  // Only a hidden pin and a connected one are left.
  EXPECT_EQ(g2->ConnectFilter2(Pin(s.Get(), u"Out2").Get(), r.Get()), VFW_E_CANNOT_CONNECT);
  // The first argument has to be an output pin; In is an input, so the answer is about direction
  // and not about a failed match.
  EXPECT_EQ(g2->ConnectFilter2(Pin(r.Get(), u"In").Get(), s.Get()), VFW_E_INVALID_DIRECTION);
  EXPECT_EQ(g2->ConnectFilter2(nullptr, s.Get()), E_POINTER);
}

TEST_F(FacadeTest, RenderExFlagsAndExistingRenderers) {
  ComPtr<IBaseFilter> s = Add(QStringLiteral("S"), {QStringLiteral("Out")}, {});
  ComPtr<IFilterGraph2> fg2 = QueryAs<IFilterGraph2>(graph.Get());
  ComPtr<IPin> out = Pin(s.Get(), u"Out");
  DWORD context = 0;
  // AM_RENDEREX_RENDERTOEXISTINGRENDERERS has the value 1, so 2 is an unknown flag. A non-null
  // context and a null pin are refused with the same code.
  EXPECT_EQ(fg2->RenderEx(out.Get(), 2, nullptr), E_INVALIDARG);
  EXPECT_EQ(fg2->RenderEx(out.Get(), 0, &context), E_INVALIDARG);
  EXPECT_EQ(fg2->RenderEx(nullptr, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(fg2->RenderEx(out.Get(), AM_RENDEREX_RENDERTOEXISTINGRENDERERS, nullptr), VFW_E_CANNOT_RENDER);
  // A filter whose input pin has no internal connections is a renderer; one without that
  // answer is not.
  ComPtr<IBaseFilter> plain = Add(QStringLiteral("Plain"), {}, {QStringLiteral("In")});
  // Plain's pin would take the type, so this refusal rests on the renderer test and not on a
  // mismatch.
  EXPECT_EQ(fg2->RenderEx(out.Get(), AM_RENDEREX_RENDERTOEXISTINGRENDERERS, nullptr), VFW_E_CANNOT_RENDER);
  RegisterSystemFilters();
  ComPtr<IBaseFilter> r;
  ASSERT_EQ(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                             reinterpret_cast<void**>(r.ReleaseAndGetAddressOf())),
            S_OK);
  ASSERT_EQ(graph->AddFilter(r.Get(), u"Null"), S_OK);
  // Plain is still in the graph and unconnected, so the check on r's pin is what tells that the
  // null renderer was chosen.
  EXPECT_EQ(fg2->RenderEx(out.Get(), AM_RENDEREX_RENDERTOEXISTINGRENDERERS, nullptr), S_OK);
  EXPECT_EQ(CheckPinConnected(GetInputPin(r.Get(), 0).Get()), S_OK);
}

TEST_F(FacadeTest, NukeDownstreamRemovesTheChainBelow) {
  ComPtr<IBaseFilter> s = Add(QStringLiteral("S"), {QStringLiteral("Out")}, {});
  ComPtr<IBaseFilter> a = Add(QStringLiteral("A"), {QStringLiteral("Out")}, {QStringLiteral("In")});
  ComPtr<IBaseFilter> r = Add(QStringLiteral("R"), {}, {QStringLiteral("In")});
  ASSERT_EQ(graph->ConnectDirect(Pin(s.Get(), u"Out").Get(), Pin(a.Get(), u"In").Get(), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(Pin(a.Get(), u"Out").Get(), Pin(r.Get(), u"In").Get(), nullptr), S_OK);
  EXPECT_EQ(g2->NukeDownstream(nullptr), E_INVALIDARG);
  EXPECT_EQ(g2->NukeDownstream(s.Get()), S_OK);
  ComPtr<IBaseFilter> found;
  // The variables a and r still hold the filters, so these lookups test membership in the graph,
  // not whether the objects were destroyed.
  EXPECT_NE(graph->FindFilterByName(u"A", found.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_NE(graph->FindFilterByName(u"R", found.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(graph->FindFilterByName(u"S", found.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(CheckPinConnected(Pin(s.Get(), u"Out").Get()), S_FALSE);
}

TEST_F(FacadeTest, RunningObjectTableAndAMissingBuilder) {
  // S_FALSE means there was nothing to do: the graph is not in the table, or, on the second
  // AddToROT, is there already.
  EXPECT_EQ(g2->RemoveFromROT(), S_FALSE);
  EXPECT_EQ(g2->AddToROT(), S_OK);
  EXPECT_EQ(g2->AddToROT(), S_FALSE);
  EXPECT_EQ(g2->RemoveFromROT(), S_OK);
  EXPECT_EQ(g2->RemoveFromROT(), S_FALSE);

  ASSERT_TRUE(control->GetCustomGraphBuilder());
  EXPECT_EQ(control->SetCustomGraphBuilder(nullptr), S_OK);
  ComPtr<IBaseFilter> s = Add(QStringLiteral("S"), {QStringLiteral("Out")}, {});
  // Starts non-null so that the check below can see FindInterface clear it on failure.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(graph->Connect(Pin(s.Get(), u"Out").Get(), nullptr), E_UNEXPECTED);
  EXPECT_EQ(g2->ConnectFilter1(s.Get(), nullptr), E_UNEXPECTED);
  EXPECT_EQ(g2->FindInterface(IMediaControl::iid, &p, FALSE), E_UNEXPECTED);
  EXPECT_EQ(p, nullptr);
  // A builder handed over lives while the facade keeps it, after its maker let it go.
  auto b = std::make_shared<TCustomGraphBuilder>(graph.Get());
  // Watches the builder without keeping it alive. Once b has been moved away the facade holds the
  // remaining reference, so expiry after the null call shows that the facade let it go.
  const std::weak_ptr<TCustomGraphBuilder> kept = b;
  EXPECT_EQ(control->SetCustomGraphBuilder(std::move(b)), S_OK);
  EXPECT_EQ(control->GetCustomGraphBuilder(), kept.lock().get());
  EXPECT_EQ(control->SetCustomGraphBuilder(nullptr), S_OK);
  EXPECT_TRUE(kept.expired());
}

using fakedvd::TFakeNavigator;
HRESULT createNavigator(IUnknown* outer, REFIID riid, void** ppv) { return fakedvd::CreateFakeNavigator(outer, riid, ppv); }

TEST_F(FacadeTest, DvdBuilderTriesTheDirectoryFormsInOrder) {
  const DWORD cookie = RegisterClassFactory(CLSID_DVDNavigator, &createNavigator);
  // The navigator's lists and switches are static, so entries left by earlier navigators would mix
  // into the sequences checked below.
  TFakeNavigator::Tried.clear();
  TFakeNavigator::Options.clear();
  // Only the form tried last is accepted, so the whole sequence gets recorded.
  TFakeNavigator::Accepted = QStringLiteral("E:\\Movie\\VIDEO_TS");
  {
    TDVDGraphBuilder b(graph.Get());
    // A current system gets no overlay mixer; one class is kept out of DVD graphs.
    bool overlay = false, keptOut = false;
    for (const TBaseGraphFilter* c : b.Candidates()) {
      overlay = overlay || c->FClsID == CLSID_OverlayMixer;
      keptOut = keptOut || (c->FClsID == "{F50B3F13-19C4-11CF-AA9A-02608C9BABA2}"_guid && c->FMerit.Val == MeritDoNotUse);
    }
    EXPECT_FALSE(overlay);
    EXPECT_TRUE(keptOut);
    QString path = QStringLiteral("old");
    // No alternative navigator exists: the system's is used.
    EXPECT_TRUE(SUCCEEDED(b.Render(QStringLiteral("E:\\Movie"), path, 3)));
    const std::vector<QString> expected = {QStringLiteral("E:\\Movie"), QStringLiteral("E:\\MovieVIDEO_TS.IFO"),
                                           QStringLiteral("E:\\MovieVIDEO_TS"), QStringLiteral("E:\\Movie\\VIDEO_TS")};
    EXPECT_EQ(TFakeNavigator::Tried, expected);
    // The value is neither the initial "old" nor one of the tried forms, so Render must have
    // replaced path with a directory obtained elsewhere.
    EXPECT_EQ(path, QStringLiteral("D:\\VIDEO_TS"));
    // Fatal on a mismatch, since the next line reads Options[0].
    ASSERT_EQ(TFakeNavigator::Options.size(), 2u);
    EXPECT_EQ(TFakeNavigator::Options[0], std::make_pair(DVD_ResetOnStop, BOOL(FALSE)));
    ComPtr<IDvdInfo2> info;
    EXPECT_EQ(b.FindInterface(IDvdInfo2::iid, reinterpret_cast<void**>(info.ReleaseAndGetAddressOf())), S_OK);
  }
  {
    // Every form refused.
    TDVDGraphBuilder b(graph.Get());
    TFakeNavigator::Accepted = QStringLiteral("nowhere");
    QString path;
    EXPECT_EQ(b.Render(QStringLiteral("F:\\"), path, 0), VFW_E_CANNOT_LOAD_SOURCE_FILTER);
    EXPECT_TRUE(path.isEmpty());
  }
  {
    // A picture nothing decodes: the decoders are not enough.
    TFakeNavigator::Accepted = QStringLiteral("G:\\");
    TFakeNavigator::WithVideo = true;
    TDVDGraphBuilder b(graph.Get());
    QString path;
    EXPECT_EQ(b.Render(QStringLiteral("G:\\"), path, 0), VFW_E_DVD_DECNOTENOUGH);
    TFakeNavigator::WithVideo = false;
  }
  {
    // Information without control.
    TFakeNavigator::Controls = false;
    TDVDGraphBuilder b(graph.Get());
    QString path;
    EXPECT_EQ(b.Render(QString(), path, 0), E_NOINTERFACE);
    TFakeNavigator::Controls = true;
  }
  // With the factory gone the fake navigator can no longer be created, so the last Render has to
  // fail.
  RevokeClassFactory(cookie);
  TDVDGraphBuilder none(graph.Get());
  QString path;
  EXPECT_TRUE(FAILED(none.Render(QString(), path, 0)));
}

}  // namespace
