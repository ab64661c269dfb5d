/*
 * Runs TCustomGraphBuilder on a graph and a filter mapper with fake filters whose pins offer or
 * accept chosen media types. A typical test declares or registers fakes, makes a source, gives the
 * builder candidates and renders. It then checks the return code, the dead ends and FakeCreations,
 * which shows what filters were created and in which order. The fixture moves settings and log
 * into a temporary folder and resets global switches, because these outlive a single test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/language/MessageTexts.h"
#include "pipeline/builder/BuilderInterfaces.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/candidates/CodecKinds.h"
#include "pipeline/builder/tests/FakeFilters.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/graph/GraphClasses.h"
#include "platform/win32/Program.h"

namespace {
const GUID kVideoSub = FourCCGuid("ZBV1");
const GUID kAudioSub = FourCCGuid("ZBA1");
const GUID kSource = "{7B0C2B71-48F3-4D0B-A7A1-2F3E5D000001}"_guid;
const GUID kExact = "{7B0C2B71-48F3-4D0B-A7A1-2F3E5D000002}"_guid;
const GUID kWildcard = "{7B0C2B71-48F3-4D0B-A7A1-2F3E5D000003}"_guid;
const GUID kAnyRenderer = "{7B0C2B71-48F3-4D0B-A7A1-2F3E5D000004}"_guid;
const GUID kSplitter = "{7B0C2B71-48F3-4D0B-A7A1-2F3E5D000005}"_guid;
const GUID kSink = "{7B0C2B71-48F3-4D0B-A7A1-2F3E5D000006}"_guid;

// One input and no outputs, so a stream that connects here is complete. GUID_NULL in the accepted
// pair works as a wildcard for that half.
TFakeFilterDesc Renderer(const GUID& clsid, const QString& name, TGuidPair accepts) {
  return {clsid, name, {}, {{QStringLiteral("In"), {accepts}}}};
}

// Each test gets its own graph and mapper objects. Class factories and mapper entries live outside
// them, so the fixture records both and takes them back in TearDown.
struct BuilderTest : ::testing::Test {
  QTemporaryDir dir;
  ComPtr<IGraphBuilder> graph;
  ComPtr<IFilterMapper2> mapper;
  std::vector<DWORD> cookies;
  std::vector<GUID> registered;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The folders are redirected before the registry and the graph classes are set up, so that
    // settings written by a test and the filter log land inside dir and not in the user's own
    // data.
    setenv("ZUV_CONFIG_HOME", (dir.path() + "/config").toUtf8().constData(), 1);
    QDir().mkpath(dir.path() + "/program");
    SetProgramFolder(dir.path() + "/program/");
    FinalizeDataFolder();
    InitializeZuvRegistry();
    RegisterGraphClasses();
    // These globals belong to the process. An earlier test that stopped at a failed ASSERT may
    // have left them changed.
    FilterDebugMode = 0;
    OwnAsyncReaderInUse = false;
    FakeCreations().clear();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                               reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                               reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf())),
              S_OK);
  }
  void TearDown() override {
    // The entries are removed while mapper is still held; it is let go further down.
    for (const GUID& g : registered) mapper->UnregisterFilter(nullptr, nullptr, g);
    for (DWORD c : cookies) RevokeClassFactory(c);
    graph.Reset();
    mapper.Reset();
    FilterDebugMode = 0;
    OwnAsyncReaderInUse = false;
    FinalizeSettingsStore();
    FinalizeDataFolder();
    SetProgramFolder(QString());
    unsetenv("ZUV_CONFIG_HOME");
  }

  // Makes the filter creatable by its class id, but leaves the mapper without an entry. The
  // builder then finds it only through a candidate that the test adds.
  void Declare(const TFakeFilterDesc& desc) { cookies.push_back(TFakeClasses::Add(desc)); }
  // Also enters the filter in the mapper, so the builder can find it without a listed candidate.
  // The class id is recorded only after success, which keeps TearDown from removing an entry that
  // was never made.
  void Register(const TFakeFilterDesc& desc, DWORD merit) {
    Declare(desc);
    ASSERT_EQ(RegisterFakeInMapper(mapper.Get(), desc, merit), S_OK);
    registered.push_back(desc.clsid);
  }
  // A source in the graph with the given output pins.
  ComPtr<IBaseFilter> Source(std::vector<TFakePinDesc> outputs) {
    ComPtr<IBaseFilter> f = MakeFakeFilter({kSource, QStringLiteral("Source"), std::move(outputs), {}});
    // EXPECT and not ASSERT, since ASSERT can be used only in functions returning void.
    EXPECT_EQ(graph->AddFilter(f.Get(), reinterpret_cast<LPCWSTR>(u"Source")), S_OK);
    return f;
  }
  // Returns a raw object that the tests hand to the builder's AddFilter and do not delete. The
  // GUIDs come in pairs, major type followed by subtype.
  static TRegGraphFilter* ListCandidate(const GUID& clsid, LONGLONG merit, std::initializer_list<GUID> pairs) {
    auto* c = new TRegGraphFilter(clsid, merit);
    c->FGuidList.AddArray(pairs);
    return c;
  }
  // Counts the source too, so a source rendered straight into one renderer gives 2.
  int FilterCount() {
    ComPtr<IEnumFilters> e;
    graph->EnumFilters(e.ReleaseAndGetAddressOf());
    return int(RemainingItems<IBaseFilter>(e.Get()).size());
  }
};

TEST_F(BuilderTest, ExactMatchIsTriedBeforeWildcardAtEqualMerit) {
  // A registered wildcard filter comes first in the candidate set; the list's exact one must win.
  Register(Renderer(kWildcard, QStringLiteral("Wildcard Renderer"), {MEDIATYPE_Video, GUID_NULL}), MERIT_NORMAL);
  Declare(Renderer(kExact, QStringLiteral("Exact Renderer"), {MEDIATYPE_Video, kVideoSub}));
  ComPtr<IBaseFilter> src = Source({{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}}});
  TCustomGraphBuilder b(graph.Get());
  b.AddFilter(ListCandidate(kExact, MakeLongMerit(MERIT_NORMAL), {MEDIATYPE_Video, kVideoSub}));
  EXPECT_EQ(b.Render(src.Get(), nullptr), S_OK);
  ASSERT_FALSE(FakeCreations().empty());
  EXPECT_EQ(FakeCreations().front(), QStringLiteral("Exact Renderer"));
  // Just one creation shows that the exact filter connected at the first attempt and the wildcard
  // one was not even tried.
  EXPECT_EQ(FakeCreations().size(), 1u);
  EXPECT_EQ(b.GetStreamCount(), 1);
  EXPECT_EQ(FilterCount(), 2);

  // At a higher merit the wildcard one goes first.
  FakeCreations().clear();
  ComPtr<IBaseFilter> src2 = MakeFakeFilter({kSource, QStringLiteral("Source 2"), {{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}}}, {}});
  TCustomGraphBuilder b2(graph.Get());
  // The listed filter drops to MERIT_UNLIKELY while the registered one stays at MERIT_NORMAL, so
  // merit now outweighs the exact match.
  b2.AddFilter(ListCandidate(kExact, MakeLongMerit(MERIT_UNLIKELY), {MEDIATYPE_Video, kVideoSub}));
  EXPECT_EQ(b2.Render(src2.Get(), nullptr), S_OK);
  ASSERT_FALSE(FakeCreations().empty());
  EXPECT_EQ(FakeCreations().front(), QStringLiteral("Wildcard Renderer"));
}

TEST_F(BuilderTest, DoNotUseEntrySuppressesRegisteredFilterForEveryPin) {
  Register(Renderer(kAnyRenderer, QStringLiteral("Any Renderer"), {GUID_NULL, GUID_NULL}), MERIT_NORMAL);
  const std::vector<TFakePinDesc> outs = {{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}},
                                          {QStringLiteral("Audio"), {{MEDIATYPE_Audio, kAudioSub}}}};
  {
    ComPtr<IBaseFilter> src = Source(outs);
    TCustomGraphBuilder b(graph.Get());
    // The entry carries no types of its own; the class id and the merit are enough to keep the
    // registered filter from being created for either pin.
    b.AddFilter(new TRegGraphFilter(kAnyRenderer, MeritDoNotUse));
    EXPECT_EQ(b.Render(src.Get(), nullptr), VFW_E_CANNOT_RENDER);
    EXPECT_TRUE(FakeCreations().empty());
    // Streams and dead ends both count from 0, so entry 1 is the audio pin on stream 1, and index
    // 2, past the end, gives null.
    ASSERT_EQ(b.GetDeadEndCount(), 2);
    PDeadEnd d = b.GetDeadEnd(1);
    EXPECT_EQ(d->nStream, 1);
    EXPECT_EQ(d->pin, QStringLiteral("Audio"));
    EXPECT_EQ(d->filter, QStringLiteral("Source"));
    EXPECT_EQ(d->clsid, GuidToString(kSource));
    ASSERT_EQ(d->mts.size(), 1u);
    EXPECT_EQ(d->mts[0]->subtype, kAudioSub);
    EXPECT_EQ(d->path, QStringList{QStringLiteral("Stream 1")});
    EXPECT_EQ(b.GetDeadEnd(2), nullptr);
    EXPECT_EQ(FilterCount(), 1);  // failed attempts leave nothing behind
    // Takes the first source out, so that the second half starts with an empty graph.
    graph->RemoveFilter(src.Get());
  }
  // Without the entry the same pins render through the registered filter.
  ComPtr<IBaseFilter> src = Source(outs);
  TCustomGraphBuilder b(graph.Get());
  EXPECT_EQ(b.Render(src.Get(), nullptr), S_OK);
  // The fake renderer has a single input, so the video and the audio pin each need an instance of
  // their own.
  EXPECT_EQ(FakeCreations().size(), 2u);
  EXPECT_EQ(b.GetStreamCount(), 2);
}

TEST_F(BuilderTest, DirectSoundClassIdBlocksOnlyByMoniker) {
  Register(Renderer(CLSID_DSoundRender, QStringLiteral("Sound Renderer"), {MEDIATYPE_Audio, GUID_NULL}), MERIT_PREFERRED);
  ComPtr<IBaseFilter> src = Source({{QStringLiteral("Audio"), {{MEDIATYPE_Audio, kAudioSub}}}});
  TCustomGraphBuilder b(graph.Get());
  // The same kind of entry that blocks a filter in the test above has no effect for this class id:
  // the registered renderer is still created.
  b.AddFilter(new TRegGraphFilter(CLSID_DSoundRender, MeritDoNotUse));
  EXPECT_EQ(b.Render(src.Get(), nullptr), S_OK);
  EXPECT_EQ(FakeCreations(), std::vector<QString>{QStringLiteral("Sound Renderer")});
}

TEST_F(BuilderTest, TheFirstBlockingEntryCountsNotTheFirstMatch) {
  Register(Renderer(kAnyRenderer, QStringLiteral("Any Renderer"), {GUID_NULL, GUID_NULL}), MERIT_NORMAL);
  ComPtr<IBaseFilter> src = Source({{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}}});
  TCustomGraphBuilder b(graph.Get());
  // An entry of the same class at an ordinary merit (for other types only), then one that blocks it.
  TRegGraphFilter* other = ListCandidate(kAnyRenderer, MakeLongMerit(MERIT_UNLIKELY), {});
  other->FGuidList.Clear();
  other->FGuidList.AddArray({MEDIATYPE_Audio, kAudioSub});
  b.AddFilter(other);
  b.AddFilter(new TRegGraphFilter(kAnyRenderer, MeritDoNotUse));
  EXPECT_EQ(b.Render(src.Get(), nullptr), VFW_E_CANNOT_RENDER);
  EXPECT_TRUE(FakeCreations().empty());
}

TEST_F(BuilderTest, SourceWithoutFreeOutputsEndsItsStream) {
  ComPtr<IBaseFilter> src = Source({{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}}});
  TCustomGraphBuilder b(graph.Get());
  // Nothing is registered or listed, so the only output becomes a dead end. This gives the later
  // render something to clear.
  EXPECT_EQ(b.Render(src.Get(), nullptr), VFW_E_CANNOT_RENDER);
  ASSERT_EQ(b.GetDeadEndCount(), 1);
  EXPECT_EQ(b.GetDeadEnd(0)->nStream, 0);
  // A filter with no output pin ends stream 0, and its dead ends go with it.
  ComPtr<IBaseFilter> sink = MakeFakeFilter(Renderer(kSink, QStringLiteral("Sink"), {GUID_NULL, GUID_NULL}));
  // S_FALSE passes SUCCEEDED, so only a comparison with S_OK tells this result from a full render.
  EXPECT_EQ(b.Render(sink.Get(), nullptr), S_FALSE);
  EXPECT_EQ(b.GetStreamCount(), 1);
  EXPECT_EQ(b.GetDeadEndCount(), 0);
  EXPECT_EQ(FilterCount(), 2);  // added to the graph on the way

  void* p = nullptr;
  EXPECT_EQ(b.FindInterface(IID_IUnknown, &p), HRESULT(0x80040400u));
  EXPECT_EQ(b.FindInterface(IID_IUnknown, nullptr), E_POINTER);
  // The cast picks the overload; a bare nullptr would fit both the filter and the pin version of
  // Render.
  EXPECT_EQ(b.Render(static_cast<IBaseFilter*>(nullptr), nullptr), E_FAIL);
  TCustomGraphBuilder noGraph(nullptr);
  EXPECT_EQ(noGraph.Render(src.Get(), nullptr), E_FAIL);
}

TEST_F(BuilderTest, RawStreamPinsAreSearchedByContainerAndLeaveNoDeadEnd) {
  ComPtr<IBaseFilter> src = Source({{QStringLiteral("Output"), {{MEDIATYPE_Stream, GUID_NULL}}}});
  {
    TCustomGraphBuilder b(graph.Get());
    // No splitter is registered yet, so the render fails, but unlike an ordinary pin this one is
    // not reported.
    EXPECT_EQ(b.Render(src.Get(), nullptr), VFW_E_CANNOT_RENDER);
    EXPECT_EQ(b.GetDeadEndCount(), 0);  // a raw stream of an unconnected source is no dead end
  }
  // A transport-stream source is searched as such: the splitter registered for it is found.
  TFakeFilterDesc splitter{kSplitter, QStringLiteral("TS Splitter"), {},
                           {{QStringLiteral("In"), {{MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_TRANSPORT}}}}};
  Register(splitter, MERIT_NORMAL);
  TCustomGraphBuilder b(graph.Get());
  // The source itself offers no subtype. This setting is what makes the builder search for the
  // transport-stream type, as the connected media type shows below.
  b.FDetailType = 71;
  EXPECT_EQ(b.Render(src.Get(), nullptr), S_OK);
  EXPECT_EQ(FakeCreations(), std::vector<QString>{QStringLiteral("TS Splitter")});
  ComPtr<IPin> out = GetOutputPin(src.Get(), 0);
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(out->ConnectionMediaType(&mt), S_OK);
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_MPEG2_TRANSPORT);
  // ConnectionMediaType fills mt with a format block that the caller owns, so it has to be freed.
  FreeMediaType(mt);
}

QByteArray Utf16Le(const QString& text) {
  QByteArray b;
  for (QChar c : text) {
    // Low byte first, then the high byte: 'C', which is U+0043, becomes 43 00. No byte order mark
    // is written, and the log is expected to have none either.
    b.append(char(c.unicode() & 0xFF));
    b.append(char(c.unicode() >> 8));
  }
  return b;
}

TEST_F(BuilderTest, FilterLogRecordsCandidatesInUtf16) {
  Declare(Renderer(kExact, QStringLiteral("Exact Renderer"), {MEDIATYPE_Video, kVideoSub}));
  ComPtr<IBaseFilter> src = Source({{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}}});
  // Set before the builder exists, because constructing a builder in this mode already touches the
  // log, as the truncation check further down shows.
  FilterDebugMode = 3;
  const QString logPath = GetDataFolder() + QStringLiteral("zuv_log.txt");
  ASSERT_TRUE(logPath.startsWith(dir.path()));
  {
    TCustomGraphBuilder b(graph.Get());
    TRegGraphFilter* c = ListCandidate(kExact, MakeLongMerit(MERIT_NORMAL), {MEDIATYPE_Video, kVideoSub});
    c->FFilterName = QStringLiteral("Exact Renderer");
    b.AddFilter(c);
    EXPECT_EQ(b.Render(src.Get(), nullptr), S_OK);
  }
  QFile f(logPath);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString id = GuidToString(kExact);
  // Compares the whole file, so an extra record, another line ending or a different order of
  // creation and connection would fail.
  EXPECT_EQ(f.readAll(), Utf16Le(QStringLiteral("Create Filter: Exact Renderer[") + id + QStringLiteral("]\r\n") +
                                 QStringLiteral("Connected Filter: Exact Renderer[") + id + QStringLiteral("]\r\n")));
  f.close();
  { TCustomGraphBuilder truncates(graph.Get()); }
  // Constructing a builder is enough to empty the log of the previous run.
  EXPECT_EQ(QFileInfo(logPath).size(), 0);

  // A link planted at the log's place is not followed.
  ASSERT_TRUE(QFile::remove(logPath));
  const QString target = dir.filePath(QStringLiteral("target.txt"));
  {
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("keep");
  }
  // The link takes the log's name and points to a file with known content. If the constructor or
  // WriteFilterLog wrote through it, "keep" would be lost.
  ASSERT_TRUE(QFile::link(target, logPath));
  {
    TCustomGraphBuilder b(graph.Get());
    b.WriteFilterLog(QStringLiteral("text"));
  }
  QFile t(target);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  EXPECT_EQ(t.readAll(), QByteArray("keep"));

  FilterDebugMode = 0;
  { TCustomGraphBuilder quiet(graph.Get()); }
  // With the debug mode at 0 a new builder leaves the log path alone; the link is still there
  // after both builders.
  EXPECT_TRUE(QFileInfo(logPath).isSymLink());
}

TEST_F(BuilderTest, ReaderFailureSwitchesTheReaderOffAndFailsTheOpen) {
  // Only the video pin has a filter that accepts it. The second pin always fails, so each render
  // in this test is incomplete.
  Declare(Renderer(kExact, QStringLiteral("Exact Renderer"), {MEDIATYPE_Video, kVideoSub}));
  const std::vector<TFakePinDesc> outs = {{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}},
                                          {QStringLiteral("Data"), {{MEDIATYPE_Audio, kAudioSub}}}};
  auto render = [&](const QString& name) {
    ComPtr<IBaseFilter> src = MakeFakeFilter({kSource, name, outs, {}});
    TCustomGraphBuilder b(graph.Get());
    b.AddFilter(ListCandidate(kExact, MakeLongMerit(MERIT_NORMAL), {MEDIATYPE_Video, kVideoSub}));
    HRESULT hr = b.Render(src.Get(), nullptr);
    // A successful code, VFW_S_PARTIAL_RENDER included, must leave ReaderFailed false; after a
    // failure it has to agree with OwnAsyncReaderInUse.
    EXPECT_EQ(b.ReaderFailed(), SUCCEEDED(hr) ? false : OwnAsyncReaderInUse);
    return hr;
  };
  const QString key = QStringLiteral("Software\\Rerudoza\\Zuv3.0\\OptionArea");
  EXPECT_EQ(render(QStringLiteral("First")), VFW_S_PARTIAL_RENDER);
  HKEY k = nullptr;
  // The partial render without the reader must not have written any options, so the key does not
  // exist yet.
  EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &k), LONG(ERROR_SUCCESS));

  OwnAsyncReaderInUse = true;
  // The same pins as before, but with the reader in use the partial result becomes a failure.
  EXPECT_EQ(render(QStringLiteral("Second")), VFW_E_CANNOT_RENDER);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &k), LONG(ERROR_SUCCESS));
  for (const char* name : {"UseZuvAsyncFilter", "UseCacheCDFile", "UseCacheNetFile", "UseCacheNorFile"}) {
    // Starts at 7 so that the 0 expected below can only come from the stored value and not from an
    // untouched variable.
    DWORD v = 7, size = sizeof v;
    EXPECT_EQ(RegQueryValueEx(k, QString::fromLatin1(name), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
              LONG(ERROR_SUCCESS))
        << name;
    EXPECT_EQ(v, 0u) << name;
  }
  RegCloseKey(k);
}

TEST_F(BuilderTest, DefaultFilterSearch) {
  Register(Renderer(kExact, QStringLiteral("Exact Renderer"), {MEDIATYPE_Video, kVideoSub}), MERIT_UNLIKELY);
  Register(Renderer(kWildcard, QStringLiteral("Wildcard Renderer"), {MEDIATYPE_Video, GUID_NULL}), MERIT_PREFERRED);
  // The search for a default filter needs no graph, so null will do here.
  TCustomGraphBuilder b(nullptr);
  const size_t listed = b.Candidates().size();
  // An empty type list finds nothing and must not add a candidate either.
  EXPECT_EQ(b.AddDefaultFilter(TGUIDArray(), nullptr), nullptr);
  EXPECT_EQ(b.Candidates().size(), listed);

  const TGUIDArray pairs{MEDIATYPE_Video, kVideoSub};
  // With DefaultFilterToCaller the result belongs to the caller, hence the unique_ptr, and the
  // builder's own list stays as it was.
  std::unique_ptr<TBaseGraphFilter> found(b.AddDefaultFilter(pairs, DefaultFilterToCaller));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->FClsID, kExact);  // the wildcard one is passed over despite its merit
  // The found filter does not keep its registered MERIT_UNLIKELY; it is raised to
  // MeritAboveSystem.
  EXPECT_EQ(found->FMerit.Val, MeritAboveSystem);

  // Without a callback the filter goes into the builder's list and the call returns null, so null
  // does not mean here that nothing was found. The count grows by one only, which shows that the
  // search before added nothing.
  EXPECT_EQ(b.AddDefaultFilter(pairs, nullptr), nullptr);
  ASSERT_EQ(b.Candidates().size(), listed + 1);
  EXPECT_EQ(b.Candidates().back()->FClsID, kExact);
  EXPECT_EQ(b.Candidates().back()->FGuidList.List(), pairs.List());
}

TEST_F(BuilderTest, DefaultCodecFilterOfAKind) {
  // Kind 0's first pair, accepted exactly by one registered filter.
  TGUIDArray pairs;
  GetCodecMediaTypes(0, &pairs, true);
  // A pair takes two list items, major type and subtype, so at least 2 are needed before items 0
  // and 1 can be used.
  ASSERT_GE(pairs.Count(), 2);
  // Checked before the registration, to show that the filter found later is the fake and not one
  // that was there already.
  EXPECT_EQ(GetDefaultCodecFilter(0), nullptr);
  Register(Renderer(kExact, QStringLiteral("Kind Decoder"), {pairs.Items(0), pairs.Items(1)}), MERIT_UNLIKELY);
  std::unique_ptr<TBaseGraphFilter> found(GetDefaultCodecFilter(0));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->FClsID, kExact);
  // A kind below the valid range gives null.
  EXPECT_EQ(GetDefaultCodecFilter(-1), nullptr);
}

TEST_F(BuilderTest, PinsChosenForRendering) {
  Declare(Renderer(kAnyRenderer, QStringLiteral("Any Renderer"), {GUID_NULL, GUID_NULL}));
  // The three pins offer the same type and differ only in name, so the name alone decides which
  // are rendered.
  const std::vector<TFakePinDesc> outs = {{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}},
                                          {QStringLiteral("~CC"), {{MEDIATYPE_Video, kVideoSub}}},
                                          {QStringLiteral("~Subpicture Output"), {{MEDIATYPE_Video, kVideoSub}}}};
  for (bool cc : {false, true}) {
    FakeCreations().clear();
    ComPtr<IBaseFilter> src = MakeFakeFilter({kSource, QStringLiteral("Source"), outs, {}});
    TCustomGraphBuilder b(graph.Get());
    b.FUse_CC = cc;
    b.AddFilter(ListCandidate(kAnyRenderer, MakeLongMerit(MERIT_NORMAL), {GUID_NULL, GUID_NULL}));
    EXPECT_EQ(b.Render(src.Get(), nullptr), S_OK) << cc;
    // Without FUse_CC just the plain video pin gets a renderer; with it ~CC gets one too. The
    // subpicture pin, index 2, stays unconnected both times.
    EXPECT_EQ(FakeCreations().size(), cc ? 2u : 1u);
    EXPECT_EQ(CheckPinConnected(GetOutputPin(src.Get(), 2).Get()), S_FALSE);
  }
}

TEST_F(BuilderTest, PinLevelErrorsAndGivenInputPin) {
  ComPtr<IBaseFilter> src = Source({{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}},
                                    {QStringLiteral("Video 2"), {{MEDIATYPE_Video, kVideoSub}}}});
  ComPtr<IBaseFilter> sink = MakeFakeFilter(Renderer(kSink, QStringLiteral("Sink"), {MEDIATYPE_Video, GUID_NULL}));
  ASSERT_EQ(graph->AddFilter(sink.Get(), reinterpret_cast<LPCWSTR>(u"Sink")), S_OK);
  ComPtr<IPin> out = GetOutputPin(src.Get(), 0), out2 = GetOutputPin(src.Get(), 1), in = GetInputPin(sink.Get(), 0);
  TCustomGraphBuilder b(graph.Get());
  // An input pin where an output is expected gives E_UNEXPECTED, whereas an output pin in the
  // place of the input gives VFW_E_INVALID_DIRECTION on the next line.
  EXPECT_EQ(b.Render(in.Get(), nullptr), E_UNEXPECTED);
  EXPECT_EQ(b.Render(out.Get(), out2.Get()), VFW_E_INVALID_DIRECTION);
  EXPECT_EQ(b.Render(static_cast<IPin*>(nullptr), nullptr), E_FAIL);
  // This connection is the basis for the checks after it: out is now taken, and so is the sink's
  // only input. Moving it would change the codes expected below.
  EXPECT_EQ(b.Render(out.Get(), in.Get()), S_OK);
  EXPECT_EQ(b.Render(out.Get(), nullptr), E_UNEXPECTED);
  EXPECT_EQ(b.Render(out2.Get(), in.Get()), VFW_E_ALREADY_CONNECTED);
  EXPECT_EQ(b.ConnectDirect(nullptr, sink.Get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(b.ConnectDirect(out2.Get(), sink.Get(), nullptr), VFW_E_CANNOT_CONNECT);  // no free input
}

TEST_F(BuilderTest, FilterAlreadyInTheGraphIsUsedFirst) {
  // Accepts any type at a high merit, so it would win the video pin too if filters already in the
  // graph did not come first.
  Register(Renderer(kAnyRenderer, QStringLiteral("Any Renderer"), {GUID_NULL, GUID_NULL}), MERIT_PREFERRED);
  ComPtr<IBaseFilter> sink = MakeFakeFilter(Renderer(kSink, QStringLiteral("Sink"), {MEDIATYPE_Video, GUID_NULL}));
  ASSERT_EQ(graph->AddFilter(sink.Get(), reinterpret_cast<LPCWSTR>(u"Sink")), S_OK);
  ComPtr<IBaseFilter> src = Source({{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}},
                                    {QStringLiteral("Audio"), {{MEDIATYPE_Audio, kAudioSub}}}});
  TCustomGraphBuilder b(graph.Get());
  EXPECT_EQ(b.Render(src.Get(), nullptr), S_OK);
  EXPECT_EQ(FakeCreations(), std::vector<QString>{QStringLiteral("Any Renderer")});  // for the audio pin only
  EXPECT_EQ(CheckPinConnected(GetInputPin(sink.Get(), 0).Get()), S_OK);
  // The audio pin tried the sink first and was refused: the sink's pin is free of it again.
  ComPtr<IPin> peer;
  // The pin must still be joined to the video output: the refused audio attempt may not have
  // disturbed it.
  ASSERT_EQ(GetInputPin(sink.Get(), 0)->ConnectedTo(peer.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(GetPinNameOrSpace(peer.Get()), QStringLiteral("Video"));
}

TEST_F(BuilderTest, RawStreamSubtypeFromTheFirstBytes) {
  const GUID oggStream = "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid;
  Register({kSplitter, QStringLiteral("Ogg Splitter"), {}, {{QStringLiteral("In"), {{MEDIATYPE_Stream, oggStream}}}}},
           MERIT_NORMAL);
  for (const char* head : {"OggS", "RIFF"}) {
    FakeCreations().clear();
    // The pin gives no subtype but can deliver data starting with head, which leaves those first
    // bytes as the only clue to the container.
    TFakePinDesc pin{QStringLiteral("Output"), {{MEDIATYPE_Stream, GUID_NULL}}, QByteArray(head) + "rest"};
    ComPtr<IBaseFilter> src = MakeFakeFilter({kSource, QStringLiteral("Reader"), {pin}, {}});
    TCustomGraphBuilder b(graph.Get());
    const bool ogg = QByteArray(head) == "OggS";
    // "OggS" opens each Ogg page and leads to the subtype the splitter accepts. "RIFF" does not,
    // so the same splitter stays unconnected and the render fails.
    EXPECT_EQ(b.Render(src.Get(), nullptr), ogg ? S_OK : VFW_E_CANNOT_RENDER) << head;
    EXPECT_EQ(CheckPinConnected(GetOutputPin(src.Get(), 0).Get()), ogg ? S_OK : S_FALSE) << head;
  }
}

// No filter is available, so each render fails; the cases differ only in whether the failure is
// reported as a dead end.
TEST_F(BuilderTest, SubtitlePinsOfTwoSplittersLeaveNoDeadEnd) {
  struct Case {
    GUID owner;
    const char* pin;
    int deadEnds;
  } cases[] = {
      {"{1365BE7A-C86A-473C-9A41-C0A6E82C9FA3}"_guid, "Subtitle", 0},
      {"{DC257063-045F-4BE2-BD5B-E12279C464F0}"_guid, "Subtitle", 0},
      {"{DC257063-045F-4BE2-BD5B-E12279C464F0}"_guid, "Subtitles", 1},
      {kSource, "Subtitle", 1},
  };
  for (const Case& c : cases) {
    ComPtr<IBaseFilter> src =
        MakeFakeFilter({c.owner, QStringLiteral("Splitter"), {{QString::fromLatin1(c.pin), {{MEDIATYPE_Text, GUID_NULL}}}}, {}});
    TCustomGraphBuilder b(graph.Get());
    EXPECT_EQ(b.Render(src.Get(), nullptr), VFW_E_CANNOT_RENDER);
    EXPECT_EQ(b.GetDeadEndCount(), c.deadEnds) << c.pin;
    graph->RemoveFilter(src.Get());
  }
}

// Lives outside the fixture because the dialog hook is a plain function pointer and cannot carry
// state; the test clears it before use.
std::vector<TFilterInfoDialogRequest> shownDialogs;
void RecordingDialog(const TFilterInfoDialogRequest& request, TFilterInfoDialogAnswer& answer) {
  shownDialogs.push_back(request);
  answer.ignoreFurther = false;
  // The request has been added already, so the size is 1 in the first call and 2 in the second,
  // which is the one that asks to stop the debug mode.
  answer.stopDebugMode = shownDialogs.size() == 2;
}

TEST_F(BuilderTest, FilterInfoDialogBeforeCreationAndAfterConnection) {
  Declare(Renderer(kExact, QStringLiteral("Exact Renderer"), {MEDIATYPE_Video, kVideoSub}));
  shownDialogs.clear();
  // Restored to null right after the render and before the first ASSERT, so that a failing test
  // cannot leave the hook in place for the next one.
  CustomGraphFilterInfoDialog = &RecordingDialog;
  FilterDebugMode = 2;
  const std::vector<TFakePinDesc> outs = {{QStringLiteral("Video"), {{MEDIATYPE_Video, kVideoSub}}},
                                          {QStringLiteral("Video 2"), {{MEDIATYPE_Video, kVideoSub}}}};
  ComPtr<IBaseFilter> src = Source(outs);
  TCustomGraphBuilder b(graph.Get());
  TRegGraphFilter* c = ListCandidate(kExact, MakeLongMerit(MERIT_NORMAL), {MEDIATYPE_Video, kVideoSub});
  c->FFilterName = QStringLiteral("Exact Renderer");
  b.AddFilter(c);
  // The first pin brings two dialogs, one before the filter is created and one after it is
  // connected. The answer to the second turns the mode off before the second pin is handled.
  EXPECT_EQ(b.Render(src.Get(), nullptr), S_OK);
  CustomGraphFilterInfoDialog = nullptr;
  // The second dialog switched the debug mode off, so the second pin showed none.
  ASSERT_EQ(shownDialogs.size(), 2u);
  EXPECT_EQ(shownDialogs[0].caption, GraphLinkingFilter);
  EXPECT_FALSE(shownDialogs[0].highlightFirstLabel);
  EXPECT_EQ(shownDialogs[1].caption, GraphLinkedFilter);
  EXPECT_TRUE(shownDialogs[1].highlightFirstLabel);
  EXPECT_EQ(shownDialogs[1].filterName, QStringLiteral("Exact Renderer"));
  EXPECT_EQ(shownDialogs[1].clsid, kExact);
  EXPECT_EQ(FilterDebugMode, 0);
}

TEST_F(BuilderTest, DecoderMakersAudioDeviceReplacesTheSoundRenderer) {
  const GUID kDevice = "{7B0C2B71-48F3-4D0B-A7A1-2F3E5D000007}"_guid;
  // The ordinary choice for audio, at a high merit; the device below has to be preferred to it
  // only when the builder is told so.
  Register(Renderer(CLSID_DSoundRender, QStringLiteral("Sound Renderer"), {MEDIATYPE_Audio, GUID_NULL}), MERIT_PREFERRED);
  TFakeFilterDesc device = Renderer(kDevice, QStringLiteral("CyberLink Audio Renderer"), {MEDIATYPE_Audio, GUID_NULL});
  Declare(device);
  const GUID pcm = MEDIASUBTYPE_PCM;
  static const REGPINTYPES in[] = {{&MEDIATYPE_Audio, &pcm}};
  REGFILTERPINS2 pins[] = {{REG_PINFLAG_B_RENDERER, 1, 1, in, 0, nullptr, nullptr}};
  REGFILTER2 rf{};
  // Version 2 tells the mapper to read the pins from the cPins2 and rgPins2 members.
  rf.dwVersion = 2;
  // Keeps the device out of the ordinary choice by merit, so its creation below must come from the
  // FUseDecoderRender setting.
  rf.dwMerit = MERIT_DO_NOT_USE;
  rf.cPins2 = 1;
  rf.rgPins2 = pins;
  ASSERT_EQ(mapper->RegisterFilter(kDevice, reinterpret_cast<LPCWSTR>(u"CyberLink Audio Renderer"), nullptr,
                                   &CLSID_AudioRendererCategory, reinterpret_cast<LPCWSTR>(u"CyberLink Audio Renderer"), &rf),
            S_OK);
  for (bool decoderRender : {false, true}) {
    FakeCreations().clear();
    // The decoder's class id is part of the test, as the source has to be one that the builder
    // pairs with such a device.
    ComPtr<IBaseFilter> decoder = MakeFakeFilter(
        {CLSID_PairedDecoderA, QStringLiteral("Paired Decoder"), {{QStringLiteral("Audio"), {{MEDIATYPE_Audio, pcm}}}}, {}});
    TCustomGraphBuilder b(graph.Get());
    b.FUseDecoderRender = decoderRender;
    EXPECT_EQ(b.Render(decoder.Get(), nullptr), S_OK);
    EXPECT_EQ(FakeCreations(), std::vector<QString>{decoderRender ? QStringLiteral("CyberLink Audio Renderer")
                                                                   : QStringLiteral("Sound Renderer")});
  }
  // Removed by hand, because TearDown unregisters without naming a category, while this entry was
  // made in the audio renderer category.
  mapper->UnregisterFilter(&CLSID_AudioRendererCategory, reinterpret_cast<LPCWSTR>(u"CyberLink Audio Renderer"), kDevice);
}
}  // namespace
