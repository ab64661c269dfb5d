#include "platform/com/DeviceEnum.h"
#include "platform/com/ClassesRootValues.h"
#include "platform/com/RegistryCategorySource.h"
#include "platform/com/tests/TestObjects.h"
#include "platform/win32/registry/RegistryApi.h"

namespace {
constexpr GUID kCategory = "{083863F1-70DE-11D0-BD40-00A0C911CE86}"_guid;
constexpr GUID kEmptyCategory = "{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}"_guid;
constexpr GUID kDmoCategory = "{57F2DB8B-E6BB-4513-9D43-DCD2A6593125}"_guid;
constexpr GUID kFilterA = "{11111111-2222-3333-4444-555555555555}"_guid;
constexpr GUID kFilterC = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"_guid;

QString readString(IPropertyBag* bag, const char16_t* name, HRESULT* hr = nullptr) {
  VARIANT v;
  const HRESULT r = bag->Read(name, &v, nullptr);
  if (hr) *hr = r;
  return v.vt == VT_BSTR ? v.bstrVal : QString();
}

ComPtr<IEnumMoniker> classEnumerator(REFCLSID category, HRESULT* hr) {
  ComPtr<ICreateDevEnum> devEnum;
  EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                             IID_PPV_ARGS(devEnum.ReleaseAndGetAddressOf())), S_OK);
  ComPtr<IEnumMoniker> e;
  *hr = devEnum ? devEnum->CreateClassEnumerator(category, e.ReleaseAndGetAddressOf(), 0) : E_FAIL;
  return e;
}

std::vector<ComPtr<IMoniker>> allMonikers(IEnumMoniker* e) {
  std::vector<ComPtr<IMoniker>> out;
  ComPtr<IMoniker> m;
  while (e->Next(1, m.ReleaseAndGetAddressOf(), nullptr) == S_OK) out.push_back(m);
  return out;
}

class DeviceEnumTest : public ComClassesTest {
 protected:
  void SetUp() override {
    ComClassesTest::SetUp();
    auto source = std::make_shared<TMemoryCategorySource>();
    source->AddFilter(kCategory, CLSID_TestPlain, QStringLiteral("Zuv Plain"), {2, 0, 0, 0, 0, 0, 0x60, 0});
    source->AddInstance(kCategory, {TDeviceKind::Software, QStringLiteral("No Storage")}, nullptr);
    source->AddFilter(kCategory, kFilterC, QStringLiteral("Third"));
    source->AddInstance(kDmoCategory, {TDeviceKind::Dmo, GuidToString(kFilterA)}, nullptr);
    FSource = source;
    FPrevious = SetDeviceCategorySource(source);
  }
  void TearDown() override {
    SetDeviceCategorySource(FPrevious);
    ComClassesTest::TearDown();
  }
  std::shared_ptr<TMemoryCategorySource> FSource;
  std::shared_ptr<TDeviceCategorySource> FPrevious;
};

