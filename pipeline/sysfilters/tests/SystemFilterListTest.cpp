/*
 * Checks TSystemFilterList against an in-memory category source with fake filters, so no real
 * device is needed. The fixture swaps that source in, registers class factories for two filters
 * and puts a moniker without a property bag between them. The tests build lists over this or their
 * own small categories and check listing, index bookkeeping, binding and failure results.
 */
#include <gtest/gtest.h>

#include "pipeline/dshowutil/tests/FakeFilters.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/com/ClassTable.h"
#include "platform/com/DeviceEnum.h"

namespace {
const GUID kCategory = "{5A1E0C33-0D4B-4F7A-8E21-7C3B9A000001}"_guid;
const GUID kEmptyCategory = "{5A1E0C33-0D4B-4F7A-8E21-7C3B9A000002}"_guid;
const GUID kFirst = "{5A1E0C33-0D4B-4F7A-8E21-7C3B9A000011}"_guid;
const GUID kThird = "{5A1E0C33-0D4B-4F7A-8E21-7C3B9A000013}"_guid;

// The factories are plain functions and carry no state, so they reach the running fixture's
// filters through these globals. SetUp must fill them before anything binds.
fake::Filter* firstDevice = nullptr;
fake::Filter* thirdDevice = nullptr;
HRESULT CreateFirst(IUnknown*, REFIID riid, void** ppv) { return firstDevice->QueryInterface(riid, ppv); }
HRESULT CreateThird(IUnknown*, REFIID riid, void** ppv) { return thirdDevice->QueryInterface(riid, ppv); }

ComPtr<IPropertyBag> Bag(std::initializer_list<std::pair<const char*, const char*>> values) {
  ComPtr<IPropertyBag> bag = MakeComObject<IPropertyBag, TMemoryPropertyBag>();
  for (auto& [name, value] : values)
    static_cast<TMemoryPropertyBag*>(bag.Get())->Set(QString::fromLatin1(name), VariantFromString(QString::fromLatin1(value)));
  return bag;
}

struct Devices : ::testing::Test {
  std::shared_ptr<TMemoryCategorySource> source = std::make_shared<TMemoryCategorySource>();
  // What was installed before SetUp; TearDown puts it back so later tests do not see this
  // fixture's devices.
  std::shared_ptr<TDeviceCategorySource> previous;
  fake::Filter first{QStringLiteral("first"), kFirst};
  fake::Filter third{QStringLiteral("third"), kThird};
  DWORD cookies[2] = {};

  void SetUp() override {
    // Two pins here and none on the first filter let a test tell from the pin count which filter
    // was listed.
    third.AddPin(PINDIR_INPUT);
    third.AddPin(PINDIR_OUTPUT);
    firstDevice = &first;
    thirdDevice = &third;
    cookies[0] = RegisterClassFactory(kFirst, &CreateFirst);
    cookies[1] = RegisterClassFactory(kThird, &CreateThird);
    source->AddFilter(kCategory, kFirst, QStringLiteral("First Device"));
    // Takes position 1 in the enumeration and yields no entry, which leaves the third device at
    // index 2.
    source->AddInstance(kCategory, {TDeviceKind::Software, QStringLiteral("no-bag")}, nullptr);
    source->AddFilter(kCategory, kThird, QStringLiteral("Third Device"));
    previous = SetDeviceCategorySource(source);
  }
  void TearDown() override {
    SetDeviceCategorySource(previous);
    for (DWORD c : cookies) RevokeClassFactory(c);
  }
};

TEST_F(Devices, MonikerWithoutBagIsSkippedButCounted) {
  TSystemFilterList list(kCategory);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.DeviceName(0), QStringLiteral("First Device"));
  EXPECT_EQ(list.DeviceName(1), QStringLiteral("Third Device"));
  EXPECT_EQ(list.Entry(0)->index, 0);
  EXPECT_EQ(list.Entry(1)->index, 2);
  EXPECT_EQ(list.ClassID(1), kThird);
  EXPECT_EQ(list.DisplayName(1), DeviceDisplayName(kCategory, {TDeviceKind::Software, GuidToString(kThird)}));
  // Count is 2, so 2 and -1 are the nearest indexes outside the range on either side.
  EXPECT_EQ(list.GetFilterName(2), QString());
  EXPECT_EQ(list.GetDisplayName(-1), QString());
  EXPECT_EQ(list.GetClassID(2), GUID_NULL);
  EXPECT_EQ(list.Entry(2), nullptr);
}

