// Every option of the table through the loaders: defaults from an empty store, stored values of
// each type, and the saved state surviving a save and a load.
#include <map>
#include "foundation/options/OptionGroups.h"
#include "foundation/options/PlayerOptions.h"
#include "foundation/options/tests/OptionLoadTestSupport.h"

namespace {

// The options the generic load covers: the geometry and start operation are read on conditions
// of their own (tested apart); the graph-building options are read by each open, not by the
// loaders.
bool covered(const TOptionInfo& info) {
  // Stored names are unique only among entries without this mark, so a marked entry could store a
  // second value under a name already used.
  if (info.Again) return false;
  switch (info.Group) {
    case TOptionGroup::PlayerGeometry:
    case TOptionGroup::PlayerStartOperation:
    case TOptionGroup::PlayerStartIdentity:
    case TOptionGroup::GraphPolicy:
    case TOptionGroup::GraphSeamless:
      return false;
    default:
      return true;
  }
}

// The group decides whether a value belongs to the identity key or to the option area. Storing
// under the wrong one would make the loader see no value.
QString keyOf(const TOptionInfo& info) {
  return OptionGroupKey(info.Group) == TOptionKey::Identity ? IdentityKeyPath() : OptionAreaPath();
}

// Gives a value that differs from the default and, except for Bool, also from one array element to
// the next, so that swapped elements show up. An integer with default 1 gives 8, 9 and 10 for
// elements 0 to 2.
TOptionValue nonDefault(const TOptionInfo& info, int element) {
  const TOptionValue def = OptionDefault(info);
  switch (info.Type) {
    case TOptionType::Bool: return !std::get<bool>(def);
    case TOptionType::Int: return std::int32_t(std::get<std::int32_t>(def) + 7 + element);
    case TOptionType::Str: return std::get<QString>(def) + QStringLiteral("x%1").arg(element);
    case TOptionType::Float: return std::get<double>(def) + 1.5 + element;
  }
  // Reached only for a type outside the four cases.
  return def;
}

// The variant holds one type at a time, so exactly one of the four lines writes.
void store(const TOptionInfo& info, int element, const TOptionValue& v) {
  const QString name = OptionValueName(info, element);
  if (const auto* b = std::get_if<bool>(&v)) SettingsStore->WriteBool(name, *b);
  if (const auto* i = std::get_if<std::int32_t>(&v)) SettingsStore->WriteInteger(name, *i);
  if (const auto* s = std::get_if<QString>(&v)) SettingsStore->WriteString(name, *s);
  // Floating-point options are stored as text. Fifteen digits are enough for short decimals such
  // as 4.5 to come back unchanged.
  if (const auto* d = std::get_if<double>(&v)) SettingsStore->WriteString(name, QString::number(*d, 'g', 15));
}

// Makes the value readable in failure messages; text is quoted so that an empty string stays
// visible.
std::string describe(const TOptionValue& v) {
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
  if (const auto* s = std::get_if<QString>(&v)) return '"' + s->toStdString() + '"';
  return std::to_string(std::get<double>(v));
}

// Every covered element's non-default value, taken before a load changes the defaults that
// follow other options ("CaptionBlur").
std::map<std::pair<const TOptionInfo*, int>, TOptionValue> storeNonDefaults() {
  std::map<std::pair<const TOptionInfo*, int>, TOptionValue> stored;
  for (const TOptionInfo& info : OptionTable()) {
    if (!covered(info)) continue;
    EXPECT_TRUE(SettingsStore->OpenKey(keyOf(info), true));
    // Stores the value and remembers it in one step. The map key uses the address of the table
    // entry, so the later lookups rely on OptionTable and FindOption giving the same entries
    // again.
    for (int i = 0; i < info.Count; ++i) store(info, i, stored[{&info, i}] = nonDefault(info, i));
    SettingsStore->CloseKey();
  }
  return stored;
}

void loadEverything() {
  (void)LoadInterfaceOptions();
  // False asks for the full start-up load, which also runs the steps a reload leaves out.
  LoadPlayerOptions(false);
  LoadSubtitleOptions();
}

using OptionTableLoad = OptionLoadTest;

// With nothing stored, each covered option has to end at its table default, apart from the two
// that the load itself corrects.
TEST_P(OptionTableLoad, EmptyStoreLoadsEveryDefault) {
  loadEverything();
  int checked = 0;
  for (const TOptionInfo& info : OptionTable()) {
    if (!covered(info)) continue;
    for (int i = 0; i < info.Count; ++i, ++checked) {
      TOptionValue expected = OptionDefault(info);
      const QString name = OptionValueName(info, i);
      // The load replaces the table default with 152 and also writes it to the identity key, as
      // checked at the end.
      if (name == QStringLiteral("AudioHeight")) expected = std::int32_t(152);
      // An empty key-set name is replaced by the standard set, which also fixes the name of the
      // remote set.
      if (name == QStringLiteral("CurrentKeyName")) expected = QStringLiteral("ZuvKey");
      EXPECT_EQ(GetOptionValue(info, i), expected) << name.toStdString() << " = " << describe(GetOptionValue(info, i));
    }
  }
  // Guards against a test that passes because covered() left out nearly the whole table.
  EXPECT_GT(checked, 500);
  EXPECT_EQ(CurrentRemoteKeyName, QStringLiteral("ZuvRemoteKey"));
  EXPECT_EQ(StoredInteger(IdentityKey(), QStringLiteral("AudioHeight")), 152);
}

TEST_P(OptionTableLoad, StoredValuesOfEveryTypeLoad) {
  const auto stored = storeNonDefaults();
  // A marker that differs from the default and from the stored value: if it is still there after
  // the load, the field was not read.
  Windows->State.FPersistScreen = 77;
  loadEverything();
  for (const TOptionInfo& info : OptionTable()) {
    if (!covered(info)) continue;
    for (int i = 0; i < info.Count; ++i) {
      const QString name = OptionValueName(info, i);
      TOptionValue expected = stored.at({&info, i});
      // Read only while "AutoCalPersist" is off, which the stored values turn on.
      if (name == QStringLiteral("PersistScreen")) expected = std::int32_t(77);
      // "UseOnlyVideoSkin" on clears the skin mode.
      if (name == QStringLiteral("LastSkinMode")) expected = std::int32_t(-1);
      EXPECT_EQ(GetOptionValue(info, i), expected) << name.toStdString() << " = " << describe(GetOptionValue(info, i));
    }
  }
}

// Loads non-default values, saves the state over them and loads again. A value saved under a wrong
// name, in a wrong format or from a wrong variable would differ from the remembered one.
TEST_P(OptionTableLoad, SaveAndLoadAgainKeepEverySavedValue) {
  const auto stored = storeNonDefaults();
  loadEverything();
  // SavePlayerState writes to whichever key is open, so the option area has to be opened around
  // it.
  InKey(OptionAreaPath(), [] { SavePlayerState(); });
  loadEverything();
  InKey(OptionAreaPath(), [&] {
    QStringList names;
    SettingsStore->GetValueNames(names);
    for (const QString& name : names) {
      int element = 0;
      const TOptionInfo* info = FindOption(name, &element);
      // Names without a table entry are passed over. The two named options do not take their
      // stored value on loading, as StoredValuesOfEveryTypeLoad shows, so there is nothing to
      // compare them with.
      if (!info || !covered(*info) || name == QStringLiteral("LastSkinMode") || name == QStringLiteral("PersistScreen"))
        continue;
      EXPECT_EQ(GetOptionValue(*info, element), stored.at({info, element})) << name.toStdString();
    }
  });
}

TEST_P(OptionTableLoad, SaveWritesTheStateInItsOrder) {
  // The skin values live in the window state and not in option variables. They are set here so
  // that the save has something recognisable to write.
  Windows->State.FOldSkinMode = 2;
  Windows->State.FCustomSkinName = QStringLiteral("Blue");
  Windows->State.FIsUseIntel2in1Mode = true;
  Windows->State.FOldSkinFolderName = QStringLiteral("touch");
  InKey(OptionAreaPath(), [] { SavePlayerState(); });
  // The full list of names in the order they are written. A new saved option has to be added at
  // its place here, or both comparisons below fail.
  QStringList expected = QStringLiteral(
      "LastEqulizerName VolumeLevel AudioBalance OldVolumeLevel __oldnextmode0 __oldnextmode1 VideoPlayNextMode "
      "VideoCompOperation AudioPlayNextMode AudioCompOperation VisUseMode VisSelMode VisTimeMode VisTimeVal CustomWidth "
      "CustomHeight CustomARDifWidth CustomARDifHeight lavIDCT lavBugAutoSelect lavBugXvidDivxChroma lavBugOldMSMpeg4 "
      "lavBugStandardChroma lavBugXvidInterlace lavBugDivX52Chroma lavBugUMP4 lavBugDBlockSize lavBugPadding lavBugEdge "
      "lavErrorResil lavErrorConceal lm2Deinterlace laFastH264Dec laFsstMPEG2 LastSkinMode LastSkinName2 SkinFolder "
      "FilterDebugMode ColorThemeName DisplayPlayListIndex AdvTitleFormat DisplayPlayListTime DisplayPlayListFile "
      "AutoGetPlayListTitle CannotGetTitleInfo EmptyPlayList CheckPlayListDuplicate AutoPlayNextFile UseAutoPlayAudio "
      "TitleShowPlaylistIndex PlayListAddLast FastRepeatTime FastRepeatCnt CapRepeatCnt NorRepeatCnt AutoRepeatStart "
      "VisibleMessage").split(u' ');
  // Adds twenty names, grouped by rectangle: UserDefPosLeft0, Top0, Width0 and Height0, then the
  // same for 1 to 4.
  for (int n = 0; n < 5; ++n)
    for (const char* part : {"Left", "Top", "Width", "Height"}) expected << QStringLiteral("UserDefPos%1%2").arg(part).arg(n);
  expected << QStringLiteral(
                  "LogoImageName LogoDrawMode LogoBkColorAutoDetect LogoBkColor LogoRandomSelect OnlineCaptionSearchMode "
                  "OnlineCaptionAutoSave CurrentPixelShader CombinePixelShader CurrentKeyName PlayListFontName "
                  "PlayListFontSize")
                  .split(u' ');
  InKey(OptionAreaPath(), [&] {
    QStringList names;
    SettingsStore->GetValueNames(names);
    if (UseIniSettings) EXPECT_EQ(names, expected);  // the INI file keeps the order of writing
    // For both stores the names are compared once more after sorting, so a missing or additional
    // name is found without depending on the registry's order.
    names.sort(Qt::CaseInsensitive);
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("LastSkinName2")), QStringLiteral("Blue"));
    EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("SkinFolder")), QStringLiteral("touch"));
  });
  // Not in touch-skin mode: no skin folder; and nothing at all without an open key.
  Windows->State.FIsUseIntel2in1Mode = false;
  // A key not used before, so the SkinFolder written by the first save cannot be found here by
  // mistake.
  InKey(IdentityKey() + QStringLiteral("\\Other"), [] { SavePlayerState(); });
  InKey(IdentityKey() + QStringLiteral("\\Other"), [] { EXPECT_FALSE(SettingsStore->ValueExists(QStringLiteral("SkinFolder"))); });
  // Makes sure that no key is open, so the save that follows has nowhere to write.
  SettingsStore->CloseKey();
  SavePlayerState();
  InKey(IdentityKey(), [] { EXPECT_FALSE(SettingsStore->ValueExists(QStringLiteral("VolumeLevel"))); });
}

INSTANTIATE_BACKENDS(OptionTableLoad);

}  // namespace
