/*
 * Builds TRegGraphFilter candidates from a moniker, a display name and a class id, and checks the
 * name, merit, type pairs and created filter for each. The first two routes draw on an in-memory
 * device category source, the third on values written under HKEY_CLASSES_ROOT. Creation ends in a
 * registered class factory that hands out the fixture's own filter object, so tests can compare
 * pointers. The source, the factory and ZUV_CONFIG_HOME are process-wide settings that the fixture
 * installs and takes back.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include "pipeline/candidates/GraphFilters.h"
#include "pipeline/candidates/tests/FilterDataBlob.h"
#include "pipeline/dshowutil/tests/FakeFilters.h"
#include "platform/com/ClassTable.h"
#include "platform/com/DeviceEnum.h"
#include "platform/win32/registry/RegistryApi.h"

// The platform's media GUID header and the device enumerator's header both define the device
// enumerator's class id, so this file names the few media GUIDs it needs itself.
namespace {
const GUID kFilterClass = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000001}"_guid;
const GUID kVideo = "{73646976-0000-0010-8000-00AA00389B71}"_guid;
const GUID kAudio = "{73647561-0000-0010-8000-00AA00389B71}"_guid;
// The same category as the {083863F1-...} key spelled out in the class id test.
const GUID kLegacyFilters = "{083863F1-70DE-11D0-BD40-00A0C911CE86}"_guid;
// A FourCC subtype keeps its four characters in the first DWORD, low byte first: 0x44495658 is
// stored as 58 56 49 44, "XVID".
const GUID kXvid = "{44495658-0000-0010-8000-00AA00389B71}"_guid;
const GUID kAc3Tag = "{00002000-0000-0010-8000-00AA00389B71}"_guid;

TArrayOFGuid Pairs(const TRegGraphFilter& f) { return f.FGuidList.List(); }

// ---------------------------------------------------------------------------------------------

fake::Filter* createdFilter = nullptr;
// Registered as a plain function without state of its own, so it reaches the current test's filter
// through createdFilter, which SetUp has to set before anything is created.
HRESULT CreateTestFilter(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  // Returns the one shared object instead of a new one, with QueryInterface adding the caller's
  // reference.
  return createdFilter->QueryInterface(riid, ppv);
}

struct Registered : ::testing::Test {
  QTemporaryDir dir;
  std::shared_ptr<TDeviceCategorySource> previousSource;
  std::shared_ptr<TMemoryCategorySource> source = std::make_shared<TMemoryCategorySource>();
  // Owned by the fixture and not by its references, so ComPtr objects that hold it must be gone
  // before the fixture is; the tests keep theirs local.
  fake::Filter filter{QStringLiteral("made"), kFilterClass};
  DWORD cookie = 0;
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setenv("ZUV_CONFIG_HOME", dir.path().toUtf8().constData(), 1);
    // The previous source is kept so that TearDown can restore it and the in-memory one does not
    // leak into other tests.
    previousSource = SetDeviceCategorySource(source);
    createdFilter = &filter;
    cookie = RegisterClassFactory(kFilterClass, &CreateTestFilter);
  }
  void TearDown() override {
    RevokeClassFactory(cookie);
    SetDeviceCategorySource(previousSource);
    unsetenv("ZUV_CONFIG_HOME");
  }
  // Returns void because ASSERT_EQ leaves the function with a bare return. Such a failure ends
  // only this helper; the calling test goes on.
  static void SetValue(const QString& key, const QString& name, DWORD type, const void* data, DWORD size) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, key, 0, QString(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             &h, nullptr),
              LONG(ERROR_SUCCESS));
    ASSERT_EQ(RegSetValueEx(h, name, 0, type, static_cast<const BYTE*>(data), size), LONG(ERROR_SUCCESS));
    RegCloseKey(h);
  }
  static void SetString(const QString& key, const QString& name, const QString& text) {
    std::u16string s = text.toStdU16String();
    // REG_SZ data is counted in bytes with its terminator: "Class Name" has 10 characters and
    // takes (10 + 1) * 2 = 22.
    SetValue(key, name, REG_SZ, s.c_str(), DWORD((s.size() + 1) * 2));
  }
};

TEST_F(Registered, ByMonikerReadsTheBagAndCreatesThroughIt) {
  std::vector<BYTE> data = blob::Version2(0x800000, {{0, {{kVideo, kXvid}}}});
  source->AddFilter(kLegacyFilters, kFilterClass, QStringLiteral("Test Decoder"), data);
  // The software instance is named by the filter's class id, which is how the moniker finds the
  // entry just added to the source.
  TDeviceInstance instance{TDeviceKind::Software, GuidToString(kFilterClass)};
  ComPtr<IMoniker> moniker;
  ASSERT_EQ(CreateDeviceMoniker(kLegacyFilters, instance, moniker.ReleaseAndGetAddressOf()), S_OK);

  TRegGraphFilter byMoniker(moniker.Get(), MeritUseRegistered);
  EXPECT_EQ(byMoniker.FFilterName, QStringLiteral("Test Decoder"));
  EXPECT_EQ(byMoniker.FClsID, kFilterClass);
  EXPECT_EQ(byMoniker.GetDispName(), DeviceDisplayName(kLegacyFilters, instance));
  EXPECT_EQ(byMoniker.FMerit.Val, MakeLongMerit(0x800000));
  EXPECT_EQ(Pairs(byMoniker), (TArrayOFGuid{kVideo, kXvid}));

  ComPtr<IBaseFilter> made;
  ComPtr<IUnknown> unk;
  EXPECT_EQ(byMoniker.CreateFilter(made.ReleaseAndGetAddressOf(), unk.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(made.Get(), &filter);
  // The second out parameter stays null; the filter is delivered through the first alone.
  EXPECT_EQ(unk, nullptr);
  // Without a place for the filter the call must fail rather than create one.
  EXPECT_EQ(byMoniker.CreateFilter(nullptr, nullptr), E_FAIL);

  // A given merit wins over the registered one.
  TRegGraphFilter forced(moniker.Get(), MeritAboveSystem);
  EXPECT_EQ(forced.FMerit.Val, MeritAboveSystem);

  // Goes the opposite way: the display name is parsed back into a moniker, and the same property
  // bag is read through it.
  TRegGraphFilter byName(DeviceDisplayName(kLegacyFilters, instance), MeritUseRegistered);
  EXPECT_EQ(byName.FFilterName, QStringLiteral("Test Decoder"));
  EXPECT_EQ(Pairs(byName), (TArrayOFGuid{kVideo, kXvid}));
  EXPECT_NE(byName.GetMoniker(), nullptr);

  // Text that does not parse leaves a candidate without moniker, name or class id. It still exists
  // as an object, and creation reports E_FAIL.
  TRegGraphFilter unparsable(QStringLiteral("no moniker here"), MakeLongMerit(0x600000));
  EXPECT_EQ(unparsable.GetMoniker(), nullptr);
  EXPECT_TRUE(unparsable.FFilterName.isEmpty());
  EXPECT_EQ(unparsable.FClsID, GUID_NULL);
  EXPECT_EQ(unparsable.CreateFilter(made.ReleaseAndGetAddressOf(), nullptr), E_FAIL);
}

TEST_F(Registered, ByClassIdReadsTheRegistry) {
  const QString id = GuidToString(kFilterClass).toUpper();
  // The class key and the instance key get different names, so the check below shows that
  // FriendlyName wins over the class key's default value.
  SetString(QStringLiteral("CLSID\\") + id, QString(), QStringLiteral("Class Name"));
  const QString instance = QStringLiteral("CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\") + id;
  SetString(instance, QStringLiteral("FriendlyName"), QStringLiteral("Friendly Name"));
  std::vector<BYTE> data = blob::Version2(0x400000, {{0, {{kAudio, kAc3Tag}}}});
  SetValue(instance, QStringLiteral("FilterData"), REG_BINARY, data.data(), DWORD(data.size()));

  // Nothing was added to the in-memory source in this test, so name, merit and pairs must come
  // from the registry.
  TRegGraphFilter f(kFilterClass, MeritUseRegistered);
  EXPECT_EQ(f.FFilterName, QStringLiteral("Friendly Name"));
  EXPECT_EQ(f.FMerit.Val, MakeLongMerit(0x400000));
  EXPECT_EQ(Pairs(f), (TArrayOFGuid{kAudio, kAc3Tag}));
  ComPtr<IBaseFilter> made;
  EXPECT_EQ(f.CreateFilter(made.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(made.Get(), &filter);

  // Has neither registry values nor a class factory. Since the class id itself is known, creation
  // is attempted and its REGDB_E_CLASSNOTREG comes back, unlike the E_FAIL of a candidate that has
  // no moniker.
  const GUID unknownClass = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D0000FF}"_guid;
  TRegGraphFilter missing(unknownClass, MakeLongMerit(0x600000));
  EXPECT_TRUE(missing.FFilterName.isEmpty());
  EXPECT_TRUE(Pairs(missing).empty());
  EXPECT_EQ(missing.CreateFilter(made.ReleaseAndGetAddressOf(), nullptr), REGDB_E_CLASSNOTREG);
  // The pointer still held the filter from the successful creation above; ReleaseAndGetAddressOf
  // cleared it before the failing call.
  EXPECT_EQ(made, nullptr);
}

}  // namespace
