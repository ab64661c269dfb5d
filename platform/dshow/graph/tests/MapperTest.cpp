/*
 * Exercises a filter mapper through its COM interfaces against HKEY_CLASSES_ROOT: registration,
 * merit-ordered matching, the binary FilterData format, categories, and lookups after the registry
 * has changed. The fixture creates the mapper and offers two helpers, one that registers a
 * numbered filter and one that returns the names a type query yields, so most tests register and
 * then compare ordered name lists. A separate walker decodes FilterData by hand, so a mistake
 * shared by the mapper's writer and parser would still show. Numbers stored in the fixture drive
 * the cleanup after each test.
 */
#include <QProcess>
#include <cstring>
#include <functional>
#include <thread>
#include "TestRegistry.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/win32/registry/RegistryApi.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ClassesRootValues.h"
#include "platform/com/DeviceEnum.h"
#include "platform/com/PropertyBag.h"
#include "platform/dshow/graph/FilterMapper.h"
#include "platform/dshow/graph/GraphClasses.h"

namespace {

constexpr GUID CLSID_FilterMapper2 = "{CDA42200-BD88-11D0-BD4E-00A0C911CE86}"_guid;
// The queries expect exact name lists, so the tests rely on no other registered filter accepting
// this major type.
constexpr GUID kMajor = "{5A0E0002-0000-4A11-9A0D-000000000001}"_guid;
constexpr GUID kSubA = "{5A0E0002-0000-4A11-9A0D-0000000000A1}"_guid;
constexpr GUID kSubB = "{5A0E0002-0000-4A11-9A0D-0000000000B1}"_guid;
constexpr GUID kCategory = "{5A0E0002-0000-4A11-9A0D-0000000000CA}"_guid;

// Puts n in the last byte of a fixed GUID, so filterId(10) ends in 0A. Only the low eight bits
// survive: 256 would give the same id as 0, so numbers must stay within 0 to 255 to be distinct.
GUID filterId(int n) {
  GUID g = "{5A0E0003-0000-4A11-9A0D-000000000000}"_guid;
  g.Data4[7] = BYTE(n);
  return g;
}

class MapperTest : public ::testing::Test {
 protected:
  // If creation fails, the test body is skipped but TearDown still runs. FRegistered is empty
  // then, so the null FMapper is not used.
  void SetUp() override {
    RegisterGraphClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                               reinterpret_cast<void**>(FMapper.ReleaseAndGetAddressOf())),
              S_OK);
  }
  void TearDown() override {
    // Results are ignored because a test may already have removed a filter itself, or listed the
    // same number twice. Null category and instance address the place registerFilter uses; a
    // filter registered under another category has to be removed by its own test.
    for (int n : FRegistered) FMapper->UnregisterFilter(nullptr, nullptr, filterId(n));
  }

  // One input pin of the given types (and an output pin when asked), registered as filter n.
  void registerFilter(int n, DWORD merit, std::vector<REGPINTYPES> types, DWORD inputFlags = 0, bool output = false) {
    // The pin below points into this stored vector, not into the parameter, which has been moved
    // from. Later growth of FTypes moves the inner vectors but leaves their element buffers where
    // they are.
    FTypes.push_back(std::move(types));
    static const REGPINTYPES outTypes[] = {{&kMajor, &kSubB}};
    REGFILTERPINS2 pins[2] = {{inputFlags, 1, UINT(FTypes.back().size()), FTypes.back().data(), 0, nullptr, nullptr},
                              {REG_PINFLAG_B_OUTPUT, 1, 1, outTypes, 0, nullptr, nullptr}};
    REGFILTER2 rf{};
    rf.dwVersion = 2;
    rf.dwMerit = merit;
    // The output pin is always filled in, and this count alone decides whether it belongs to the
    // registration.
    rf.cPins2 = output ? 2 : 1;
    rf.rgPins2 = pins;
    const std::u16string name = u"Filter " + QString::number(n).toStdU16String();
    ASSERT_EQ(FMapper->RegisterFilter(filterId(n), reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, nullptr, nullptr, &rf), S_OK);
    // Reached only after a successful registration, since ASSERT_EQ returns from this helper on
    // failure. It does not end the calling test, which goes on to its own checks.
    FRegistered.push_back(n);
  }

  // The friendly names EnumMatchingFilters gives, in order.
  std::vector<QString> match(const std::vector<GUID>& inputs, DWORD minMerit = MERIT_DO_NOT_USE + 1, BOOL render = FALSE,
                             BOOL outputNeeded = FALSE) {
    // The inputs are a flat list of major type and subtype in turn, hence the division by two:
    // {kMajor, kSubA} is one pair. The default minimum merit lies one above MERIT_DO_NOT_USE, so
    // filters with exactly that merit stay out unless a test lowers it.
    std::vector<QString> names;
    ComPtr<IEnumMoniker> e;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The loop therefore tests e itself, and a failed query yields an empty list.
    EXPECT_EQ(FMapper->EnumMatchingFilters(e.ReleaseAndGetAddressOf(), 0, FALSE, minMerit, TRUE, DWORD(inputs.size() / 2),
                                           inputs.data(), nullptr, nullptr, render, outputNeeded, 0, nullptr, nullptr,
                                           nullptr),
              S_OK);
    IMoniker* m = nullptr;
    while (e && e->Next(1, &m, nullptr) == S_OK) {
      ComPtr<IPropertyBag> bag;
      m->BindToStorage(nullptr, nullptr, IPropertyBag::iid, reinterpret_cast<void**>(bag.ReleaseAndGetAddressOf()));
      VARIANT v;
      if (bag && SUCCEEDED(bag->Read(u"FriendlyName", &v, nullptr))) names.push_back(v.bstrVal);
      // Next hands over a reference with each moniker, so it is released once per round, including
      // when no name could be read.
      m->Release();
    }
    return names;
  }

  ComPtr<IFilterMapper2> FMapper;
  // Numbers for filterId, not a picture of what is registered now: an entry may repeat or refer to
  // a filter that is already gone.
  std::vector<int> FRegistered;
  std::vector<std::vector<REGPINTYPES>> FTypes;
};