TEST_F(Devices, SelectingTheSecondEntryBindsTheThirdDevice) {
  TSystemFilterList list(kCategory);
  ComPtr<IMoniker> moniker;
  ASSERT_TRUE(list.SelectMoniker(1, moniker));
  EXPECT_EQ(list.BaseFilter(), &third);
  EXPECT_EQ(MonikerDisplayName(moniker.Get()), list.DisplayName(1));
  EXPECT_EQ(list.Pins().Count(), 2);

  // Selecting again on the same list must replace the pins: the count falls from 2 to 0.
  ASSERT_TRUE(list.SelectDevice(0));
  EXPECT_EQ(list.BaseFilter(), &first);
  EXPECT_EQ(list.Pins().Count(), 0);
  EXPECT_FALSE(list.SelectDevice(2));
  // The moniker of the first selection is still held here; a refused index must clear it.
  EXPECT_FALSE(list.SelectMoniker(-1, moniker));
  EXPECT_EQ(moniker, nullptr);
}

TEST_F(Devices, UnboundDeviceKeepsTheMoniker) {
  const GUID unregistered = "{5A1E0C33-0D4B-4F7A-8E21-7C3B9A0000FF}"_guid;
  const GUID category = "{5A1E0C33-0D4B-4F7A-8E21-7C3B9A000003}"_guid;
  // No factory is registered for this class, so the moniker is found but binding it fails.
  source->AddFilter(category, unregistered, QStringLiteral("Gone"));
  TSystemFilterList list(category);
  ComPtr<IMoniker> moniker;
  EXPECT_FALSE(list.SelectMoniker(0, moniker));
  EXPECT_NE(moniker, nullptr);
  EXPECT_EQ(list.BaseFilter(), nullptr);
}

TEST_F(Devices, ClassIdTextDecidesWhetherTheEntryIsListed) {
  const GUID category = "{5A1E0C33-0D4B-4F7A-8E21-7C3B9A000004}"_guid;
  // Three cases in order: no CLSID, unreadable CLSID, no FriendlyName. The second is dropped, so
  // the last one becomes entry 1 with index 2.
  source->AddInstance(category, {TDeviceKind::Software, QStringLiteral("a")}, Bag({{"FriendlyName", "No Class"}}));
  source->AddInstance(category, {TDeviceKind::Software, QStringLiteral("b")},
                      Bag({{"FriendlyName", "Broken Class"}, {"CLSID", "not a guid"}}));
  source->AddInstance(category, {TDeviceKind::Software, QStringLiteral("c")}, Bag({{"CLSID", "{5A1E0C33-0D4B-4F7A-8E21-7C3B9A000011}"}}));
  TSystemFilterList list(category);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.DeviceName(0), QStringLiteral("No Class"));
  EXPECT_EQ(list.ClassID(0), GUID_NULL);
  EXPECT_EQ(list.DeviceName(1), QString());
  EXPECT_EQ(list.ClassID(1), kFirst);
  EXPECT_EQ(list.Entry(1)->index, 2);
}

TEST_F(Devices, EmptyCategoryGivesAnEmptyList) {
  TSystemFilterList list(kEmptyCategory);
  EXPECT_EQ(list.Count(), 0);
  // With no entries even index 0 is out of range, so the call returns before it enumerates
  // anything.
  EXPECT_FALSE(list.SelectDevice(0));
}

}  // namespace
