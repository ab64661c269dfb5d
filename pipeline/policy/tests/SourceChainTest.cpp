// The source chain and the user's filter list with fake readers and classes, a window double
// and an injectable clock.
#include <QDir>
#include <QFile>
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/win32/Library.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/policy/tests/FakeSources.h"
#include "pipeline/policy/tests/PolicyTestSupport.h"

namespace {

// FakeClass takes the address of the class id as a template argument, so these have to be named
// objects with static storage.
constexpr GUID kWMSourceOld = "{6B6D0800-9ADA-11D0-A520-00A0D10129C0}"_guid;
constexpr GUID kUserSource = "{5A1C0FEE-0000-4000-8000-00000000AA01}"_guid;

std::uint32_t clockNow = 0;
std::uint32_t testClock() { return clockNow; }

// Adds to the base fixture what a full build needs: fake readers and classes, a clock the test
// controls, and helpers that read the loads, the candidates and the graph after Build.
struct SourceChainTest : PolicyTest {
  std::vector<DWORD> cookies;
  void SetUp() override {
    PolicyTest::SetUp();
    // Both lists are function statics that live as long as the program, so records of an earlier
    // test would otherwise count here.
    Loads().clear();
    Accepted().clear();
    TFakeFileSource::Detected = GUID_NULL;
    clockNow = 1000;
    SetPolicyClock(&testClock);
    window.FMediaGraphBuilder = graph;
  }
  void TearDown() override {
    // A null reader takes the fake out of its slot. Registration is not tied to the fixture, so a
    // fake left behind could answer in other tests.
    for (int k = 0; k < int(TSourceReaderKind::Count); ++k) RegisterSourceReader(TSourceReaderKind(k), nullptr);
    for (DWORD c : cookies) RevokeClassFactory(c);
    UseZuvAsyncFilter = false;
    PolicyTest::TearDown();
  }
  HRESULT Build(const QString& file, int fileType = 0, bool buildSource = true) {
    HRESULT hr = E_FAIL;
    last = BuildMediaGraph(false, buildSource, false, graph.Get(), fileType, fileType * 10, file, hr, false);
    return hr;
  }
  QString LocalFile(const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // 64 equal bytes make a file that exists but has no container header to recognise.
    f.write(QByteArray(64, 'x'));
    return path;
  }
  bool Loaded(const QString& maker) const {
    for (const TLoadRecord& l : Loads())
      if (l.maker.startsWith(maker)) return true;
    return false;
  }
  int Candidates(const GUID& clsid, LONGLONG merit) const { return Count(*last, {{}, clsid, merit}); }
  QStringList GraphNames() {
    QStringList names;
    ComPtr<IEnumFilters> e;
    graph->EnumFilters(e.ReleaseAndGetAddressOf());
    IBaseFilter* f = nullptr;
    while (e && e->Next(1, &f, nullptr) == S_OK) {
      FILTER_INFO info{};
      f->QueryFilterInfo(&info);
      // QueryFilterInfo adds a reference to the graph it returns; without this release the graph
      // would outlive its reset.
      if (info.pGraph) info.pGraph->Release();
      names << WCharsToString(info.achName);
      f->Release();
    }
    return names;
  }
  PCustomGraphBuilder last;
};

// The colon keeps numbers apart: without it "reader 1" would also match a maker of kind 10.
QString kind(TSourceReaderKind k) { return QStringLiteral("reader %1:").arg(int(k)); }

TEST_F(SourceChainTest, AnAudioCdTrackBringsTheWaveParserAndRaisesTheSourceMerit) {
  RegisterSourceReader(TSourceReaderKind::CDDA, &FakeReader<TSourceReaderKind::CDDA>);
  Accepted() << QStringLiteral("/cd/Track01.cda");
  UseCDReader = false;
  Store(QStringLiteral("UseCDReader"), 0);
  // With the reader turned off the track is not read and the wave source keeps its registered
  // merit, 0x800000. The second build below differs in that one option and must lift the same
  // candidate to Forced(7).
  Build(QStringLiteral("/cd/Track01.cda"));
  EXPECT_FALSE(Loaded(kind(TSourceReaderKind::CDDA)));
  EXPECT_EQ(Candidates(CLSID_WAVEParser, Forced(5)), 0);
  EXPECT_EQ(Candidates(CLSID_WavAC3DTSSource, Reg(0x800000)), 1);

  Store(QStringLiteral("UseCDReader"), 1);
  EXPECT_EQ(Build(QStringLiteral("/cd/Track01.cda")), S_OK);
  EXPECT_TRUE(Loaded(kind(TSourceReaderKind::CDDA)));
  EXPECT_EQ(Candidates(CLSID_WAVEParser, Forced(5)), 1);
  EXPECT_EQ(Candidates(CLSID_WavAC3DTSSource, Forced(7)), 1);
  EXPECT_TRUE(GraphNames().contains(QStringLiteral("Zuv Audio CD Reader")));
}

TEST_F(SourceChainTest, ADetectedSubtypeRefinesAnUnknownFamily) {
  RegisterSourceReader(TSourceReaderKind::URLFile, &FakeReader<TSourceReaderKind::URLFile>);
  Accepted() << QStringLiteral("ftp://host/movie");
  // The fake reports this subtype to the chain. The build starts with family 0 and so with detail
  // type 0 * 10 = 0; the 20 checked below must come from what the source reported.
  TFakeFileSource::Detected = "{1AC0BEBD-4D2B-45AD-BCEB-F2C41C5E3788}"_guid;
  EXPECT_EQ(Build(QStringLiteral("ftp://host/movie")), S_OK);
  EXPECT_EQ(last->FDetailType, 20);
}

TEST_F(SourceChainTest, AnRtspAddressWithoutTheOutsideModuleGoesOnAndFails) {
  // Nothing is accepted, so the fake refuses the address; it records the load before it answers,
  // which is how the test sees that it was asked.
  RegisterSourceReader(TSourceReaderKind::AsyncFile, &FakeReader<TSourceReaderKind::AsyncFile>);
  EXPECT_TRUE(FAILED(Build(QStringLiteral("rtsp://127.0.0.1:9/stream"))));
  // The chain reached its last step: the own reader was asked.
  EXPECT_TRUE(Loaded(kind(TSourceReaderKind::AsyncFile)));
}

TEST_F(SourceChainTest, AnAsfAddressUsesTheOlderWindowsMediaSource) {
  cookies.push_back(RegisterClassFactory(kWMSourceOld, &FakeClass<&kWMSourceOld>));
  Accepted() << QStringLiteral("mms://media.example/clip.asf");
  EXPECT_EQ(Build(QStringLiteral("mms://media.example/clip.asf")), S_OK);
  EXPECT_TRUE(Loaded(GuidToString(kWMSourceOld)));
  EXPECT_TRUE(GraphNames().contains(QStringLiteral("Windows Media Source")));
}

TEST_F(SourceChainTest, TheSystemsGenericReaderGivesWayToTheOwnCachedReader) {
  RegisterSourceReader(TSourceReaderKind::AsyncFile, &FakeReader<TSourceReaderKind::AsyncFile>);
  const QString file = LocalFile(QStringLiteral("clip.mp4"));
  Accepted() << file;
  // Defaults: the system's source is taken (nothing here renders the bytes, so it goes again).
  Build(file, 4);
  EXPECT_FALSE(Loaded(kind(TSourceReaderKind::AsyncFile)));
  // The own reader with a cache, the family at its own splitter: the generic reader is dropped.
  graph.Reset();
  // A new graph, so that names found later cannot come from the first build.
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                             reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())),
            S_OK);
  Store(QStringLiteral("UseZuvAsyncFilter"), 1);
  Store(QStringLiteral("UseCacheNorFile"), 1);
  EXPECT_EQ(Build(file, 4), S_OK);
  ASSERT_TRUE(Loaded(kind(TSourceReaderKind::AsyncFile)));
  EXPECT_EQ(Loads().back().cache, 5);
  EXPECT_TRUE(GraphNames().contains(QStringLiteral("[Cached] Zuv Async Reader(clip.mp4)")));
  EXPECT_TRUE(OwnAsyncReaderInUse);
  // The build set this global, and the fixture does not put it back.
  OwnAsyncReaderInUse = false;
}

