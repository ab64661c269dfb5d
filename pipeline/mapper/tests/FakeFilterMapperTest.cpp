#include <memory>
#include "pipeline/mapper/FakeFilterMapper.h"
#include "pipeline/mapper/tests/MapperTestEnv.h"
#include "pipeline/mapper/tests/modules/TestCodecLog.h"
#include "platform/com/Moniker.h"
#include "platform/win32/Library.h"

namespace {
const GUID kXvid = FourCCGuid("XVID");

struct FakeMapperTest : MapperTestBase {
  std::unique_ptr<TFakeFilterMapper2> mapper;
  HMODULE held = nullptr;  // keeps a module's log readable after the mapper unloads it

  void SetUp() override {
    MapperTestBase::SetUp();
    mapper = std::make_unique<TFakeFilterMapper2>(false, nullptr);
  }
  void TearDown() override {
    mapper.reset();
    if (held) FreeLibrary(held);
    MapperTestBase::TearDown();
  }
  TTestRegistrationLog* Hold(const char* path) {
    held = LoadLibraryW(QString::fromUtf8(path));
    auto get = reinterpret_cast<TTestRegistrationLogFunc>(GetProcAddress(held, kTestRegistrationLog));
    return get ? get() : nullptr;
  }
  IFilterMapper2* Face() { return static_cast<IFilterMapper2*>(mapper.get()); }
};

TArrayOFGuid Pairs(std::initializer_list<GUID> g) { return TArrayOFGuid(g); }

int CountMatching(IFilterMapper2* fm, const GUID& major, const GUID& sub) {
  GUID types[] = {major, sub};
  ComPtr<IEnumMoniker> e;
  if (FAILED(fm->EnumMatchingFilters(e.ReleaseAndGetAddressOf(), 0, FALSE, 0, TRUE, 1, types, nullptr, nullptr, FALSE,
                                     FALSE, 0, nullptr, nullptr, nullptr)) ||
      !e)
    return -1;
  int n = 0;
  for (;;) {
    IMoniker* m = nullptr;
    ULONG got = 0;
    if (e->Next(1, &m, &got) != S_OK || !m) break;
    m->Release();
    ++n;
  }
  return n;
}

TEST_F(FakeMapperTest, RecordsTheModulesFiltersAndKeepsTheStoreUntouched) {
  TTestRegistrationLog* log = Hold(ZUV_MAPPER_TEST_Registering);
  ASSERT_NE(log, nullptr);
  const QString path = QString::fromUtf8(ZUV_MAPPER_TEST_Registering);
  ASSERT_EQ(mapper->FakeRegisterFilter(path), S_OK);
  EXPECT_EQ(log->calls, 1);

  ASSERT_EQ(mapper->Ffilters.size(), 2u);
  const TFakeFilter& v1 = *mapper->Ffilters[0];
  EXPECT_EQ(v1.clsid, CLSID_TestV1Decoder);
  EXPECT_EQ(v1.name, QStringLiteral("Test V1 Decoder"));
  EXPECT_EQ(v1.path, path);
  EXPECT_EQ(v1.ftype, ftEXTERNAL);
  EXPECT_EQ(v1.iLoadType, mtMERIT);
  EXPECT_FALSE(v1.fDisabled);
  EXPECT_EQ(v1.dwMerit, MERIT_NORMAL);
  EXPECT_TRUE(v1.dispname.isEmpty() && v1.ext.isEmpty());
  // The output pin is left out, and the nil subtype ends the first input pin's list.
  EXPECT_EQ(v1.guids.List(), Pairs({MEDIATYPE_Video, kXvid, MEDIATYPE_Audio, MEDIASUBTYPE_PCM}));
  EXPECT_EQ(v1.backup.List(), v1.guids.List());
  const TFakeFilter& v2 = *mapper->Ffilters[1];
  EXPECT_EQ(v2.clsid, CLSID_TestV2Splitter);
  EXPECT_EQ(v2.dwMerit, MERIT_PREFERRED);
  EXPECT_EQ(v2.guids.List(), Pairs({MEDIATYPE_Stream, MEDIASUBTYPE_TestStream, MEDIATYPE_Stream, GUID_NULL,
                                    MEDIATYPE_Audio, MEDIASUBTYPE_PCM}));

  // What the module was handed while it registered.
  EXPECT_EQ(log->mapperHr, S_OK);
  EXPECT_EQ(log->mapper, Face());
  EXPECT_EQ(log->oldMapperHr, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(log->aggregatedHr, CLASS_E_NOAGGREGATION);
  EXPECT_EQ(log->otherIidHr, E_NOINTERFACE);
  EXPECT_EQ(log->createKey, 0);
  EXPECT_EQ(log->createdKey, FakeRegistryKey);
  EXPECT_EQ(log->setOnCreated, 0);
  EXPECT_EQ(log->setOnMachine, 0);
  EXPECT_EQ(log->createUserKey, 0);
  EXPECT_EQ(log->enumOnFake, LONG(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(log->queryOnFake, 0);
  EXPECT_EQ(log->queriedSize, 0u);
  EXPECT_EQ(log->closeFake, 0);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000113}")));
  EXPECT_EQ(StoredDword(HKEY_LOCAL_MACHINE, QString(), QStringLiteral("ZuvSwallowed")), -1);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\ZuvMapperTest\\Recorded")));

  // Another thread was never diverted: it got the system mapper and its write arrived.
  EXPECT_EQ(log->otherThreadMapperHr, S_OK);
  EXPECT_NE(log->otherThreadMapper, nullptr);
  EXPECT_NE(log->otherThreadMapper, log->mapper);
  EXPECT_EQ(log->otherThreadSet, 0);
  EXPECT_EQ(StoredDword(HKEY_CURRENT_USER, QStringLiteral("Software\\ZuvMapperTest"), QStringLiteral("FromOtherThread")), 7);

  // The recording is over: nothing on this thread is diverted any more.
  EXPECT_EQ(ActiveFakeMapper.Get(), nullptr);
  EXPECT_EQ(ThreadRegistryFunctions(), nullptr);
  EXPECT_EQ(ThreadCoCreateInstanceHook(), nullptr);
  EXPECT_TRUE(mapper->Fpath.isEmpty());
}

TEST_F(FakeMapperTest, AfterTheRecordingCallsReachTheSystemMapper) {
  ASSERT_EQ(mapper->FakeRegisterFilter(QString::fromUtf8(ZUV_MAPPER_TEST_Registering)), S_OK);
  static const GUID sub = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D0001B0}"_guid;
  static const GUID filter = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D0001B1}"_guid;
  static const REGPINTYPES in[] = {{&MEDIATYPE_Video, &sub}};
  REGFILTERPINS2 pins[] = {{0, 1, 1, in, 0, nullptr, nullptr}};
  REGFILTER2 rf{};
  rf.dwVersion = 2;
  rf.dwMerit = MERIT_NORMAL;
  rf.cPins2 = 1;
  rf.rgPins2 = pins;
  EXPECT_EQ(CountMatching(Face(), MEDIATYPE_Video, sub), 0);
  ASSERT_EQ(mapper->RegisterFilter(filter, reinterpret_cast<LPCWSTR>(u"Registered"), nullptr, nullptr, nullptr, &rf), S_OK);
  EXPECT_EQ(mapper->Ffilters.size(), 2u);
  EXPECT_EQ(CountMatching(Face(), MEDIATYPE_Video, sub), 1);
  // Unregistering is refused quietly unless allowed.
  EXPECT_EQ(mapper->UnregisterFilter(nullptr, nullptr, filter), S_OK);
  EXPECT_EQ(CountMatching(Face(), MEDIATYPE_Video, sub), 1);
  mapper->FfAllowUnreg = true;
  EXPECT_EQ(mapper->UnregisterFilter(nullptr, nullptr, filter), S_OK);
  EXPECT_EQ(CountMatching(Face(), MEDIATYPE_Video, sub), 0);
}

TEST_F(FakeMapperTest, FailingRoutineKeepsWhatItRegistered) {
  EXPECT_EQ(mapper->FakeRegisterFilter(QString::fromUtf8(ZUV_MAPPER_TEST_Failing)), E_FAIL);
  ASSERT_EQ(mapper->Ffilters.size(), 1u);
  EXPECT_EQ(mapper->Ffilters[0]->clsid, CLSID_TestV1Decoder);
  EXPECT_EQ(ActiveFakeMapper.Get(), nullptr);
  // A second module appends to the same list.
  EXPECT_EQ(mapper->FakeRegisterFilter(QString::fromUtf8(ZUV_MAPPER_TEST_Registering)), S_OK);
  EXPECT_EQ(mapper->Ffilters.size(), 3u);
}

TEST_F(FakeMapperTest, NothingIsRecordedWithoutModuleExportOrHooks) {
  const HRESULT notRecorded = HRESULT(0xFFFFFFFFu);
  const QString plain = QString::fromUtf8(ZUV_MAPPER_TEST_Plain);
  EXPECT_EQ(mapper->FakeRegisterFilter(plain), notRecorded);
  EXPECT_EQ(GetModuleHandleW(plain), nullptr);  // unloaded again
  EXPECT_EQ(mapper->FakeRegisterFilter(dir.filePath(QStringLiteral("missing.so"))), notRecorded);

  TTestRegistrationLog* log = Hold(ZUV_MAPPER_TEST_Registering);
  ASSERT_NE(log, nullptr);
  UninstallFilterHooks();
  EXPECT_EQ(mapper->FakeRegisterFilter(QString::fromUtf8(ZUV_MAPPER_TEST_Registering)), notRecorded);
  EXPECT_EQ(log->calls, 0);
  EXPECT_TRUE(mapper->Ffilters.empty());
}

TEST_F(FakeMapperTest, RegistrationVersionsAndSearchDuringARecording) {
  mapper->Fpath = QStringLiteral("/codecs/any.ax");  // as while a module registers
  static const GUID sub = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D0001C0}"_guid;
  static const REGPINTYPES in[] = {{&MEDIATYPE_Video, &sub}};
  REGFILTERPINS2 pins[] = {{0, 1, 1, in, 0, nullptr, nullptr}};
  REGFILTER2 rf{};
  rf.dwVersion = 3;
  rf.dwMerit = 0x1234;
  rf.cPins2 = 1;
  rf.rgPins2 = pins;
  EXPECT_EQ(mapper->RegisterFilter(kXvid, nullptr, nullptr, nullptr, nullptr, &rf), S_OK);
  rf.dwVersion = 2;
  EXPECT_EQ(mapper->RegisterFilter(kXvid, nullptr, nullptr, nullptr, nullptr, &rf), S_OK);
  ASSERT_EQ(mapper->Ffilters.size(), 2u);
  EXPECT_EQ(mapper->Ffilters[0]->guids.Count(), 0);
  EXPECT_EQ(mapper->Ffilters[0]->dwMerit, 0x1234u);
  EXPECT_EQ(mapper->Ffilters[1]->guids.List(), Pairs({MEDIATYPE_Video, sub}));
  EXPECT_EQ(CountMatching(Face(), MEDIATYPE_Video, sub), 0);  // recorded filters are not searched
  EXPECT_EQ(mapper->CreateCategory(kXvid, 0, nullptr), S_OK);
  EXPECT_EQ(mapper->UnregisterFilter(nullptr, nullptr, kXvid), S_OK);
  EXPECT_EQ(mapper->RegisterFilter(kXvid, nullptr, nullptr, nullptr, nullptr, nullptr), E_POINTER);
  mapper->Fpath.clear();