// The layout as a registry reader walks it, written out independently of the codec.
struct TLayoutPin {
  DWORD flags;
  // Major type and subtype pairs in stored order; GUID_NULL as the subtype is how a wildcard
  // appears here.
  std::vector<std::pair<GUID, GUID>> types;
};
// Expects a complete block, as it does no bounds checks. A 16-byte header is followed by pins of
// varying length: 24 bytes each, plus 16 per media type. With two types on the first pin and one
// on the second, the pins start at 16 and 72 and the records end at 112. Nothing is skipped for
// mediums, so the pins must be registered without them.
std::vector<TLayoutPin> walkLayout(const QByteArray& blob, DWORD& version, DWORD& merit) {
  // Copied with memcpy because a position in the byte array need not be aligned for a DWORD.
  auto dw = [&](int at) {
    DWORD v;
    std::memcpy(&v, blob.constData() + at, 4);
    return v;
  };
  auto guid = [&](int at) {
    GUID g;
    std::memcpy(&g, blob.constData() + at, 16);
    return g;
  };
  version = dw(0);
  merit = dw(4);
  std::vector<TLayoutPin> pins(dw(8));
  int at = 16;
  for (auto& pin : pins) {
    pin.flags = dw(at + 4);
    const DWORD types = dw(at + 12);
    at += 24;
    // A type entry holds two offsets counted from the start of the blob, not the GUIDs themselves,
    // so each one is followed to reach its value.
    for (DWORD t = 0; t < types; ++t, at += 16) pin.types.emplace_back(guid(int(dw(at + 8))), guid(int(dw(at + 12))));
  }
  return pins;
}
}  // namespace

