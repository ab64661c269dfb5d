/*
 * Checks the option table itself: its names, how array elements are numbered, the defaults, and
 * reading and writing through a settings store. The table ties a stored name to a variable or to a
 * window field, and FindOption goes from a name back to the entry and the element. The store tests
 * run for both the registry and the INI file, and open the option area themselves before they read
 * or write. Window fields take part only after they are bound to a variable.
 */
#include <QSet>
#include "foundation/options/tests/OptionTestSupport.h"
#include "platform/win32/CodePage.h"

namespace {

using OptionVariablesTest = OptionTest;

TEST_F(OptionVariablesTest, OneEntryPerStoredNameWithTheStoredSpelling) {
  QSet<QString> names;
  for (const TOptionInfo& info : OptionTable())
    for (int i = 0; i < info.Count && !info.Again; ++i) {
      // Compared in lower case because FindOption ignores case, so two names differing only in
      // case would collide.
      const QString name = OptionValueName(info, i).toLower();
      EXPECT_FALSE(names.contains(name)) << name.toStdString();
      names.insert(name);
    }
  // These odd spellings are the names under which users' values are stored. Correcting one would
  // lose the saved setting.
  for (const char* typo : {"AduioPhaseInvert", "UseOnlt2CH", "SkipStarModet", "FAudioUsePitch", "CaptionItalian",
                           "ThreadPrioty", "laFsstMPEG2", "AudioUseAutoGain_2"})
    EXPECT_NE(FindOption(QString::fromLatin1(typo)), nullptr) << typo;
  // The entry points at the global variable itself, so reading an option changes the variable
  // directly.
  EXPECT_EQ(&AduioPhaseInvert, FindOption(QStringLiteral("AduioPhaseInvert"))->Variable);
}

// Arrays follow two naming rules. CaptionAlign has no suffix for element 0 and then _1, _2 and so
// on, so CaptionAlign_0 does not exist. Others attach the number directly and count from their
// FirstIndex: UserDefineMouseKey15 is element 14, while AudioAmpSepa counts from 0.
TEST_F(OptionVariablesTest, ArrayElementsAreNamedBySuffixRule) {
  int element = -1;
  const TOptionInfo* align = FindOption(QStringLiteral("captionalign_2"), &element);
  ASSERT_NE(align, nullptr);
  EXPECT_EQ(element, 2);
  EXPECT_EQ(OptionValueName(*align, 0), QStringLiteral("CaptionAlign"));
  EXPECT_EQ(FindOption(QStringLiteral("CaptionAlign_0")), nullptr);
  EXPECT_EQ(FindOption(QStringLiteral("UserDefineMouseKey15"), &element)->Count, 15);
  EXPECT_EQ(element, 14);
  EXPECT_EQ(FindOption(QStringLiteral("UserDefineMouseKey0")), nullptr);
  EXPECT_EQ(FindOption(QStringLiteral("InverseWheel7"), &element)->Count, 7);
  EXPECT_EQ(FindOption(QStringLiteral("AudioAmpSepa5"), &element)->FirstIndex, 0);
  EXPECT_EQ(FindOption(QStringLiteral("UserDefPosHeight4"), &element)->Count, 5);
}

TEST_F(OptionVariablesTest, DefaultsAfterInitialisation) {
  EXPECT_TRUE(EmptyPlayList);
  // The colour has its top bit set, so as a signed 32-bit number it is negative: -16777208.
  EXPECT_EQ(FormDefFontColorVal, std::int32_t(0xFF000008u));
  EXPECT_EQ(CaptionBakTrans[3], 128);
  EXPECT_DOUBLE_EQ(CaptionGBlur[1], 2.0);
  EXPECT_EQ(CaptionFontNameSub[2], QStringLiteral("굴림"));
  // The value of an unset part of a user rectangle; the window then keeps its own measure.
  EXPECT_EQ(UserDefPosWidth[4], -100);
  EXPECT_EQ(AudioAmpSepa[5], 1000);
  EXPECT_EQ(OpenWithFileMode, 1);
  EXPECT_FALSE(CaptionBlur);  // the opposite of CaptionDirectWrite
  EXPECT_EQ(WinampInPlugInPath, ProgramFolder() + QStringLiteral("PlugIns"));
  EXPECT_EQ(SVAlbumInfo.count(u'\r'), 3);
}

// The default is worked out on each call from the current code page and is not fixed when the
// variables are initialised.
TEST_F(OptionVariablesTest, CaptionCharsetDefaultFollowsTheCodePage) {
  const UINT saved = GetDefaultCodePage();
  const TOptionInfo& charset = *FindOption(QStringLiteral("CaptionCharset"));
  SetDefaultCodePage(949);
  EXPECT_EQ(std::get<std::int32_t>(OptionDefault(charset)), 0);
  SetDefaultCodePage(1252);
  EXPECT_EQ(std::get<std::int32_t>(OptionDefault(charset)), 2);
  // The code page is global and the fixture does not reset it, so it is put back here.
  SetDefaultCodePage(saved);
}

class OptionStoreTest : public OptionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OptionStoreTest, ReadsStoredValuesAndDefaultsAndWritesTheSameNames) {
  UseIniSettings = GetParam();
  CreateSettingsStore();
  ASSERT_TRUE(SettingsStore->OpenKey(AreaKey(), true));
  SettingsStore->WriteInteger(QStringLiteral("CaptionAlign_2"), 0);
  // Not a number, so reading gives the default 2.0 and not 0.
  SettingsStore->WriteString(QStringLiteral("CaptionGBlur"), QStringLiteral("abc"));
  SettingsStore->WriteString(QStringLiteral("CaptionGBlur_3"), QStringLiteral("3.5"));
  // The names count from 1, so this is element 2, and element 3 has to stay off.
  SettingsStore->WriteBool(QStringLiteral("InverseWheel3"), true);
  SettingsStore->WriteString(QStringLiteral("CaptionDefLang2"), QStringLiteral("ENCC"));
  CaptionAlign[0] = 9;  // a missing value gives the default again
  // The stored values belong to three groups, and each group has to be read while the key is still
  // open.
  ReadOptionGroup(TOptionGroup::SubtitleStyle);
  ReadOptionGroup(TOptionGroup::Subtitle);
  ReadOptionGroup(TOptionGroup::PlayerMouse);
  EXPECT_EQ(CaptionAlign[0], 1);
  EXPECT_EQ(CaptionAlign[2], 0);
  EXPECT_DOUBLE_EQ(CaptionGBlur[0], 2.0);
  EXPECT_DOUBLE_EQ(CaptionGBlur[3], 3.5);
  EXPECT_TRUE(InverseWheel[2]);
  EXPECT_FALSE(InverseWheel[3]);
  EXPECT_EQ(CaptionDefLang2, QStringLiteral("ENCC"));

