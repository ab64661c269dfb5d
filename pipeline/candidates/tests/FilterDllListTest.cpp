/*
 * Drives the filter DLL list through TDLLGraphFilter, CreateFromFilterDll and GetFilterModulePath,
 * with ZuvTestFilter as the module that gets loaded. Creating a filter through a candidate puts
 * its DLL on the global list, and later lookups consult that list before or beside the registry
 * keys. Because the list outlives a single candidate, the fixture empties it after each test and
 * gives each test its own ZUV_CONFIG_HOME directory.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include "pipeline/candidates/FilterDllList.h"
#include "pipeline/candidates/GraphFilters.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/registry/RegistryApi.h"

namespace {
// Must equal the class id that the test module's DllGetClassObject accepts; with another id the
// DLL would still load but refuse the class.
const GUID kModuleFilter = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000010}"_guid;

struct FilterDlls : ::testing::Test {
  QTemporaryDir dir;
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setenv("ZUV_CONFIG_HOME", dir.path().toUtf8().constData(), 1);
  }
  void TearDown() override {
    FreeFilterDllList();
    unsetenv("ZUV_CONFIG_HOME");
  }
  // Asks the module at the front of the list for its own count of factories handed out. Returns -1
  // when the list is empty or the export is not found, so a lookup failure cannot pass for a real
  // count.
  static int FactoriesMade() {
    if (FilterDllList().empty()) return -1;
    auto f = reinterpret_cast<int (*)()>(GetDllProc(FilterDllList().front().module, "TestFactoriesMade"));
    return f ? f() : -1;
  }
};

TEST_F(FilterDlls, SecondCandidateOfALoadedDllReusesIt) {
  TGUIDArray types{MEDIATYPE_Video, FourCCGuid("XVID")};
  TDLLGraphFilter first(kModuleFilter, &types, QStringLiteral("Module Filter"), QStringLiteral("ZuvTestFilter.dll"),
                        MakeLongMerit(0x600000));
  EXPECT_EQ(first.FFilterName, QStringLiteral("Module Filter"));
  EXPECT_EQ(first.FGuidList.List(), types.List());
  {
    ComPtr<IBaseFilter> f;
    ASSERT_EQ(first.CreateFilter(f.ReleaseAndGetAddressOf(), nullptr), S_OK);
    EXPECT_EQ(GetFilterClassID(f.Get()), kModuleFilter);
  }
  first.FTmpFilter.Reset();
  ASSERT_EQ(FilterDllList().size(), 1u);
  EXPECT_EQ(FilterDllList().front().name, QStringLiteral("ZUVTESTFILTER.DLL"));
  // Taken as a baseline, because the counter lives in the module and may already include requests
  // from earlier tests. A separately loaded copy would count from zero and miss the factories + 1
  // expected below.
  int factories = FactoriesMade();

  // The name differs from the first candidate's only in letter case. The list keeps names in upper
  // case, so both spellings must land on the one entry.
  TDLLGraphFilter second(kModuleFilter, nullptr, QStringLiteral("again"), QStringLiteral("zuvtestfilter.dll"), 0);
  EXPECT_TRUE(second.FGuidList.List().empty());
  {
    ComPtr<IBaseFilter> f;
    ASSERT_EQ(second.CreateFilter(f.ReleaseAndGetAddressOf(), nullptr), S_OK);
  }
  second.FTmpFilter.Reset();
  EXPECT_EQ(FilterDllList().size(), 1u);
  EXPECT_EQ(FactoriesMade(), factories + 1);  // same module instance asked again

  EXPECT_TRUE(GetFilterModulePath(kModuleFilter, IBaseFilter::iid).endsWith(QStringLiteral("ZuvTestFilter.so")));
}

TEST_F(FilterDlls, OldQuartzCopyServesOnlyWhenNamed) {
  TDLLGraphFilter loader(kModuleFilter, nullptr, QString(), QStringLiteral("ZuvTestFilter.dll"), 0);
  {
    ComPtr<IBaseFilter> f;
    ASSERT_EQ(loader.CreateFilter(f.ReleaseAndGetAddressOf(), nullptr), S_OK);
  }
  // The loader is still in scope when FreeFilterDllList runs at the end of this test, so its
  // filter reference is dropped first; obj is reset for the same reason.
  loader.FTmpFilter.Reset();
  ComPtr<IBaseFilter> obj;
  // An empty DLL name means that the modules already on the list are searched for the class.
  EXPECT_EQ(CreateFromFilterDll(QString(), kModuleFilter, IBaseFilter::iid,
                                reinterpret_cast<void**>(obj.ReleaseAndGetAddressOf())),
            S_OK);
  obj.Reset();

  // Renaming the entry lets the loaded test module pose as the old quartz copy, so the name alone
  // changes the outcome of the same request.
  FilterDllList().front().name = QStringLiteral("OLD_QUARTZ.DLL");
  EXPECT_EQ(CreateFromFilterDll(QString(), kModuleFilter, IBaseFilter::iid,
                                reinterpret_cast<void**>(obj.ReleaseAndGetAddressOf())),
            E_FAIL);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(CreateFromFilterDll(QStringLiteral("old_quartz.dll"), kModuleFilter, IBaseFilter::iid,
                                reinterpret_cast<void**>(obj.ReleaseAndGetAddressOf())),
            S_OK);
  obj.Reset();
  // The quartz copy answers for the AVI splitter only.
  EXPECT_TRUE(GetFilterModulePath(CLSID_AviSplitter, IBaseFilter::iid).endsWith(QStringLiteral("ZuvTestFilter.so")));
  // The module does implement this class and does not implement the AVI splitter, yet the answers
  // are the other way round: for this entry the name decides, not what DllGetClassObject would
  // accept.
  EXPECT_TRUE(GetFilterModulePath(kModuleFilter, IBaseFilter::iid).isEmpty());

  FreeFilterDllList();
  EXPECT_TRUE(FilterDllList().empty());
}

TEST_F(FilterDlls, MissingDllFailsAndRegistryGivesTheModulePath) {
  TDLLGraphFilter missing(kModuleFilter, nullptr, QString(), QStringLiteral("NoSuchFilter.dll"), 0);
  ComPtr<IBaseFilter> f;
  EXPECT_EQ(missing.CreateFilter(f.ReleaseAndGetAddressOf(), nullptr), E_FAIL);
  EXPECT_EQ(f, nullptr);
  // A DLL that failed to load must leave no entry behind, or later searches would meet a dead
  // module.
  EXPECT_TRUE(FilterDllList().empty());
  EXPECT_EQ(CreateFromFilterDll(QStringLiteral("NoSuchFilter.dll"), kModuleFilter, IBaseFilter::iid,
                                reinterpret_cast<void**>(f.ReleaseAndGetAddressOf())),
            E_FAIL);

  const GUID registered = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000020}"_guid;
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT,
                           QStringLiteral("CLSID\\") + GuidToString(registered).toUpper() + QStringLiteral("\\InProcServer32"),
                           0, QString(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            LONG(ERROR_SUCCESS));
  std::u16string path = u"/opt/filters/decoder.so";
  // The size is in bytes and includes the terminator: 23 characters give (23 + 1) * 2 = 48.
  RegSetValueEx(h, QString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()), DWORD((path.size() + 1) * 2));
  RegCloseKey(h);
  // No module is loaded here, so the path comes straight from the key's default value. The test
  // creates no such file; only the text is compared.
  EXPECT_EQ(GetFilterModulePath(registered, IBaseFilter::iid), QStringLiteral("/opt/filters/decoder.so"));
  EXPECT_TRUE(GetFilterModulePath(kModuleFilter, IBaseFilter::iid).isEmpty());
}

}  // namespace
