/*
 * Runs the whole command table through the lookup and pins its size, its shared ids and the menu
 * ids at the range edges. The element lookups and the bare hash class are checked separately with
 * small samples.
 */
#include <gtest/gtest.h>
#include <map>
#include "foundation/commands/ZuvConst.h"

TEST(CommandVocabulary, EveryRowResolvesToItsId) {
  const auto& table = CommandTable();
  // Adding or removing a command means changing this number as well.
  ASSERT_EQ(table.size(), 488u);
  for (const auto& row : table) {
    const QString name = QString::fromUtf16(row.Name);
    // As a later row hides an earlier one of the same name, this also fails when a name is listed
    // twice with different ids.
    EXPECT_EQ(GetSkinCommandId(name), row.Id) << name.toStdString();
    EXPECT_EQ(GetSkinCommandId(name.toLower()), row.Id) << name.toStdString();
  }
}

TEST(CommandVocabulary, AliasesShareOneId) {
  std::map<std::int32_t, int> uses;
  for (const auto& row : CommandTable()) ++uses[row.Id];
  std::map<std::int32_t, int> shared;
  for (auto [id, n] : uses)
    if (n > 1) shared[id] = n;
  // Only ids used by more than one row remain in the map, so a new command that reuses an existing
  // id by accident fails here.
  EXPECT_EQ(shared, (std::map<std::int32_t, int>{{0x6C, 2}, {0x239, 2}, {0x3080, 2}, {0x3083, 2}}));
  EXPECT_EQ(GetSkinCommandId("PlayForward13md"), 0x6C);
  EXPECT_EQ(GetSkinCommandId("PlayForward3Cmd"), 0x6C);
  EXPECT_EQ(GetSkinCommandId("PlayModeDirRandom"), GetSkinCommandId("PlayListRandomCmd"));
  EXPECT_EQ(GetSkinCommandId("PanelChangeCmd_VideoBtn"), 0x239);
}

TEST(CommandVocabulary, NamesAreTrimmedAndCaseInsensitive) {
  // Blanks and tabs are dropped at the ends only; an inner blank makes the name unknown.
  struct Case { const char* name; std::int32_t id; } cases[] = {
      {"  playplaycmd \t", 0x62}, {"Play PlayCmd", -1}, {"", -1}, {"PlayRepeatDlgCmd", 0x1307D},
      {"QuickMenu", 0x700001},     {"URLDownload", 0x700003}, {"NoSuchCmd", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(GetSkinCommandId(c.name), c.id) << c.name;
  FinalizeZuvConst();
  EXPECT_EQ(GetSkinCommandId("PlayPlayCmd"), 0x62);  // rebuilt after finalisation
}

TEST(CommandVocabulary, MenuIds) {
  // Pairs such as 0x18 and 0x19, or 0x1273 and 0x1274, sit on either side of a range's upper end.
  struct Case { std::int32_t id; bool menu; } cases[] = {
      {0x312B, true}, {0x190, false}, {0x1, true},   {0x3, false},   {0x9, true},    {0x18, true},
      {0x19, false},  {0x33, true},   {0x1273, true}, {0x1274, false}, {0x700001, true}, {0x700002, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsMenuCommandId(c.id), c.menu) << std::hex << c.id;
}

TEST(CommandVocabulary, ElementIds) {
  // A slider name passed to the track bar lookup is resolved by its fallback.
  EXPECT_EQ(GetTrackBarElementId("SliderBalance"), 2);
  EXPECT_EQ(GetTrackBarElementId("TrackBarEq3"), 7);
  EXPECT_EQ(GetTrackBarElementId("TrackBarHWGamma"), 32);
  EXPECT_EQ(GetTrackBarElementId("Unknown"), -1);
  EXPECT_EQ(GetSliderElementId(" slidertrack "), 0);
  EXPECT_EQ(GetLabelElementId("LabelVideoAccel"), 0x601F);
  EXPECT_EQ(GetLabelElementId("LabelNothing"), -1);
}

TEST(MyStringHash, EmptyAndHiding) {
  TMyStringHash h(4);
  EXPECT_EQ(h.ValueOf("x"), -1);
  h.Add("Key", 1);
  // Both spellings become the same upper-case key and so share a chain, where the newer item comes
  // first.
  h.Add("KEY", 2);  // hides the first
  EXPECT_EQ(h.ValueOf("key"), 2);
  h.Clear();
  EXPECT_EQ(h.ValueOf("key"), -1);
}
