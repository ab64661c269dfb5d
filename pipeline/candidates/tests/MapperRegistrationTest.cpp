// Candidates read from registrations that the system filter mapper wrote.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include "pipeline/candidates/GraphFilters.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ClassesRootValues.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/GraphClasses.h"

namespace {
const GUID kV2Filter = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000031}"_guid;
const GUID kV1Filter = "{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000032}"_guid;
// Named objects, because REGPINTYPES stores pointers to GUIDs and the address of a FourCCGuid
// temporary could not be taken.
const GUID kXvid = FourCCGuid("XVID"), kDx50 = FourCCGuid("DX50"), kAc3 = FourCCGuid(0x2000);

// Registers one version 2 and one version 1 filter through the real mapper before each test. They
// differ in major type and merit, so a query for one input pair finds exactly one of them and a
// mixed-up merit shows.
struct MapperRegistrations : ::testing::Test {
  QTemporaryDir dir;
  ComPtr<IFilterMapper2> mapper;
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setenv("ZUV_CONFIG_HOME", dir.path().toUtf8().constData(), 1);
    // Has to come before CoCreateInstance, which finds the mapper's class among the registered
    // ones.
    RegisterGraphClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                               reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf())),
              S_OK);

    static const REGPINTYPES v2In[] = {{&MEDIATYPE_Video, &kXvid}, {&MEDIATYPE_Video, &kDx50}};
    static const REGPINTYPES v2Out[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_YV12}};
    // Each entry starts with flags, instance count and type count: the input pin has no flags and
    // two types, the output pin carries REG_PINFLAG_B_OUTPUT and one type.
    REGFILTERPINS2 pins2[] = {{0, 1, 2, v2In, 0, nullptr, nullptr}, {REG_PINFLAG_B_OUTPUT, 1, 1, v2Out, 0, nullptr, nullptr}};
    REGFILTER2 rf2{};
    rf2.dwVersion = 2;
    rf2.dwMerit = MERIT_NORMAL;
    rf2.cPins2 = 2;
    rf2.rgPins2 = pins2;
    // No category is passed, so the mapper files the filter under its default one,
    // {083863F1-70DE-11D0-BD40-00A0C911CE86}, where the version 1 test looks for its FilterData.
    ASSERT_EQ(mapper->RegisterFilter(kV2Filter, reinterpret_cast<LPCWSTR>(u"Version 2 Decoder"), nullptr, nullptr,
                                     nullptr, &rf2),
              S_OK);

    static const REGPINTYPES v1In[] = {{&MEDIATYPE_Audio, &kAc3}};
    static const REGPINTYPES v1Out[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};
    // Version 1 pins mark direction with the second BOOL, bOutput, instead of a flag. The output
    // pin comes first here, so a reader that simply took the first pin would return PCM rather
    // than the input type.
    REGFILTERPINS pins1[] = {{nullptr, FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, v1Out},
                             {nullptr, FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, v1In}};
    REGFILTER2 rf1{};
    rf1.dwVersion = 1;
    rf1.dwMerit = MERIT_PREFERRED;
    rf1.cPins = 2;
    rf1.rgPins = pins1;
    ASSERT_EQ(mapper->RegisterFilter(kV1Filter, reinterpret_cast<LPCWSTR>(u"Version 1 Decoder"), nullptr, nullptr,
                                     nullptr, &rf1),
              S_OK);
  }
  // Unregisters while ZUV_CONFIG_HOME still points at this test's directory, so the removal goes
  // to the same place as the registration.
  void TearDown() override {
    mapper->UnregisterFilter(nullptr, nullptr, kV2Filter);
    mapper->UnregisterFilter(nullptr, nullptr, kV1Filter);
    unsetenv("ZUV_CONFIG_HOME");
  }

  // The candidates the mapper offers for one input pair, with registered merits.
  std::vector<std::unique_ptr<TRegGraphFilter>> Matching(const GUID& major, const GUID& sub) {
    std::vector<std::unique_ptr<TRegGraphFilter>> result;
    GUID types[] = {major, sub};
    ComPtr<IEnumMoniker> e;
    // Asks for filters with an input pin that takes the pair, with no demand on rendering or
    // output. Both registered merits lie above the 0x200001 minimum, so merit hides neither
    // filter.
    EXPECT_EQ(mapper->EnumMatchingFilters(e.ReleaseAndGetAddressOf(), 0, FALSE, 0x200001, TRUE, 1, types, nullptr,
                                          nullptr, FALSE, FALSE, 0, nullptr, nullptr, nullptr),
              S_OK);
    if (!e) return result;
    for (;;) {
      IMoniker* m = nullptr;
      ULONG got = 0;
      if (e->Next(1, &m, &got) != S_OK || !m) break;
      // The moniker reference that Next handed over is released only after the candidate has been
      // built from it.
      result.push_back(std::make_unique<TRegGraphFilter>(m, MeritUseRegistered));
      m->Release();
    }
    return result;
  }
};

TEST_F(MapperRegistrations, Version2GivesInputPairsOnly) {
  auto found = Matching(MEDIATYPE_Video, kXvid);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->FFilterName, QStringLiteral("Version 2 Decoder"));
  EXPECT_EQ(found[0]->FClsID, kV2Filter);
  EXPECT_EQ(found[0]->FMerit.Val, MakeLongMerit(MERIT_NORMAL));
  // The candidate lists all input pairs of the filter, not just the one asked for, as a flat run
  // of major, subtype, major, subtype. The YV12 output pair is absent.
  EXPECT_EQ(found[0]->FGuidList.List(), (TArrayOFGuid{MEDIATYPE_Video, kXvid, MEDIATYPE_Video, kDx50}));
  EXPECT_TRUE(found[0]->IsExactMatch({MEDIATYPE_Video, kXvid}));
}

TEST_F(MapperRegistrations, Version1GoesThroughTheSystemDecoder) {
  DWORD type = 0;
  QByteArray data;
  ASSERT_TRUE(ReadClassesRootValue(QStringLiteral("CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\") +
                                       GuidToString(kV1Filter).toUpper(),
                                   QStringLiteral("FilterData"), type, data));
  ASSERT_GE(data.size(), 4);
  // The version is a little-endian DWORD, so its low byte comes first. Had the mapper stored the
  // block as version 2, the checks below could pass without the version 1 path being used.
  EXPECT_EQ(data[0], 1);  // the block really is version 1

  auto found = Matching(MEDIATYPE_Audio, kAc3);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->FGuidList.List(), (TArrayOFGuid{MEDIATYPE_Audio, kAc3}));
  EXPECT_EQ(found[0]->FMerit.Val, MakeLongMerit(MERIT_PREFERRED));

  // The same facts must come out when only the class id is known and no moniker is supplied.
  TRegGraphFilter byClassId(kV1Filter, MeritUseRegistered);
  EXPECT_EQ(byClassId.FFilterName, QStringLiteral("Version 1 Decoder"));
  EXPECT_EQ(byClassId.FGuidList.List(), (TArrayOFGuid{MEDIATYPE_Audio, kAc3}));
  EXPECT_EQ(byClassId.FMerit.Val, MakeLongMerit(MERIT_PREFERRED));
}

}  // namespace