TEST_F(SourceChainTest, AShareIsCachedAndTheSystemSourceWaitsAtMostThirtySeconds) {
  RegisterSourceReader(TSourceReaderKind::AsyncFile, &FakeReader<TSourceReaderKind::AsyncFile>);
  // A literal entry that TFakeFileSource::Load looks for, not a pattern; with it the fake accepts
  // whatever name comes.
  Accepted() << QStringLiteral("*");
  Store(QStringLiteral("UseCacheNetFile"), 1);
  Build(QStringLiteral("\\\\server\\share\\film.avi"), 6);
  ASSERT_FALSE(Loads().empty());
  EXPECT_EQ(Loads().back().cache, 5);
  EXPECT_TRUE(GraphNames().contains(QStringLiteral("[Cached] Zuv Async Reader(film.avi)")));

  // A local file after 31 seconds: not the system's source but the own reader.
  graph.Reset();
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                             reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())),
            S_OK);
  Loads().clear();
  const QString file = LocalFile(QStringLiteral("late.wav"));
  // The first reading is 0 and later ones are 31000, so 31 seconds seem to pass at once without
  // waiting. The counter is static and is not reset, so the jump serves one build.
  SetPolicyClock([]() -> std::uint32_t {
    static std::uint32_t calls = 0;
    return ++calls == 1 ? 0 : 31000;
  });
  EXPECT_EQ(Build(file), S_OK);
  EXPECT_TRUE(Loaded(kind(TSourceReaderKind::AsyncFile)));
  EXPECT_FALSE(GraphNames().contains(QStringLiteral("late.wav")));
}

