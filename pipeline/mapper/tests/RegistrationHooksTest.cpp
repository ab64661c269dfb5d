#include <thread>
#include "pipeline/mapper/FakeFilterMapper.h"
#include "pipeline/mapper/tests/MapperTestEnv.h"
#include "platform/dshow/MediaGuids.h"

namespace {
const QString kTestKey = QStringLiteral("Software\\ZuvHookTest");

struct HooksTest : MapperTestBase {
  TFakeFilterMapper2* fake = nullptr;
  void SetUp() override {
    MapperTestBase::SetUp();
    fake = new TFakeFilterMapper2(false, nullptr);
  }
  void TearDown() override {
    delete fake;
    MapperTestBase::TearDown();
  }
  IFilterMapper2* Fake() { return static_cast<IFilterMapper2*>(fake); }
};

HKEY CreateKey(const QString& sub) {
  HKEY k = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, sub, 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), 0);
  return k;
}

LONG SetDword(HKEY k, const QString& name, DWORD v) {
  return RegSetValueEx(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

ComPtr<IUnknown> CreateMapper(HRESULT* hr = nullptr) {
  ComPtr<IUnknown> unk;
  HRESULT r = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                               reinterpret_cast<void**>(unk.ReleaseAndGetAddressOf()));
  if (hr) *hr = r;
  return unk;
}

TEST_F(HooksTest, WithoutRecordingEveryReplacementPassesThrough) {
  // The replacement table in place on this thread, but no recording mapper.
  TRegistryDiversion diversion(&FilterHookRegistryFunctions());
  TCoCreateInstanceDiversion create(&HookedCoCreateInstance);
  HKEY k = CreateKey(kTestKey);
  ASSERT_NE(k, FakeRegistryKey);
  EXPECT_EQ(SetDword(k, QStringLiteral("V"), 5), 0);
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, QStringLiteral("Root"), 6), 0);
  DWORD subKeys = 99;
  EXPECT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            0);
  EXPECT_EQ(subKeys, 0u);
  WCHAR name[32];
  DWORD len = 32;
  EXPECT_EQ(RegEnumKeyEx(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(RegCloseKey(k), 0);
  EXPECT_EQ(RegCloseKey(FakeRegistryKey), RegistryStoreFunctions().RegCloseKey(FakeRegistryKey));
  EXPECT_EQ(StoredDword(HKEY_CURRENT_USER, kTestKey, QStringLiteral("V")), 5);
  EXPECT_EQ(StoredDword(HKEY_CURRENT_USER, QString(), QStringLiteral("Root")), 6);

  HRESULT hr = E_FAIL;
  ComPtr<IUnknown> m = CreateMapper(&hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_NE(m.Get(), static_cast<IUnknown*>(Fake()));
  void* old = nullptr;
  EXPECT_EQ(HookedCoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &old),
            CoCreateInstanceUnhooked(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &old));
}

TEST_F(HooksTest, RecordingDivertsOnlyItsOwnThread) {
  HKEY before = CreateKey(kTestKey);
  {
    TFilterHookRecording recording(Fake());
    EXPECT_EQ(ActiveFakeMapper.Get(), Fake());

    // Mapper requests.
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid, &p), S_OK);
    EXPECT_EQ(p, Fake());
    EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), S_OK);
    EXPECT_EQ(p, Fake());
    EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid, nullptr),
              E_POINTER);
    // Other classes are still made.
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), S_OK);
    static_cast<IUnknown*>(p)->Release();

    // Keys.
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{X}"), 0, QString(), 0, KEY_ALL_ACCESS, nullptr,
                             &k, nullptr),
              0);
    EXPECT_EQ(k, FakeRegistryKey);
    EXPECT_EQ(RegOpenKey(before, QStringLiteral("Sub"), &k), 0);
    EXPECT_EQ(k, FakeRegistryKey);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kTestKey, 0, KEY_WRITE, &k), 0);
    EXPECT_EQ(k, FakeRegistryKey);
    // A read-only open still reaches the store.
    HKEY read = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &read), 0);
    EXPECT_NE(read, FakeRegistryKey);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Missing"), 0, KEY_READ, &k),
              LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegCloseKey(read), 0);

    // Writes: swallowed on the fake key and predefined roots, real on a key opened before.
    EXPECT_EQ(SetDword(FakeRegistryKey, QStringLiteral("F"), 1), 0);
    EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, QStringLiteral("M"), 1), 0);
    EXPECT_EQ(RegSetValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Swallowed"), REG_SZ, QStringLiteral("x"), 0), 0);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, kTestKey), 0);
    EXPECT_EQ(RegDeleteValue(FakeRegistryKey, QStringLiteral("F")), 0);
    EXPECT_EQ(SetDword(before, QStringLiteral("Real"), 3), 0);

    // Reads of the fake key.
    WCHAR name[16];
    DWORD len = 16, type = 0, size = 8;
    EXPECT_EQ(RegEnumKeyEx(FakeRegistryKey, 0, name, &len, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(RegEnumValue(FakeRegistryKey, 3, name, &len, nullptr, &type, nullptr, nullptr), LONG(ERROR_NO_MORE_ITEMS));
    BYTE data[8];
    EXPECT_EQ(RegQueryValueEx(FakeRegistryKey, QStringLiteral("F"), nullptr, &type, data, &size), 0);
    EXPECT_EQ(size, 0u);
    LONG textSize = 8;
    EXPECT_EQ(RegQueryValue(FakeRegistryKey, QString(), nullptr, &textSize), 0);
    EXPECT_EQ(textSize, 0);
    DWORD values = 42;
    EXPECT_EQ(RegQueryInfoKey(before, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              0);
    EXPECT_EQ(values, 42u);  // left untouched
    EXPECT_EQ(RegFlushKey(FakeRegistryKey), 0);
    EXPECT_EQ(RegCloseKey(FakeRegistryKey), 0);

    // Another thread meanwhile is not diverted.
    HRESULT otherHr = E_FAIL;
    IUnknown* otherMapper = nullptr;
    HKEY otherKey = nullptr;
    LONG otherSet = -1;
    std::thread([&] {
      ComPtr<IUnknown> m = CreateMapper(&otherHr);
      otherMapper = m.Get();
      otherKey = CreateKey(QStringLiteral("Software\\ZuvHookOther"));
      otherSet = SetDword(otherKey, QStringLiteral("O"), 9);
      RegCloseKey(otherKey);
    }).join();
    EXPECT_EQ(otherHr, S_OK);
    EXPECT_NE(otherMapper, static_cast<IUnknown*>(Fake()));
    EXPECT_NE(otherKey, FakeRegistryKey);
    EXPECT_EQ(otherSet, 0);
  }
  EXPECT_EQ(ActiveFakeMapper.Get(), nullptr);
  EXPECT_EQ(StoredDword(HKEY_CURRENT_USER, kTestKey, QStringLiteral("Real")), 3);
  EXPECT_EQ(StoredDword(HKEY_LOCAL_MACHINE, QString(), QStringLiteral("M")), -1);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{X}")));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Swallowed")));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kTestKey));
  EXPECT_EQ(StoredDword(HKEY_CURRENT_USER, QStringLiteral("Software\\ZuvHookOther"), QStringLiteral("O")), 9);
  RegCloseKey(before);

  // After the recording this thread gets the system mapper again.
  ComPtr<IUnknown> m = CreateMapper();
  EXPECT_NE(m.Get(), nullptr);
  EXPECT_NE(m.Get(), static_cast<IUnknown*>(Fake()));
}

TEST_F(HooksTest, MapperRequestsThatAreRefused) {
  TFilterHookRecording recording(Fake());
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper2, Fake(), CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IAMFilterData::iid, &p),
            E_NOINTERFACE);
}

TEST(FilterHooks, InstallAndRemovalAreIdempotent) {
  ASSERT_FALSE(FilterHooksInstalled);
  UninstallFilterHooks();
  EXPECT_FALSE(FilterHooksInstalled);
  InstallFilterHooks();
  InstallFilterHooks();
  EXPECT_TRUE(FilterHooksInstalled);
  UninstallFilterHooks();
  EXPECT_FALSE(FilterHooksInstalled);
  EXPECT_EQ(ActiveFakeMapper.Get(), nullptr);
}
}  // namespace
