/*
 * Checks WriteDefaultEqualizerPresets on both backends of the settings store: when it fills the
 * preset list and which band values it writes. Each test runs once over the registry and once over
 * the INI file, and reads the result back through SettingsStore. A preset is a key below
 * EqulizerList whose ten integer values are named 0 to 9.
 */
#include "SettingsTestSupport.h"

#include "foundation/settings/EqualizerPresets.h"

namespace {

class EqualizerPresets : public SettingsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    UseIniSettings = GetParam();
    CreateSettingsStore();
  }
  static QString listKey() { return SettingsRegistryKey + SettingsIdentityKey + "\\EqulizerList"; }
  static QStringList presets() {
    QStringList names;
    SettingsStore->OpenKey(listKey(), true);
    SettingsStore->GetKeyNames(names);
    SettingsStore->CloseKey();
    // Sorted so that the comparison does not depend on the order in which a backend lists its
    // keys.
    names.sort(Qt::CaseInsensitive);
    return names;
  }
  static std::vector<int> bands(const QString& preset) {
    std::vector<int> values;
    EXPECT_TRUE(SettingsStore->OpenKey(listKey() + "\\" + preset, false));
    QStringList names;
    SettingsStore->GetValueNames(names);
    // A missing band shows up as 999, and the size check below catches surplus values.
    for (int i = 0; i < 10; ++i) values.push_back(ReadOptionInteger(QString::number(i), 999));
    SettingsStore->CloseKey();
    EXPECT_EQ(names.size(), 10) << preset.toStdString();
    return values;
  }
};

}  // namespace

TEST_P(EqualizerPresets, EmptyStoreReceivesTheBuiltInPresets) {
  WriteDefaultEqualizerPresets(false);
  const QStringList expected{"(Default)", "Classical", "Club", "Dance", "Full Bass", "Full Bass && Treble",
                             "Full Treble", "Laptop", "Large Hall", "Live", "Loudness", "Party", "Pop", "Reggae",
                             "Rock", "Ska", "Soft", "Soft Rock", "Techno"};
  EXPECT_EQ(presets(), expected);
  EXPECT_EQ(bands("(Default)"), std::vector<int>(10, 0));
  EXPECT_EQ(bands("Rock"), (std::vector<int>{40, 30, -30, -40, -20, 20, 40, 40, 40, 40}));
  EXPECT_EQ(bands("Full Bass && Treble"), (std::vector<int>{30, 20, 0, -30, -20, 10, 40, 50, 50, 50}));
  EXPECT_EQ(bands("Full Treble"), (std::vector<int>{-50, -50, -50, -20, 10, 50, 80, 80, 80, 90}));
  EXPECT_EQ(bands("Soft Rock"), (std::vector<int>{15, 15, 10, -5, -15, -25, -15, -5, 10, 30}));
}

TEST_P(EqualizerPresets, OneUserPresetStopsTheDefaultsUnlessForced) {
  ASSERT_TRUE(SettingsStore->OpenKey(listKey() + "\\Mine", true));
  SettingsStore->WriteInteger("0", 5);
  SettingsStore->CloseKey();
  WriteDefaultEqualizerPresets(false);
  EXPECT_EQ(presets(), QStringList{"Mine"});

  WriteDefaultEqualizerPresets(true);
  // The 19 built-in presets and Mine make 20.
  EXPECT_EQ(presets().size(), 20);
  // Forcing rewrites the built-in values and leaves the user's preset alone.
  ASSERT_TRUE(SettingsStore->OpenKey(listKey() + "\\Rock", false));
  // Spoils a band whose built-in value is -30, so the next forced write has something to restore.
  SettingsStore->WriteInteger("2", 0);
  SettingsStore->CloseKey();
  WriteDefaultEqualizerPresets(true);
  EXPECT_EQ(bands("Rock")[2], -30);
  ASSERT_TRUE(SettingsStore->OpenKey(listKey() + "\\Mine", false));
  // Read directly, because bands() expects ten values and Mine has one.
  EXPECT_EQ(ReadOptionInteger("0", 0), 5);
  SettingsStore->CloseKey();
}

INSTANTIATE_TEST_SUITE_P(Store, EqualizerPresets, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ini" : "Registry"; });