TEST_F(MapperTest, MeritOrderExactBeforeWildcardMinimumMeritAndRendererFlag) {
  // Registered ahead of filter 2 at equal merit, so the expected order, 2 before 1, can come only
  // from the exact subtype ranking above the wildcard and not from registration order.
  registerFilter(1, MERIT_NORMAL, {{&kMajor, nullptr}});  // wildcard subtype
  registerFilter(2, MERIT_NORMAL, {{&kMajor, &kSubA}});
  registerFilter(3, MERIT_PREFERRED, {{&kMajor, &kSubA}}, 0, true);
  registerFilter(4, MERIT_DO_NOT_USE, {{&kMajor, &kSubA}});
  registerFilter(5, MERIT_UNLIKELY, {{&kMajor, &kSubA}}, REG_PINFLAG_B_RENDERER);
  // The other subtype keeps this filter out of the kSubA queries. It counts in the wildcard
  // request, where 1, 2, 3, 5 and 6 pass the default minimum merit and 4 does not, giving five.
  registerFilter(6, MERIT_PREFERRED, {{&kMajor, &kSubB}});

  EXPECT_EQ(match({kMajor, kSubA}), (std::vector<QString>{"Filter 3", "Filter 2", "Filter 1", "Filter 5"}));
  EXPECT_EQ(match({kMajor, kSubA}, MERIT_DO_NOT_USE),
            (std::vector<QString>{"Filter 3", "Filter 2", "Filter 1", "Filter 5", "Filter 4"}));
  EXPECT_EQ(match({kMajor, kSubA}, MERIT_NORMAL + 1), (std::vector<QString>{"Filter 3"}));
  // With a minimum of 0 merit excludes nothing, so the renderer flag alone narrows the result to
  // filter 5, and in the next query the need for an output pin narrows it to filter 3.
  EXPECT_EQ(match({kMajor, kSubA}, 0, TRUE), (std::vector<QString>{"Filter 5"}));
  EXPECT_EQ(match({kMajor, kSubA}, 0, FALSE, TRUE), (std::vector<QString>{"Filter 3"}));
  // A requested wildcard takes every subtype of the major type.
  EXPECT_EQ(match({kMajor, GUID_NULL}).size(), 5u);
  // The wildcard in filter 1 covers the subtype only; a different major type still matches
  // nothing.
  EXPECT_TRUE(match({kSubA, kSubA}).empty());
}