// The user's filter list, entries as the options dialog stores them.
void writeUserEntry(int index, TMeritType load, const QString& ext, bool disabled = false, DWORD merit = 0) {
  TFakeFilter f;
  f.ftype = ftREGISTERED;
  f.clsid = kUserSource;
  f.name = QStringLiteral("User %1").arg(index);
  f.iLoadType = load;
  f.ext = ext;
  f.fDisabled = disabled;
  f.dwMerit = merit;
  TStoreKeyBlock key(IdentityKeyPath() + u'\\' + UseFilterListKey + u'\\' + QString::asprintf("%.5d", index));
  ASSERT_TRUE(key.Open());
  WriteExtFilterEntry(f, SettingsStore.get());
}

TEST_F(SourceChainTest, UserSourceEntriesMatchTheirExtensions) {
  cookies.push_back(RegisterClassFactory(kUserSource, &FakeClass<&kUserSource>));
  Accepted() << QStringLiteral("*");
  writeUserEntry(0, mtSource, QStringLiteral(".MKV, .MP4"), true);  // disabled: never tried
  writeUserEntry(1, mtSource, QStringLiteral(".MKV;.MP4"));
  EXPECT_EQ(Build(QStringLiteral("/v/a.mp4")), S_OK);
  ASSERT_EQ(Loads().size(), 1u);
  EXPECT_EQ(Loads()[0].maker, GuidToString(kUserSource));
  EXPECT_TRUE(GraphNames().contains(QStringLiteral("User 1")));

  Loads().clear();
  graph.Reset();
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                             reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())),
            S_OK);
  Build(QStringLiteral("/v/a.avi"));
  for (const TLoadRecord& l : Loads()) EXPECT_NE(l.maker, GuidToString(kUserSource));
  // With continuous playback every file is tried.
  Loads().clear();
  Store(QStringLiteral("TPContinousPlayback"), 1);
  // .AVI is in neither entry's list, so the load proves that continuous playback skips the
  // extension check.
  Build(QStringLiteral("/v/b.avi"), 0, false);
  ASSERT_FALSE(Loads().empty());
  EXPECT_EQ(Loads()[0].maker, GuidToString(kUserSource));
  // A list-only call releases what the list made.
  EXPECT_FALSE(GraphNames().contains(QStringLiteral("User 1")));
}