TEST_F(DeviceEnumTest, EnumeratesEntriesWithNamesAndBags) {
  HRESULT hr;
  auto e = classEnumerator(kCategory, &hr);
  ASSERT_EQ(hr, S_OK);
  auto monikers = allMonikers(e.Get());
  ASSERT_EQ(monikers.size(), 3u);
  EXPECT_EQ(MonikerDisplayName(monikers[0].Get()),
            QStringLiteral("@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\") + GuidToString(CLSID_TestPlain));
  EXPECT_EQ(MonikerDisplayName(monikers[1].Get()),
            QStringLiteral("@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\No Storage"));

  ComPtr<IPropertyBag> bag;
  ASSERT_EQ(monikers[0]->BindToStorage(nullptr, nullptr, IID_PPV_ARGS(bag.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(readString(bag.Get(), u"FriendlyName"), QStringLiteral("Zuv Plain"));
  EXPECT_EQ(readString(bag.Get(), u"clsid"), GuidToString(CLSID_TestPlain));
  VARIANT data;
  ASSERT_EQ(bag->Read(u"FilterData", &data, nullptr), S_OK);
  EXPECT_EQ(data.vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(data.byteArray, (std::vector<BYTE>{2, 0, 0, 0, 0, 0, 0x60, 0}));
  HRESULT readHr;
  readString(bag.Get(), u"Missing", &readHr);
  EXPECT_EQ(readHr, E_INVALIDARG);
  VARIANT asInt = VariantFromInt(0);
  EXPECT_EQ(bag->Read(u"FriendlyName", &asInt, nullptr), DISP_E_TYPEMISMATCH);

  EXPECT_TRUE(FAILED(monikers[1]->BindToStorage(nullptr, nullptr, IID_PPV_ARGS(bag.ReleaseAndGetAddressOf()))));
  EXPECT_EQ(bag.Get(), nullptr);

  // The display name comes in task memory.
  LPOLESTR name = nullptr;
  ASSERT_EQ(monikers[2]->GetDisplayName(nullptr, nullptr, &name), S_OK);
  EXPECT_TRUE(FromOleStr(name).endsWith(QStringLiteral("\\{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}")));
  CoTaskMemFree(name);
}

TEST_F(DeviceEnumTest, EmptyCategoryGivesSFalse) {
  HRESULT hr;
  auto e = classEnumerator(kEmptyCategory, &hr);
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(e.Get(), nullptr);
}

TEST_F(DeviceEnumTest, BindToObjectCreatesByClassId) {
  HRESULT hr;
  auto monikers = allMonikers(classEnumerator(kCategory, &hr).Get());
  ASSERT_EQ(monikers.size(), 3u);
  ComPtr<ITestValue> object;
  ASSERT_EQ(monikers[0]->BindToObject(nullptr, nullptr, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(object->GetValue(), 1);
  // No bag, or a class nobody serves.
  EXPECT_TRUE(FAILED(monikers[1]->BindToObject(nullptr, nullptr, IID_PPV_ARGS(object.ReleaseAndGetAddressOf()))));
  EXPECT_EQ(monikers[2]->BindToObject(nullptr, nullptr, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object.Get(), nullptr);
}

TEST_F(DeviceEnumTest, NextSkipResetClone) {
  HRESULT hr;
  auto e = classEnumerator(kCategory, &hr);
  ASSERT_TRUE(e);
  IMoniker* batch[4] = {};
  ULONG fetched = 0;
  EXPECT_EQ(e->Next(2, batch, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  for (ULONG i = 0; i < fetched; ++i) batch[i]->Release();
  ComPtr<IEnumMoniker> clone;
  ASSERT_EQ(e->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(e->Next(4, batch, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  batch[0]->Release();
  EXPECT_EQ(allMonikers(clone.Get()).size(), 1u);

  ASSERT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(2), S_OK);
  EXPECT_EQ(allMonikers(e.Get()).size(), 1u);
  e->Reset();
  EXPECT_EQ(e->Skip(5), S_FALSE);
  EXPECT_EQ(allMonikers(e.Get()).size(), 0u);
  EXPECT_EQ(e->Next(2, batch, nullptr), E_INVALIDARG);
}

TEST_F(DeviceEnumTest, DisplayNamesParseBackToEqualMonikers) {
  HRESULT hr;
  auto monikers = allMonikers(classEnumerator(kCategory, &hr).Get());
  auto dmo = allMonikers(classEnumerator(kDmoCategory, &hr).Get());
  ASSERT_EQ(dmo.size(), 1u);
  EXPECT_EQ(MonikerDisplayName(dmo[0].Get()),
            QStringLiteral("@device:dmo:{11111111-2222-3333-4444-555555555555}{57F2DB8B-E6BB-4513-9D43-DCD2A6593125}"));
  monikers.push_back(dmo[0]);

  ComPtr<IBindCtx> ctx;
  ASSERT_EQ(CreateBindCtx(0, ctx.ReleaseAndGetAddressOf()), S_OK);
  for (const auto& m : monikers) {
    const QString name = MonikerDisplayName(m.Get());
    // Case does not matter for parsing or comparing.
    const QString lower = name.toLower();
    ULONG eaten = 0;
    ComPtr<IMoniker> parsed;
    ASSERT_EQ(MkParseDisplayName(ctx.Get(), reinterpret_cast<LPCOLESTR>(lower.utf16()), &eaten, parsed.ReleaseAndGetAddressOf()), S_OK)
        << name.toStdString();
    EXPECT_EQ(eaten, ULONG(lower.size()));
    EXPECT_EQ(parsed->IsEqual(m.Get()), S_OK);
    EXPECT_EQ(m->IsEqual(parsed.Get()), S_OK);
    DWORD h1 = 0, h2 = 0;
    m->Hash(&h1);
    parsed->Hash(&h2);
    EXPECT_EQ(h1, h2);
  }
  EXPECT_EQ(monikers[0]->IsEqual(monikers[2].Get()), S_FALSE);

  // A parsed name binds like the enumerated one.
  ComPtr<IPropertyBag> bag;
  const QString first = MonikerDisplayName(monikers[0].Get());
  ULONG eaten = 0;
  ComPtr<IMoniker> parsed;
  ASSERT_EQ(MkParseDisplayName(ctx.Get(), reinterpret_cast<LPCOLESTR>(first.utf16()), &eaten, parsed.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(parsed->BindToStorage(ctx.Get(), nullptr, IID_PPV_ARGS(bag.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(readString(bag.Get(), u"FriendlyName"), QStringLiteral("Zuv Plain"));
}

// Stands in for the DMO wrapper filter: records what it was initialised with.
class TFakeDmoWrapper : public TComObject<TBCUnknown, IDMOWrapperFilter, ITestValue> {
 public:
  TFakeDmoWrapper() : TComObject(QStringLiteral("FakeDmoWrapper")) {}
  HRESULT Init(REFCLSID dmo, REFCLSID category) override {
    FDmo = dmo;
    FCategory = category;
    return S_OK;
  }
  LONG GetValue() override { return FDmo == kFilterA && FCategory == kDmoCategory ? 1 : 0; }
  void SetValue(LONG) override {}

 private:
  GUID FDmo{}, FCategory{};
};

TEST_F(DeviceEnumTest, DmoBindsThroughTheWrapperFilter) {
  HRESULT hr;
  auto dmo = allMonikers(classEnumerator(kDmoCategory, &hr).Get());
  ASSERT_EQ(dmo.size(), 1u);
  ComPtr<ITestValue> filter;
  EXPECT_EQ(dmo[0]->BindToObject(nullptr, nullptr, IID_PPV_ARGS(filter.ReleaseAndGetAddressOf())), REGDB_E_CLASSNOTREG);
  FCookies.push_back(RegisterClassFactory(CLSID_DMOWrapperFilter, &CreateInstanceOf<TFakeDmoWrapper>));
  ASSERT_EQ(dmo[0]->BindToObject(nullptr, nullptr, IID_PPV_ARGS(filter.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(filter->GetValue(), 1);
}

TEST(DeviceDisplayName, MalformedNamesAreSyntaxErrors) {
  const char16_t* bad[] = {
      u"",
      u"@device:sw:",
      u"@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}",
      u"@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\",
      u"@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE8G}\\x",
      u"@device:xx:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\x",
      u"@device:dmo:{11111111-2222-3333-4444-555555555555}",
      u"@device:dmo:{11111111-2222-3333-4444-555555555555}{57F2DB8B-E6BB-4513-9D43-DCD2A6593125}x",
      u"@device:dmo:11111111-2222-3333-4444-555555555555{57F2DB8B-E6BB-4513-9D43-DCD2A6593125}xx",
      u"device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\x",
      u"!",
  };
  ComPtr<IBindCtx> ctx;
  ASSERT_EQ(CreateBindCtx(0, ctx.ReleaseAndGetAddressOf()), S_OK);
  for (const char16_t* name : bad) {
    ULONG eaten = 99;
    ComPtr<IMoniker> m;
    EXPECT_EQ(MkParseDisplayName(ctx.Get(), name, &eaten, m.ReleaseAndGetAddressOf()), MK_E_SYNTAX)
        << QString::fromUtf16(name).toStdString();
    EXPECT_EQ(eaten, 0u);
    EXPECT_EQ(m.Get(), nullptr);
  }
}

// The default source: instance keys of HKEY_CLASSES_ROOT.
class RegistryDeviceTest : public ComClassesTest {
 protected:
  void SetUp() override {
    ComClassesTest::SetUp();
    ASSERT_TRUE(FRegistry.valid());
    FPrevious = SetDeviceCategorySource(nullptr);
  }
  void TearDown() override {
    SetDeviceCategorySource(FPrevious);
    ComClassesTest::TearDown();
  }
  static void createInstance(const QString& name, const QString& friendly, const QString& clsid, const QByteArray& filterData) {
    HKEY key = nullptr;
    // Spelled as registrations often spell it: key names compare without regard to case.
    const QString path = QStringLiteral("CLSID\\{083863F1-70DE-11d0-BD40-00A0C911CE86}\\Instance\\") + name;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, path, 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              LONG(ERROR_SUCCESS));
    auto set = [&](const QString& value, DWORD type, const QByteArray& data) {
      ASSERT_EQ(RegSetValueEx(key, value, 0, type, reinterpret_cast<const BYTE*>(data.constData()), DWORD(data.size())),
                LONG(ERROR_SUCCESS));
    };
    if (!friendly.isNull()) set(QStringLiteral("FriendlyName"), REG_SZ, RegistryDataFromString(friendly));
    if (!clsid.isNull()) set(QStringLiteral("CLSID"), REG_SZ, RegistryDataFromString(clsid));
    if (!filterData.isNull()) set(QStringLiteral("FilterData"), REG_BINARY, filterData);
    const DWORD merit = 0x600000;
    set(QStringLiteral("Merit"), REG_DWORD, QByteArray(reinterpret_cast<const char*>(&merit), 4));
    RegCloseKey(key);
  }
  TempRegistry FRegistry;
  std::shared_ptr<TDeviceCategorySource> FPrevious;
};

TEST_F(RegistryDeviceTest, InstanceKeysBecomeMonikersWithBags) {
  createInstance(GuidToString(CLSID_TestPlain), QStringLiteral("Zuv Plain"), GuidToString(CLSID_TestPlain),
                 QByteArray("\x02\0\0\0\0\0\x60\0", 8));
  createInstance(QStringLiteral("Disabled"), QStringLiteral("Off"), QStringLiteral(":") + GuidToString(CLSID_TestPlain), QByteArray());

  HRESULT hr;
  auto monikers = allMonikers(classEnumerator(kCategory, &hr).Get());
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(monikers.size(), 2u);
  ComPtr<IPropertyBag> bag;
  ComPtr<IMoniker> plain;
  for (auto& m : monikers)
    if (MonikerDisplayName(m.Get()).endsWith(GuidToString(CLSID_TestPlain))) plain = m;
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->BindToStorage(nullptr, nullptr, IID_PPV_ARGS(bag.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(readString(bag.Get(), u"FriendlyName"), QStringLiteral("Zuv Plain"));
  VARIANT v;
  ASSERT_EQ(bag->Read(u"FilterData", &v, nullptr), S_OK);
  EXPECT_EQ(v.byteArray, (std::vector<BYTE>{2, 0, 0, 0, 0, 0, 0x60, 0}));
  VARIANT merit;
  ASSERT_EQ(bag->Read(u"Merit", &merit, nullptr), S_OK);
  EXPECT_EQ(merit.vt, VT_I4);
  EXPECT_EQ(merit.lVal, 0x600000);

  // A write through the bag lands in the instance key.
  VARIANT changed = VariantFromBytes({2, 0, 0, 0, 0, 0, 0x80, 0});
  ASSERT_EQ(bag->Write(u"FilterData", &changed), S_OK);
  DWORD type = 0;
  QByteArray stored;
  ASSERT_TRUE(ReadClassesRootValue(TRegistryCategorySource::InstanceKeyPath(kCategory, GuidToString(CLSID_TestPlain)),
                                   QStringLiteral("FilterData"), type, stored));
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(stored, QByteArray("\x02\0\0\0\0\0\x80\0", 8));

  ComPtr<ITestValue> object;
  EXPECT_EQ(plain->BindToObject(nullptr, nullptr, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())), S_OK);
  // A "CLSID" value that no longer parses does not bind.
  for (auto& m : monikers) {
    if (MonikerDisplayName(m.Get()).endsWith(QStringLiteral("\\Disabled"))) {
      EXPECT_EQ(m->BindToObject(nullptr, nullptr, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())), REGDB_E_CLASSNOTREG);
    }
  }
}

TEST_F(RegistryDeviceTest, MissingKeysGiveNoEntriesAndNoStorage) {
  HRESULT hr;
  EXPECT_EQ(classEnumerator(kCategory, &hr).Get(), nullptr);
  EXPECT_EQ(hr, S_FALSE);
  ComPtr<IMoniker> m;
  ASSERT_EQ(CreateDeviceMoniker(kCategory, {TDeviceKind::Software, QStringLiteral("Nothing")}, m.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IPropertyBag> bag;
  EXPECT_EQ(m->BindToStorage(nullptr, nullptr, IID_PPV_ARGS(bag.ReleaseAndGetAddressOf())), MK_E_NOSTORAGE);
}
}  // namespace