TEST_F(MapperTest, RegisteredFilterDataHasTheReaderLayoutAndParsesBack) {
  static const REGPINTYPES inTypes[] = {{&kMajor, &kSubA}, {&kMajor, nullptr}};
  static const REGPINTYPES outTypes[] = {{&kMajor, &kSubB}};
  const REGFILTERPINS2 pins[] = {{REG_PINFLAG_B_RENDERER, 1, 2, inTypes, 0, nullptr, nullptr},
                                 {REG_PINFLAG_B_OUTPUT, 1, 1, outTypes, 0, nullptr, &kCategory}};
  REGFILTER2 rf{};
  rf.dwVersion = 2;
  // Not one of the predefined merits, so finding it again shows that the exact value was stored.
  rf.dwMerit = 0x600123;
  rf.cPins2 = 2;
  rf.rgPins2 = pins;
  ComPtr<IMoniker> moniker;
  ASSERT_EQ(FMapper->RegisterFilter(filterId(9), u"Blob", moniker.ReleaseAndGetAddressOf(), nullptr, nullptr, &rf), S_OK);
  FRegistered.push_back(9);
  ASSERT_TRUE(moniker);

  // With no category and no instance name given, the registration lands under this category's
  // Instance key, in a subkey named after the filter's own GUID.
  const QString key = QStringLiteral("CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\") + GuidToString(filterId(9));
  EXPECT_EQ(ReadClassesRootString(QStringLiteral("CLSID\\") + GuidToString(filterId(9)), QString()), QStringLiteral("Blob"));
  EXPECT_EQ(ReadClassesRootString(key, QStringLiteral("CLSID")), GuidToString(filterId(9)));
  DWORD type = 0;
  QByteArray blob;
  ASSERT_TRUE(ReadClassesRootValue(key, QStringLiteral("FilterData"), type, blob));
  EXPECT_EQ(type, REG_BINARY);

  DWORD version = 0, merit = 0;
  auto walked = walkLayout(blob, version, merit);
  EXPECT_EQ(version, 2u);
  EXPECT_EQ(merit, 0x600123u);
  ASSERT_EQ(walked.size(), 2u);
  EXPECT_EQ(walked[0].flags, REG_PINFLAG_B_RENDERER);
  EXPECT_EQ(walked[0].types, (std::vector<std::pair<GUID, GUID>>{{kMajor, kSubA}, {kMajor, GUID_NULL}}));
  EXPECT_EQ(walked[1].flags, REG_PINFLAG_B_OUTPUT);
  EXPECT_EQ(walked[1].types, (std::vector<std::pair<GUID, GUID>>{{kMajor, kSubB}}));

  // IAMFilterData gives the same record back.
  auto fd = FMapper.As<IAMFilterData>();
  ASSERT_TRUE(fd);
  BYTE* parsed = nullptr;
  ASSERT_EQ(fd->ParseFilterData(reinterpret_cast<BYTE*>(blob.data()), ULONG(blob.size()), &parsed), S_OK);
  auto* back = reinterpret_cast<REGFILTER2*>(parsed);
  EXPECT_EQ(back->dwVersion, 2u);
  EXPECT_EQ(back->dwMerit, 0x600123u);
  ASSERT_EQ(back->cPins2, 2u);
  EXPECT_EQ(back->rgPins2[0].nMediaTypes, 2u);
  // The second type was registered with a null subtype pointer. It comes back as a valid pointer
  // to GUID_NULL, so a reader may dereference it.
  EXPECT_EQ(*back->rgPins2[0].lpMediaType[1].clsMajorType, kMajor);
  EXPECT_EQ(*back->rgPins2[0].lpMediaType[1].clsMinorType, GUID_NULL);
  ASSERT_NE(back->rgPins2[1].clsPinCategory, nullptr);
  EXPECT_EQ(*back->rgPins2[1].clsPinCategory, kCategory);
  // The one allocation the caller frees here; whatever is reached through back has to be read
  // before this.
  CoTaskMemFree(parsed);

  // Every truncation of the block is refused, never read past.
  for (int n = 0; n < blob.size(); ++n) {
    // Starts as null for each length, so the check below also shows that a refused block leaves no
    // result behind. Length 0 is among the cases.
    BYTE* p = nullptr;
    EXPECT_NE(fd->ParseFilterData(reinterpret_cast<BYTE*>(blob.data()), ULONG(n), &p), S_OK) << n;
    EXPECT_EQ(p, nullptr);
  }
}

TEST_F(MapperTest, VersionOneDataRoundTripsThroughFilterData) {
  static const REGPINTYPES types[] = {{&kMajor, &kSubA}};
  // Version 1 describes pins with separate BOOL fields instead of a flags word; the third field is
  // bOutput, which makes the second pin the output.
  REGFILTERPINS pins[] = {{nullptr, FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, types},
                          {nullptr, FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, types}};
  REGFILTER2 rf{};
  rf.dwVersion = 1;
  rf.dwMerit = MERIT_UNLIKELY;
  rf.cPins = 2;
  rf.rgPins = pins;
  auto fd = FMapper.As<IAMFilterData>();
  BYTE* blob = nullptr;
  ULONG size = 0;
  ASSERT_EQ(fd->CreateFilterData(&rf, &blob, &size), S_OK);
  BYTE* parsed = nullptr;
  ASSERT_EQ(fd->ParseFilterData(blob, size, &parsed), S_OK);
  auto* back = reinterpret_cast<REGFILTER2*>(parsed);
  EXPECT_EQ(back->dwVersion, 1u);
  EXPECT_EQ(back->dwMerit, DWORD(MERIT_UNLIKELY));
  ASSERT_EQ(back->cPins, 2u);
  EXPECT_FALSE(back->rgPins[0].bOutput);
  EXPECT_TRUE(back->rgPins[1].bOutput);
  EXPECT_EQ(*back->rgPins[0].lpMediaType[0].clsMinorType, kSubA);
  CoTaskMemFree(parsed);
  CoTaskMemFree(blob);

  REGFILTER2 bad{};
  // Versions 1 and 2 are accepted elsewhere in these tests, so 3 is the first value past them.
  bad.dwVersion = 3;
  EXPECT_EQ(fd->CreateFilterData(&bad, &blob, &size), E_INVALIDARG);
}

TEST_F(MapperTest, UnregisterAndCategoriesThroughTheDeviceEnumerator) {
  registerFilter(7, MERIT_NORMAL, {{&kMajor, &kSubA}});
  EXPECT_EQ(match({kMajor, kSubA}).size(), 1u);
  ASSERT_EQ(FMapper->UnregisterFilter(nullptr, nullptr, filterId(7)), S_OK);
  EXPECT_TRUE(match({kMajor, kSubA}).empty());

  ASSERT_EQ(FMapper->CreateCategory(kCategory, MERIT_NORMAL, u"Zuv Test Category"), S_OK);
  ComPtr<ICreateDevEnum> devEnum;
  ASSERT_EQ(CreateSystemDeviceEnum(nullptr, ICreateDevEnum::iid, reinterpret_cast<void**>(devEnum.ReleaseAndGetAddressOf())), S_OK);
  ComPtr<IEnumMoniker> e;
  // This class id is the category that lists the categories, so the new one should appear as an
  // item in it. Others may be present too, hence the search through the whole enumeration by name.
  ASSERT_EQ(devEnum->CreateClassEnumerator("{DA4E3DA0-D07D-11D0-BD50-00A0C911CE86}"_guid, e.ReleaseAndGetAddressOf(), 0), S_OK);
  bool found = false;
  IMoniker* m = nullptr;
  while (e->Next(1, &m, nullptr) == S_OK) {
    ComPtr<IPropertyBag> bag;
    m->BindToStorage(nullptr, nullptr, IPropertyBag::iid, reinterpret_cast<void**>(bag.ReleaseAndGetAddressOf()));
    VARIANT v;
    if (bag && SUCCEEDED(bag->Read(u"FriendlyName", &v, nullptr)) && v.bstrVal == QStringLiteral("Zuv Test Category"))
      found = true;
    m->Release();
  }
  EXPECT_TRUE(found);

  // A filter registered in that category is found there, not among the legacy filters.
  static const REGPINTYPES types[] = {{&kMajor, &kSubA}};
  REGFILTERPINS2 pin{0, 1, 1, types, 0, nullptr, nullptr};
  REGFILTER2 rf{};
  rf.dwVersion = 2;
  rf.dwMerit = MERIT_NORMAL;
  rf.cPins2 = 1;
  rf.rgPins2 = &pin;
  // Naming a category and an instance moves the registration away from the default place, so the
  // same pair must be given again to remove it. Number 8 is not put in FRegistered, since TearDown
  // passes null for both.
  ASSERT_EQ(FMapper->RegisterFilter(filterId(8), u"In category", nullptr, &kCategory, u"Instance 8", &rf), S_OK);
  ASSERT_EQ(devEnum->CreateClassEnumerator(kCategory, e.ReleaseAndGetAddressOf(), 0), S_OK);
  EXPECT_EQ(e->Next(1, &m, nullptr), S_OK);
  m->Release();
  EXPECT_TRUE(match({kMajor, kSubA}).empty());
  EXPECT_EQ(FMapper->UnregisterFilter(&kCategory, u"Instance 8", filterId(8)), S_OK);
}

// What the mapper keeps between queries never hides a change, whoever makes it.
TEST_F(MapperTest, EveryQuerySeesTheRegistryAsItIsNow) {
  const QString instances = QStringLiteral("CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\");
  // Borrows the mapper only to encode the pin data, then writes the key and its three values
  // directly. The mapper's RegisterFilter is not involved, so a following query has to notice the
  // change in the registry itself.
  auto rawRegister = [&](int n, DWORD merit) {
    static const REGPINTYPES types[] = {{&kMajor, &kSubA}};
    REGFILTERPINS2 pin{0, 1, 1, types, 0, nullptr, nullptr};
    REGFILTER2 rf{};
    rf.dwVersion = 2;
    rf.dwMerit = merit;
    rf.cPins2 = 1;
    rf.rgPins2 = &pin;
    BYTE* blob = nullptr;
    ULONG size = 0;
    ASSERT_EQ(FMapper.As<IAMFilterData>()->CreateFilterData(&rf, &blob, &size), S_OK);
    const QString key = instances + GuidToString(filterId(n));
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, key, 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              LONG(ERROR_SUCCESS));
    RegCloseKey(h);
    EXPECT_EQ(WriteClassesRootValue(key, "FriendlyName", REG_SZ, RegistryDataFromString(QString("Filter %1").arg(n))),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(WriteClassesRootValue(key, "CLSID", REG_SZ, RegistryDataFromString(GuidToString(filterId(n)))),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(WriteClassesRootValue(key, "FilterData", REG_BINARY, QByteArray(reinterpret_cast<const char*>(blob), size)),
              LONG(ERROR_SUCCESS));
    CoTaskMemFree(blob);
    FRegistered.push_back(n);
  };
  // The cases build on one another and must keep their order: each expected list is the full
  // result after all changes so far, not the effect of one change alone.
  const struct {
    const char* what;
    std::function<void()> change;
    std::vector<QString> expected;
  } cases[] = {
      {"registered through the mapper", [&] { registerFilter(10, MERIT_NORMAL, {{&kMajor, &kSubA}}); }, {"Filter 10"}},
      {"registered with registry calls", [&] { rawRegister(11, MERIT_PREFERRED); }, {"Filter 11", "Filter 10"}},
      {"merit raised with registry calls", [&] { rawRegister(10, MERIT_PREFERRED + 1); }, {"Filter 10", "Filter 11"}},
      {"registered on another thread",
       [&] {
         // Joined at once, so the registration is complete before the query and only the thread
         // that made it differs.
         std::thread t([&] { registerFilter(12, MERIT_PREFERRED + 2, {{&kMajor, &kSubA}}); });
         t.join();
       },
       {"Filter 12", "Filter 10", "Filter 11"}},
      {"registered by another process",
       [&] {
         // Recorded before the process starts, so cleanup covers the filter even if the helper
         // fails after writing part of it.
         FRegistered.push_back(13);
         EXPECT_EQ(QProcess::execute(ZUV_MAPPER_TEST_REGISTRAR, {GuidToString(filterId(13)), "Filter 13",
                                                                 GuidToString(kMajor), GuidToString(kSubA)}),
                   0);
       },
       {"Filter 12", "Filter 10", "Filter 11", "Filter 13"}},
      {"key deleted with registry calls",
       [&] {
         HKEY h = nullptr;
         ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, instances, 0, KEY_ALL_ACCESS, &h), LONG(ERROR_SUCCESS));
         // Removes only the instance entry. Number 12 stays in FRegistered, so TearDown still
         // unregisters it through the mapper.
         EXPECT_EQ(RegDeleteKey(h, GuidToString(filterId(12))), LONG(ERROR_SUCCESS));
         RegCloseKey(h);
       },
       {"Filter 10", "Filter 11", "Filter 13"}},
      {"unregistered through the mapper",
       [&] { EXPECT_EQ(FMapper->UnregisterFilter(nullptr, nullptr, filterId(11)), S_OK); },
       {"Filter 10", "Filter 13"}},
  };
  EXPECT_TRUE(match({kMajor, kSubA}).empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(match({kMajor, kSubA}), c.expected);
    // Asked twice on purpose: the first query has to notice the change, and the second, with
    // nothing changed in between, has to give the same answer from whatever was kept.
    EXPECT_EQ(match({kMajor, kSubA}), c.expected);
  }
}

// A thread with a registry of its own set is answered from it, before and after the store's
// registrations were read by other queries.
TEST_F(MapperTest, ADivertedThreadIsAnsweredByItsOwnRegistry) {
  TRegistryFunctions nothing{};
  // Reports the end of the list at the very first call, so any key enumerated through this table
  // looks as if it had no subkeys.
  nothing.RegEnumKeyEx = [](HKEY, DWORD, WCHAR*, DWORD*, DWORD*, WCHAR*, DWORD*, FILETIME*) -> LONG {
    return ERROR_NO_MORE_ITEMS;
  };
  registerFilter(20, MERIT_NORMAL, {{&kMajor, &kSubA}});
  EXPECT_EQ(match({kMajor, kSubA}), (std::vector<QString>{"Filter 20"}));
  {
    // The diversion lasts as long as this object, so the closing brace brings back the normal
    // registry before the next query. The table it points to must outlive it.
    TRegistryDiversion diversion(&nothing);
    EXPECT_TRUE(match({kMajor, kSubA}).empty());
  }
  EXPECT_EQ(match({kMajor, kSubA}), (std::vector<QString>{"Filter 20"}));

  // Registered since the last query, read first through the diversion: that answer is not kept.
  registerFilter(21, MERIT_PREFERRED, {{&kMajor, &kSubA}});
  {
    TRegistryDiversion diversion(&nothing);
    EXPECT_TRUE(match({kMajor, kSubA}).empty());
  }
  // Tells two mistakes apart: had the diverted answer been kept, the list would be empty, and had
  // the earlier one been kept, filter 21 would be missing.
  EXPECT_EQ(match({kMajor, kSubA}), (std::vector<QString>{"Filter 21", "Filter 20"}));
}


// The program's own registrations at start keep a merit the user stored; the first one writes its own.
TEST_F(MapperTest, StartRegistrationsKeepAStoredMerit) {
  static const REGPINTYPES in[] = {{&kMajor, &kSubA}};
  const REGFILTERPINS2 pins[] = {{0, 1, 1, in, 0, nullptr, nullptr}};
  REGFILTER2 rf{};
  rf.dwVersion = 2;
  rf.dwMerit = MERIT_PREFERRED;
  rf.cPins2 = 1;
  rf.rgPins2 = pins;
  const GUID clsid = "{5A1D0000-0000-4000-8000-0000000000AB}"_guid;
  ASSERT_EQ(RegisterFilterKeepingMerit(FMapper.Get(), clsid, u"Kept", nullptr, nullptr, &rf), S_OK);
  // The minimum merit is inclusive, so a filter stored with exactly MERIT_PREFERRED is still
  // found.
  EXPECT_EQ(match({kMajor, kSubA}, MERIT_PREFERRED), (std::vector<QString>{"Kept"}));
  // The user lowers it; the next start registers again with its built-in merit.
  rf.dwMerit = MERIT_UNLIKELY;
  ASSERT_EQ(FMapper->RegisterFilter(clsid, u"Kept", nullptr, nullptr, nullptr, &rf), S_OK);
  // A plain RegisterFilter overwrites the stored merit, which is how the test plays the user's
  // change. The merit passed next is higher again and must not replace it.
  rf.dwMerit = MERIT_PREFERRED;
  ASSERT_EQ(RegisterFilterKeepingMerit(FMapper.Get(), clsid, u"Kept", nullptr, nullptr, &rf), S_OK);
  // Empty at MERIT_NORMAL shows that the higher merit was not written; the match at MERIT_UNLIKELY
  // then shows that the filter is still registered and kept the lowered value.
  EXPECT_TRUE(match({kMajor, kSubA}, MERIT_NORMAL).empty());
  EXPECT_EQ(match({kMajor, kSubA}, MERIT_UNLIKELY), (std::vector<QString>{"Kept"}));
}