TEST_F(SourceChainTest, ABlockedEntryLowersTheLaterSourceMerits) {
  cookies.push_back(RegisterClassFactory(kUserSource, &FakeClass<&kUserSource>));
  // The order is the test. Entry 2 has no extensions, so it matches the file, and it is tried at
  // the merit entry 1 left behind; entry 3 then sets Forced(20), which stays as the last merit of
  // the list.
  writeUserEntry(0, mtMERIT, QString(), false, 0x700000);
  writeUserEntry(1, mtBLOCK, QString());
  writeUserEntry(2, mtSource, QString());  // tried at the blocked merit, refuses the file
  writeUserEntry(3, mtPREFERRED, QString());
  Build(QStringLiteral("/v/film.xyz"), 0, false);
  EXPECT_EQ(Candidates(kUserSource, Reg(0x700000)), 1);
  EXPECT_EQ(Candidates(kUserSource, Reg(0x200000)), 1);
  EXPECT_EQ(Candidates(kUserSource, Forced(20)), 1);
  // Nothing is in Accepted, so the source entry is tried once and refused.
  EXPECT_EQ(Loads().size(), 1u);
  // The wave parser of this file takes the last merit of the list.
  EXPECT_EQ(Candidates(CLSID_WavAC3DTSSource, Forced(20)), 0);  // list-only: the chain stopped
  Build(QStringLiteral("/v/film.xyz"));
  // A full build goes on past the list, so the wave source now picks up the 20 left by entry 3.
  EXPECT_EQ(Candidates(CLSID_WavAC3DTSSource, Forced(20)), 1);
}

TEST_F(SourceChainTest, ExternalAudioFilesAreOpenedAfterTheVideo) {
  RegisterSourceReader(TSourceReaderKind::AsyncFile, &FakeReader<TSourceReaderKind::AsyncFile>);
  SetPolicyClock([]() -> std::uint32_t {
    static std::uint32_t calls = 0;
    return ++calls == 1 ? 0 : 60000;  // the own reader opens every file
  });
  Accepted() << QStringLiteral("*");
  const QString movie = LocalFile(QStringLiteral("Movie.avi"));
  LocalFile(QStringLiteral("Movie.ac3"));
  LocalFile(QStringLiteral("Movie.eng.ac3"));
  // Shares its first letters with the film but has a 2 where a dot should follow, so it must not
  // be taken as its sound track.
  LocalFile(QStringLiteral("Movie2.ac3"));
  const QString attached = LocalFile(QStringLiteral("commentary.mp3"));
  AutoExternalAudio = true;
  AudioExtFilterMsg = QStringLiteral("AC3;MP3");
  window.FExternalAudioList.Add(attached);
  Build(movie, 6);
  QStringList files;
  for (const TLoadRecord& l : Loads())
    if (l.maker.startsWith(kind(TSourceReaderKind::AsyncFile))) files << QFileInfo(l.file).fileName();
  // The order counts as well: the film, the files found by name, then the attached one.
  EXPECT_EQ(files, (QStringList{QStringLiteral("Movie.avi"), QStringLiteral("Movie.ac3"),
                                QStringLiteral("Movie.eng.ac3"), QStringLiteral("commentary.mp3")}));
  EXPECT_EQ(window.FExternalAudioList.GetCount(), 0);
  AutoExternalAudio = false;
}

TEST_F(SourceChainTest, AnOutsideModuleWithoutItsClassFailsAndTheChainGoesOn) {
  // Our own module where the other maker's source would be: it serves no such class.
  QDir().mkpath(dir.path() + QStringLiteral("/program/Core"));
  // The file is a real module, so loading it can succeed while asking it for the class fails. That
  // is the path under test, unlike a missing file.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZUV_BINARY_DIR "/tests/ZuvTestFilter.so"),
                          dir.path() + QStringLiteral("/program/Core/lavsplitter.so")));
  RegisterSourceReader(TSourceReaderKind::AsyncFile, &FakeReader<TSourceReaderKind::AsyncFile>);
  Accepted() << QStringLiteral("*");
  Store(QStringLiteral("UseLAVSrcFilter"), 1);
  // The first reading is 0 and the rest 60000, past the thirty seconds the system's source may
  // wait, so the own reader is the one left to take the file.
  SetPolicyClock([]() -> std::uint32_t {
    static std::uint32_t calls = 0;
    return ++calls == 1 ? 0 : 60000;
  });
  const QString file = LocalFile(QStringLiteral("clip.xyz"));
  EXPECT_EQ(Build(file), S_OK);
  // Nothing of the module's stays: the chain ended with the own reader.
  EXPECT_TRUE(Loaded(kind(TSourceReaderKind::AsyncFile)));
  EXPECT_EQ(GetModuleHandleW(QStringLiteral("\\Core\\LAVSplitter.ax")), nullptr);
}

}  // namespace