  CaptionAlign[3] = 7;
  CaptionGBlur[1] = 1.25;
  // One call writes the whole array: the changed elements 3 and 1 are found under their own names.
  WriteOptionValue(*FindOption(QStringLiteral("CaptionAlign")));
  WriteOptionValue(*FindOption(QStringLiteral("CaptionGBlur")));
  EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("CaptionAlign_3")), 7);
  EXPECT_EQ(SettingsStore->ReadString(QStringLiteral("CaptionGBlur_1")), QStringLiteral("1.25"));
  SettingsStore->CloseKey();
}

TEST_P(OptionStoreTest, WindowFieldsAreReadOnceBound) {
  UseIniSettings = GetParam();
  CreateSettingsStore();
  ASSERT_TRUE(SettingsStore->OpenKey(AreaKey(), true));
  SettingsStore->WriteInteger(QStringLiteral("BorderWidth"), 6);
  const TOptionInfo& border = *FindOption(QStringLiteral("BorderWidth"));
  EXPECT_EQ(border.Holder, TOptionHolder::MainForm);
  EXPECT_EQ(QString::fromUtf16(border.Field), QStringLiteral("FBorderWidth"));
  // Without a bound variable the read has no target and must simply do nothing.
  ReadOptionValue(border);  // nothing holds it yet
  std::int32_t FBorderWidth = 0;
  BindOptionHolder(QStringLiteral("BorderWidth"), &FBorderWidth);
  ReadOptionValue(border);
  EXPECT_EQ(FBorderWidth, 6);
  // FBorderWidth is a local variable, so it is unbound before it goes out of scope; otherwise the
  // table would keep a pointer to dead memory.
  BindOptionHolder(QStringLiteral("BorderWidth"), nullptr);
  SettingsStore->CloseKey();
}

INSTANTIATE_TEST_SUITE_P(Backends, OptionStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ini" : "Registry"; });

}  // namespace
