// An entry written and read back through the settings store, in both storage modes.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Program.h"

namespace {

// Runs each test against both storage modes: the parameter is true for the ini store and false for
// the registry one. The temporary directory is a member, so it outlives TearDown and is still
// there when the store is finalized.
struct ExtFilterEntries : ::testing::TestWithParam<bool> {
  QTemporaryDir dir;
  void SetUp() override {
    // setenv copies the text, so the temporary byte array may go away after the call.
    setenv("ZUV_CONFIG_HOME", (dir.path() + "/config").toUtf8().constData(), 1);
    SetProgramFolder(dir.path() + "/");
    FinalizeDataFolder();
    // Has to be set before the store is created below, since it selects the storage mode under
    // test.
    UseIniSettings = GetParam();
    InitializeZuvRegistry();
    CreateSettingsStore();
  }
  // Undoes SetUp with the store going first and the registry after it, then resets the globals, so
  // that the next run does not inherit this one's mode or folders.
  void TearDown() override {
    FinalizeSettingsStore();
    FinalizeZuvRegistry();
    FinalizeDataFolder();
    UseIniSettings = false;
    SetProgramFolder(QString());
    unsetenv("ZUV_CONFIG_HOME");
  }
};

// The values are chosen to be hard to store: backslashes and braces in the display name, non-ASCII
// letters in the name, and a merit with its top bit set, which becomes negative as a signed
// number.
TEST_P(ExtFilterEntries, AnEntrySurvivesWriteAndRead) {
  TFakeFilter f;
  f.fDisabled = true;
  f.ftype = ftEXTACM;
  f.dispname = QStringLiteral("@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\{X}");
  f.path = QStringLiteral("/opt/codecs/g711.acm");
  f.name = QStringLiteral("µ-law 디코더");
  f.ext = QStringLiteral(".WAV .AU");
  f.clsid = "{2EB1A319-AF8B-44F9-BC59-500A8D55F18C}"_guid;
  // The audio type appears twice, so the list must keep both duplicates and order; a set would
  // fail here.
  f.guids.AddArray({MEDIATYPE_Audio, FourCCGuid(7), MEDIATYPE_Audio, FourCCGuid(6)});
  f.iLoadType = mtSource;
  f.dwMerit = 0x80000001u;
  const QString key = IdentityKeyPath() + u'\\' + ExtFilterListKey + QStringLiteral("\\00000");
  {
    TStoreKeyBlock k(key);
    ASSERT_TRUE(k.Open());
    WriteExtFilterEntry(f, SettingsStore.get());
  }
  TFakeFilter r;
  r.guids.Add(GUID_NULL);  // emptied by the read
  {
    TStoreKeyBlock k(key);
    ReadExtFilterEntry(SettingsStore.get(), r);
  }
  EXPECT_EQ(r.fDisabled, true);
  EXPECT_EQ(r.ftype, ftEXTACM);
  EXPECT_EQ(r.dispname, f.dispname);
  EXPECT_EQ(r.path, f.path);
  EXPECT_EQ(r.name, f.name);
  EXPECT_EQ(r.ext, f.ext);
  EXPECT_EQ(r.clsid, f.clsid);
  EXPECT_EQ(r.guids.List(), f.guids.List());
  EXPECT_EQ(r.iLoadType, mtSource);
  EXPECT_EQ(r.dwMerit, f.dwMerit);

  // A key with nothing in it reads as the defaults.
  TFakeFilter empty;
  empty.name = QStringLiteral("old");
  {
    // The added letter names a key that nothing has written to, so each value falls back to its
    // default. The old name must be cleared as well.
    TStoreKeyBlock k(key + QStringLiteral("x"));
    ReadExtFilterEntry(SettingsStore.get(), empty);
  }
  EXPECT_FALSE(empty.fDisabled);
  EXPECT_TRUE(empty.name.isEmpty());
  EXPECT_EQ(empty.clsid, GUID_NULL);
  EXPECT_EQ(empty.guids.Count(), 0);
}

// Four entries are stored, of which the second is disabled. For mask 0x20 the first matches, the
// third fails because 0x40 & 0x20 is 0, and the fourth matches because 0x60 & 0x20 is 0x20. Index
// 0 is therefore E0, index 1 is E3 and index 2 finds nothing.
TEST_P(ExtFilterEntries, CreateExtFilterCountsEnabledEntriesOfTheKind) {
  auto write = [](int i, bool disabled, DWORD mask, const QString& dispname, const QString& path) {
    TFakeFilter f;
    f.fDisabled = disabled;
    // An empty display name makes a module entry, which is loaded from its path; otherwise the
    // entry is a registered filter and needs no path.
    f.ftype = dispname.isEmpty() ? ftEXTERNAL : ftREGISTERED;
    f.dispname = dispname;
    f.path = path;
    f.name = QStringLiteral("E%1").arg(i);
    f.clsid = GUID{DWORD(i + 1), 0, 0, {}};
    f.dwMerit = mask;
    // Pads the number to five digits, so 3 gives "00003" and sorting by text agrees with sorting
    // by number.
    TStoreKeyBlock k(IdentityKeyPath() + u'\\' + ExtFilterListKey + u'\\' + QString::asprintf("%.5d", i));
    WriteExtFilterEntry(f, SettingsStore.get());
  };
  write(0, false, 0x20, QString(), QStringLiteral("/opt/a.ax"));
  write(1, true, 0x20, QString(), QStringLiteral("/opt/b.ax"));
  write(2, false, 0x40, QString(), QStringLiteral("/opt/c.ax"));
  write(3, false, 0x60, QStringLiteral("@device:sw:{X}\\{Y}"), QString());
  const TGUIDArray types{MEDIATYPE_Audio, GUID_NULL};
  std::unique_ptr<TBaseGraphFilter> first(CreateExtFilter(0, 0x20, &types, 77));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->FFilterName, QStringLiteral("E0"));
  EXPECT_EQ(first->FMerit.Val, 77);
  EXPECT_EQ(first->FGuidList.List(), types.List());
  std::unique_ptr<TBaseGraphFilter> second(CreateExtFilter(1, 0x20, nullptr, 0));
  ASSERT_TRUE(second);
  EXPECT_NE(dynamic_cast<TRegGraphFilter*>(second.get()), nullptr);  // by display name
  // Null media types leave the candidate with an empty list.
  EXPECT_EQ(second->FGuidList.Count(), 0);
  EXPECT_EQ(CreateExtFilter(2, 0x20, nullptr, 0), nullptr);
  EXPECT_EQ(CreateExtFilter(-1, 0x20, nullptr, 0), nullptr);
  // The same entries under another mask: the first two do not share the 0x40 bit, so position 0 is
  // now E2.
  std::unique_ptr<TBaseGraphFilter> dts(CreateExtFilter(0, 0x40, nullptr, 0));
  ASSERT_TRUE(dts);
  EXPECT_EQ(dts->FFilterName, QStringLiteral("E2"));
}

// The lambda gives the two runs readable suffixes in place of their index numbers.
INSTANTIATE_TEST_SUITE_P(Stores, ExtFilterEntries, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ini" : "Registry"; });

}  // namespace
