// Switching option sets: back to the default area, copying a set over the area, reopening the
// medium, and the running state saved before the switch.
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionSets.h"
#include "foundation/options/tests/OptionLoadTestSupport.h"

namespace {

using OptionSets = OptionLoadTest;

// Each set is a key of its own below OptionList, beside the default OptionArea key.
QString setKey(const QString& name) { return IdentityKeyPath() + QStringLiteral("\\OptionList\\") + name; }

// Goes from the default area to a set and back, and checks that each switch first saves the
// running values to the key being left and then loads from the new one.
TEST_P(OptionSets, SwitchToASetAndBackReloadsEveryGroup) {
  StoreInteger(OptionAreaPath(), QStringLiteral("VolumeLevel"), 40);
  StoreInteger(OptionAreaPath(), QStringLiteral("CaptionAlign_3"), 0);
  StoreInteger(setKey(QStringLiteral("Night")), QStringLiteral("VolumeLevel"), 15);
  LoadAllOptions();
  SelectOptionSet(QStringLiteral("Night"), true);
  EXPECT_EQ(OptionAreaKey, QStringLiteral("OptionList\\Night"));
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("Night"));
  EXPECT_EQ(VolumeLevel, 15);
  // The set stores no CaptionAlign_3, so the default 1 is loaded and the 0 of the area does not
  // carry over.
  EXPECT_EQ(CaptionAlign[3], 1);
  // The state running before the switch went into the area left.
  EXPECT_EQ(StoredInteger(IdentityKey() + QStringLiteral("\\OptionArea"), QStringLiteral("VolumeLevel")), 40);
  // Changed only in memory. The switch back has to write it to the Night set, where 22 replaces
  // the stored 15.
  VolumeLevel = 22;
  // This name stands for the default area, which comes back with its own 40.
  SelectOptionSet(QStringLiteral("_*_"), true);
  EXPECT_EQ(OptionAreaKey, QStringLiteral("OptionArea"));
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("_*_"));
  EXPECT_EQ(VolumeLevel, 40);
  EXPECT_EQ(CaptionAlign[3], 0);
  EXPECT_EQ(StoredInteger(setKey(QStringLiteral("Night")), QStringLiteral("VolumeLevel")), 22);
  EXPECT_TRUE(Windows->CallsTo(QStringLiteral("ReLoadMovie")).isEmpty());  // nothing the renderer uses changed
  // One call for each of the two switches.
  EXPECT_EQ(Windows->CallsTo(QStringLiteral("ConfigListFill")).size(), 2);
  EXPECT_EQ(Windows->CallsTo(QStringLiteral("LoadPixelShader")).size(), 2);
}

TEST_P(OptionSets, CopyThenSelectReplacesTheAreaAndKeepsItsName) {
  // OnlyInArea has no counterpart in the set, so its absence later proves that the area was
  // emptied and not merely overwritten.
  InKey(OptionAreaPath(), [] {
    SettingsStore->WriteInteger(QStringLiteral("OnlyInArea"), 1);
    SettingsStore->WriteInteger(QStringLiteral("VolumeLevel"), 40);
  });
  InKey(setKey(QStringLiteral("Saved")), [] {
    // With this flag the set's values are copied into the current area, and OptionAreaKey goes on
    // naming OptionArea.
    SettingsStore->WriteBool(QStringLiteral("__CopyThenSelect"), true);
    SettingsStore->WriteInteger(QStringLiteral("VolumeLevel"), 70);
    SettingsStore->WriteInteger(QStringLiteral("BorderWidth"), 9);
  });
  LoadAllOptions();
  RestoreAutoConfig = true;
  SelectOptionSet(QStringLiteral("Saved"), false);
  EXPECT_EQ(OptionAreaKey, QStringLiteral("OptionArea"));
  EXPECT_EQ(VolumeLevel, 70);
  EXPECT_EQ(Windows->State.FBorderWidth, 9);
  EXPECT_TRUE(RestoreAutoConfig);  // kept through the reload
  InKey(OptionAreaPath(), [] {
    EXPECT_FALSE(SettingsStore->ValueExists(QStringLiteral("OnlyInArea")));
    EXPECT_FALSE(SettingsStore->ValueExists(QStringLiteral("__CopyThenSelect")));  // "__" values stay in the set
  });
  // A set copied over itself is left as it is.
  SelectOptionSet(QStringLiteral("Saved2"), false);
  // The selection before this line made Saved2 the current area, so with the flag set, source and
  // target are the same key. Emptying the target first would lose the set, hence the check that
  // BorderWidth is still 5.
  InKey(setKey(QStringLiteral("Saved2")), [] { SettingsStore->WriteBool(QStringLiteral("__CopyThenSelect"), true); });
  StoreInteger(setKey(QStringLiteral("Saved2")), QStringLiteral("BorderWidth"), 5);
  SelectOptionSet(QStringLiteral("Saved2"), false);
  EXPECT_EQ(StoredInteger(setKey(QStringLiteral("Saved2")), QStringLiteral("BorderWidth")), 5);
  EXPECT_EQ(Windows->State.FBorderWidth, 5);
  EXPECT_EQ(OptionAreaKey, QStringLiteral("OptionList\\Saved2"));
}

TEST_P(OptionSets, ReopensTheMediumWhenTheRendererChangesOrTheSetAsks) {
  StoreInteger(setKey(QStringLiteral("Tv")), QStringLiteral("VideoRenderDevice"), 2);
  // The renderer changes here too, but the second argument is false, and then the medium is not
  // reopened.
  SelectOptionSet(QStringLiteral("Tv"), false);
  EXPECT_TRUE(Windows->CallsTo(QStringLiteral("ReLoadMovie")).isEmpty());
  // Leaving the set changes the renderer again, this time with reopening allowed, so one call is
  // recorded.
  SelectOptionSet(QStringLiteral("_*_"), true);
  EXPECT_EQ(Windows->CallsTo(QStringLiteral("ReLoadMovie")), QStringList{QStringLiteral("ReLoadMovie 0")});
  // The set holds nothing but this flag, so the reopening comes from the flag and not from a
  // changed renderer.
  StoreInteger(setKey(QStringLiteral("Same")), QStringLiteral("__ReOpenOptionSelect"), 1);
  SelectOptionSet(QStringLiteral("Same"), true);
  EXPECT_EQ(Windows->CallsTo(QStringLiteral("ReLoadMovie")).size(), 2);
}

INSTANTIATE_BACKENDS(OptionSets);

}  // namespace