  // Without the system mapper every forwarded call is refused.
  mapper->SetInner(nullptr);
  ComPtr<IEnumMoniker> e;
  EXPECT_EQ(mapper->EnumMatchingFilters(e.ReleaseAndGetAddressOf(), 0, FALSE, 0, TRUE, 0, nullptr, nullptr, nullptr,
                                        FALSE, FALSE, 0, nullptr, nullptr, nullptr),
            E_NOTIMPL);
  EXPECT_EQ(mapper->CreateCategory(kXvid, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(mapper->UnregisterFilter(nullptr, nullptr, kXvid), E_NOTIMPL);
  EXPECT_EQ(mapper->RegisterFilter(kXvid, nullptr, nullptr, nullptr, nullptr, &rf), E_NOTIMPL);
}

TEST_F(FakeMapperTest, ReferencesNeverEndTheMapperAndIdentityHolds) {
  ASSERT_NE(mapper->FpFM2, nullptr);
  IFilterMapper2* face = nullptr;
  ASSERT_EQ(Face()->QueryInterface(IFilterMapper2::iid, reinterpret_cast<void**>(&face)), S_OK);
  EXPECT_EQ(face, Face());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(face->Release(), 1u);
  ComPtr<IUnknown> a, b;
  ASSERT_EQ(Face()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(a.ReleaseAndGetAddressOf())), S_OK);
  // A face of the inner mapper leads back to the same identity.
  ComPtr<IAMFilterData> data;
  ASSERT_EQ(Face()->QueryInterface(IAMFilterData::iid, reinterpret_cast<void**>(data.ReleaseAndGetAddressOf())), S_OK);
  ASSERT_EQ(data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(b.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(mapper->CreateCategory(kXvid, 0, nullptr), S_OK);  // still alive and forwarding
}

TEST(FakeFilter, CopyKeepsItsOwnListsAndDropsExtensions) {
  TFakeFilter f;
  f.fDisabled = true;
  f.ftype = ftEXTACM;
  f.dispname = QStringLiteral("@device:sw:x");
  f.path = QStringLiteral("/p/codec.acm");
  f.name = QStringLiteral("Codec");
  f.ext = QStringLiteral(".ogg");
  f.clsid = kXvid;
  f.guids.AddArray({MEDIATYPE_Audio, MEDIASUBTYPE_PCM});
  f.backup.AddArray({MEDIATYPE_Audio, GUID_NULL});
  f.iLoadType = mtSource;
  f.dwMerit = 77;
  TFakeFilter c(&f);
  EXPECT_TRUE(c.fDisabled);
  EXPECT_EQ(c.ftype, ftEXTACM);
  EXPECT_EQ(c.dispname, f.dispname);
  EXPECT_EQ(c.path, f.path);
  EXPECT_EQ(c.name, f.name);
  EXPECT_TRUE(c.ext.isEmpty());
  EXPECT_EQ(c.clsid, kXvid);
  EXPECT_EQ(c.iLoadType, mtSource);
  EXPECT_EQ(c.dwMerit, 77u);
  EXPECT_EQ(c.backup.List(), f.backup.List());
  c.guids.SetItems(1, kXvid);
  EXPECT_EQ(f.guids.Items(1), MEDIASUBTYPE_PCM);
  TFakeFilter empty(nullptr);
  EXPECT_EQ(empty.guids.Count() + empty.backup.Count(), 0);
  EXPECT_EQ(empty.clsid, GUID_NULL);
}
}  // namespace
