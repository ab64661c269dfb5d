/*
 * Checks the message table and the loading of language files into the program-wide texts. The
 * texts, language settings and code pages are global, so the fixture sets the built-in state
 * before a test and restores it afterwards. Tests write small language files through Language(),
 * load them and compare the globals. FormatMessages() lists by hand which placeholders a key must
 * have, and Placeholders() extracts the same form from a text, so table and list check each other.
 * The last two tests read the English file from the build directory instead.
 */
#include "foundation/language/MessageTexts.h"

#include "foundation/language/MessageFormat.h"
#include "foundation/language/tests/LanguageFile.h"
#include "platform/win32/CodePage.h"
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

namespace {

class MessageTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeMessageTexts();
    // The code pages are saved per test because the DefaultCodePage test changes both.
    savedAcp = GetACP();
    savedPage = GetDefaultCodePage();
  }
  // Runs after a failed assertion too, so neither a changed code page nor texts emptied by
  // FinalizeMessageTexts reach the next test.
  void TearDown() override {
    SetSystemAnsiCodePage(savedAcp);
    SetDefaultCodePage(savedPage);
    InitializeMessageTexts();
  }
  std::unique_ptr<TMemIniFile> Language(const QStringList& lines) {
    // The counter gives each file its own name (lang1.ini, lang2.ini), so one test can load
    // several languages in turn.
    auto f = WriteLanguageFile(dir, QString("lang%1.ini").arg(++files), lines);
    EXPECT_TRUE(f);
    return f;
  }
  QTemporaryDir dir;
  int files = 0;
  UINT savedAcp = 0, savedPage = 0;
};

// The placeholders a caller fills, as the message keys define them.
const std::map<QString, QString>& FormatMessages() {
  // List elements appear with their index, as in AdvTitleFromatMsg0, and keys must match the
  // table's spelling exactly, case included. The value is what Placeholders() returns: the pieces
  // in order, joined by one blank, with %% listed too. A new format text needs a row here and a
  // higher total in ExactlyTheFormatMessagesHavePlaceholders.
  static const std::map<QString, QString> rows = {
    {"BookmarkAddMsg", "%s"},
    {"BookMarkDelMsg", "%s"},
    {"BookMarkDelKeyMsg", "%s"},
    {"BookMarkSelMsg", "%s"},
    {"DVDBackwardMsg", "%d"},
    {"DVDForwardMsg", "%d"},
    {"RepeatStartMsg", "%s"},
    {"RepeatEndMsg", "%s"},
    {"CaptionLineMsg", "%d"},
    {"CaptionTBSpaceMsg", "%d %%"},
    {"CaptionLRSpaceMsg", "%d %%"},
    {"BottomSpaceMsg", "%d %%"},
    {"CaptionSyncMsg", "%.3n"},
    {"VolumeLevelMsg", "%d %%"},
    {"AudioAmpMsg", "%d %%"},
    {"AudioEchoMsg", "%d"},
    {"Audio3DMsg", "%d"},
    {"VolumeSetMsg", "%d %%"},
    {"OverlayBrightnessInc", "%d %%"},
    {"OverlayBrightnessDec", "%d %%"},
    {"OverlaySaturationInc", "%d %%"},
    {"OverlaySaturationDec", "%d %%"},
    {"OverlayContrastInc", "%d %%"},
    {"OverlayContrastDec", "%d %%"},
    {"SoftwareBrightnessInc", "%d %%"},
    {"SoftwareBrightnessDec", "%d %%"},
    {"SoftwareSaturationInc", "%d %%"},
    {"SoftwareSaturationDec", "%d %%"},
    {"SoftwareContrastInc", "%d %%"},
    {"SoftwareContrastDec", "%d %%"},
    {"WDMAutoScanMsg", "%d %d %d %d"},
    {"EqulizerSelectMsg", "%s"},
    {"RestoreConfigMsg", "%s"},
    {"DVDSubPicSelectMsg", "%s"},
    {"DVDAudioSelectMsg", "%s"},
    {"DVDAngleSelectMsg", "%s"},
    {"DVDTitleMoveMsg", "%d %d"},
    {"AudioStreamSelectMsg", "%s"},
    {"StreamSelectMsg", "%s"},
    {"ZogSuttleMsg", "%d %%"},
    {"CaptionMarginSettingMsg", "%s %%"},
    {"BightnessSettingMsg", "%d %%"},
    {"WDMChannelDoneMsg", "%d"},
    {"WDMChannelAddMsg", "%s"},
    {"CfgNumOfPixelMsg", "%d"},
    {"CfgNumOfAlphaMsg", "%d %%"},
    {"CaptureStopingMsg", "%d"},
    {"GraphWMVFixQueryMsg", "%s"},
    {"FastRepeatStr", "%d"},
    {"OnlineCodecSearchUrl", "%s %s"},
    {"SeekingMsg", "%s"},
    {"SelectKeyMsg", "%s"},
    {"OSDVideoCodecStr", "%s"},
    {"OSDBitRateAvgStr", "%.0n"},
    {"OSDBitRateHadStr", "%.0n"},
    {"OSDVideoInputStr", "%s %d %d %s"},
    {"OSDVideoBitRateStr", "%.0n"},
    {"OSDOpenGLStr", "%d %d %d %s"},
    {"OSDDirectDrawStr", "%s %d %d %d %s"},
    {"OSDDirect3DStr", "%s %s %d %d %d"},
    {"OSDVideoOutStr", "%s %d %d %d %s"},
    {"OSDFrameInfoStr", "%d %s %.2n %.2n %d %%"},
    {"OSDARInfoStr", "%.2n %.2n %s"},
    {"OSDAudioCodecStr", "%s %s"},
    {"OSDAudioInputStr", "%s %.0n %d %d %.0n"},
    {"OSDAudioOutputStr", "%s %.0n %d %d %.0n"},
    {"OSDSoundCardStr", "%s %.0n %d %d %.0n"},
    {"OSDNormalizerStr", "%s %%"},
    {"OSDTempoStr", "%s %%"},
    {"OSDPitchStr", "%s %%"},
    {"CaptionPrevSyncMsg", "%.5g"},
    {"CaptionNextSyncMsg", "%.5g"},
    {"CaptionFPSChangeMsg", "%.5g %.5g"},
    {"OverlayHUEInc", "%d %%"},
    {"OverlayHUEDec", "%d %%"},
    {"OverlayGammaInc", "%d %%"},
    {"OverlayGammaDec", "%d %%"},
    {"SoftwareHUEInc", "%d %%"},
    {"SoftwareHUEDec", "%d %%"},
    {"SoftwareGammaInc", "%d %%"},
    {"SoftwareGammaDec", "%d %%"},
    {"AVSyncValueMsg", "%d"},
    {"VolumeHintStr", "%d %%"},
    {"BalanceHintStr", "%d %%"},
    {"ShutdownTimerStr", "%.2d %.2d %.2d"},
    {"AdvTitleFromatMsg0", "%g %f %s"},
    {"TPWriteFailStr", "%s"},
    {"TPWriteStateStr2", "%.1f"},
    {"BookMarkPosDelMsg", "%s"},
    {"BookMarkSetToMsg", "%s"},
    {"BookMarkFileDelMsg", "%s"},
  };
  return rows;
}

QString Placeholders(const QString& text) {
  // The %% alternative stands first so that a percent pair is taken whole: "%%d" yields "%%" and
  // not "%d", and "%d%%" yields "%d %%". Only lower-case conversion letters are matched.
  static const QRegularExpression re("%(?:%|-?\\d*(?:\\.\\d+)?[dusxefgnmp])");
  QStringList found;
  for (auto it = re.globalMatch(text); it.hasNext();) found << it.next().captured();
  return found.join(' ');
}

TEST_F(MessageTexts, TableHoldsEveryKeyOnce) {
  EXPECT_EQ(MessageTextTable().size(), 482u);
  EXPECT_EQ(MessageListTable().size(), 136u);
  int items = 0;
  QSet<QString> keys;
  // Keys are compared in upper case, so two that differ only in case collapse into one and lower
  // the total.
  for (const auto& e : MessageTextTable()) keys.insert(QString::fromUtf16(e.Key).toUpper());
  for (const auto& l : MessageListTable()) {
    items += l.Count;
    for (int i = 0; i < l.Count; ++i) keys.insert((QString::fromUtf16(l.Prefix) + QString::number(i)).toUpper());
  }
  EXPECT_EQ(items, 424);
  // 482 single keys plus 424 list elements make 906, so adding or removing a table row means
  // adjusting these totals.
  EXPECT_EQ(keys.size(), 906);  // no key is spelled twice, not even in another case
}

TEST_F(MessageTexts, ExactlyTheFormatMessagesHavePlaceholders) {
  int formats = 0;
  auto check = [&](const QString& key, const QString& text) {
    const auto it = FormatMessages().find(key);
    // A key without a row expects no placeholders at all, so a stray %d in a plain text fails
    // here.
    const QString expected = it == FormatMessages().end() ? QString() : it->second;
    formats += it != FormatMessages().end();
    EXPECT_EQ(Placeholders(text), expected) << key.toStdString();
  };
  for (const auto& e : MessageTextTable()) check(QString::fromUtf16(e.Key), *e.Text);
  for (const auto& l : MessageListTable())
    for (int i = 0; i < l.Count; ++i) check(QString::fromUtf16(l.Prefix) + QString::number(i), l.Items[i]);
  // Counts the rows that met a key of the table. A row with a misspelled key would never be looked
  // up, and only this total would show it.
  EXPECT_EQ(formats, 91);
}

TEST_F(MessageTexts, BuiltInDefaults) {
  struct Case {
    // A reference to the global itself, while expected holds its own string.
    const QString& text;
    QString expected;
  } cases[] = {
      {DefaultMessageFontName, "tahoma"},
      {DefaultCaptionFontName, "굴림"},
      {DefaultSkin, "(내장 스킨)"},
      {BaseAlbum, "(기본 앨범)"},
      {DVDFileFilter, "DVD 파일(*.ifo)|*.ifo|모든 파일(*.*)|*.*"},
      {BookmarkAddMsg, "%s의 위치를 책갈피에 넣었습니다."},
      {ErrorMessage2, "URL이나 파일을 재생할 수 없습니다.\r서버에 접속할 수 없거나 경로가 잘못되었습니다."},
      {CapExpHeaderTitle[0], "시간"},
      {CapExpHeaderTitle[1], "내용"},
      {CapExpHeaderTitle[2], "싱크"},
      {DVDLangStr[0], "German"},
      {DVDLangStr[9], "Chinese"},
      {RunAsAdministratorMsg, RunAsAdministratorMsg},
      {ZuvBackupValueName, "ZuvBackup.bak"},
      {ZuvProgramName, "Rerudoza"},
      {ZuvWizardName, "ZuvWizard"},
      // Nothing is contacted unless an installation configures it.
      {AutoUpdateIntroUrl2, ""},
      {ZuvuHomeUrl, ""},
      {ZuvuZipUrlListUrl, ""},
      {ZuvuWebUrlListUrl, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
  // Only the path and the two %s are pinned; the front part of the address is left open.
  EXPECT_TRUE(OnlineCodecSearchUrl.contains("/korea/codec.php?p=view&lang=ko&key=%s&guid=%s"));

  int empty = 0;
  for (const auto& e : MessageTextTable()) empty += e.Text->isEmpty();
  for (const auto& l : MessageListTable())
    for (int i = 0; i < l.Count; ++i) empty += l.Items[i].isEmpty();
  EXPECT_EQ(empty, 3 + 3);  // BtmMenuString 0, 6, 12 and the three outside-service addresses
  EXPECT_TRUE(BtmMenuString[0].isEmpty() && BtmMenuString[6].isEmpty() && BtmMenuString[12].isEmpty());
  EXPECT_EQ(LanguageCharset, 129);
  EXPECT_EQ(LanguageFontSize, 0);
  EXPECT_TRUE(LanguageFontName.isEmpty());
  EXPECT_EQ(std::string(MessageTextTable().front().Name), "DefaultMessageFontName");
}

TEST_F(MessageTexts, LanguageReplacesKeyByKey) {
  auto file = Language({"[Info]", "GlobalFontSize=4", "GlobalFontName=Noto Sans", "[InternalMessage]",
                        "DefaultCharSet=0", "DontOpenFile=Cannot open the file.", "ErrorMessage1=A#13B",
                        "ErrorMessage3=", "CapExpHeaderTitle1=Text", "CapExpHeaderTitle2=",
                        "This action requires \"Run as Administrator\" mode!=Admin needed!",
                        "2ndCaptionMenuName=Second subtitle", "BookmarkAddMsg=Bookmarked %s."});
  LoadInternalMessages(*file);
  EXPECT_EQ(DontOpenFile, "Cannot open the file.");
  // Messages use a bare CR for "#13", not CR LF as window labels do.
  EXPECT_EQ(ErrorMessage1, "A\rB");
  EXPECT_EQ(ErrorMessage3, "");  // present and empty
  // The file has no CapExpHeaderTitle0, so this element keeps its default although its two
  // neighbours are replaced: lists load element by element.
  EXPECT_EQ(CapExpHeaderTitle[0], "시간");
  EXPECT_EQ(CapExpHeaderTitle[1], "Text");
  EXPECT_EQ(CapExpHeaderTitle[2], "");
  // The key of this text is a whole sentence with blanks and quotes; it ends with "mode!", and the
  // value starts behind the "=".
  EXPECT_EQ(RunAsAdministratorMsg, "Admin needed!");
  // The key starts with a digit, which a C++ name cannot, so the global is spelled differently
  // from its key.
  EXPECT_EQ(SecondCaptionMenuName, "Second subtitle");
  EXPECT_EQ(BookmarkAddMsg, "Bookmarked %s.");
  EXPECT_EQ(ErrorMessage2, "URL이나 파일을 재생할 수 없습니다.\r서버에 접속할 수 없거나 경로가 잘못되었습니다.");
  EXPECT_EQ(LanguageFontSize, 4);  // stored as given; windows ignore sizes of 4 and less
  EXPECT_EQ(LanguageFontName, "Noto Sans");
  // DefaultCharSet=0 replaces the Korean 129; zero is a valid value here and does not count as
  // missing.
  EXPECT_EQ(LanguageCharset, 0);
}

TEST_F(MessageTexts, ASecondLanguageKeepsTheFirstOnesTextsItLacks) {
  // The first file sets two single texts and one list element, and the second repeats only
  // StartPlay. What it lacks must survive, the list element included.
  LoadInternalMessages(*Language({"[InternalMessage]", "DontOpenFile=A-open", "StartPlay=A-start", "PlaySeekMsg1=A-fwd"}));
  LoadInternalMessages(*Language({"[InternalMessage]", "StartPlay=B-start"}));
  EXPECT_EQ(DontOpenFile, "A-open");
  EXPECT_EQ(StartPlay, "B-start");
  EXPECT_EQ(PlaySeekMsg[1], "A-fwd");
  // Loading another language does not bring back built-in words; only this call does, which is why
  // a switch to the built-in language needs it.
  InitializeMessageTexts();
  EXPECT_EQ(DontOpenFile, "파일을 열 수 없습니다.");
}

TEST_F(MessageTexts, ATranslationThatChangesTheArgumentsIsRefused) {
  // The refused values fail in different ways: %d where a string is due, three integers instead of
  // four, an additional %s, a malformed "% o", and one string for three arguments. VolumeHintStr
  // keeps its argument kinds and is accepted.
  LoadInternalMessages(*Language({"[InternalMessage]", "BookmarkAddMsg=%d bookmarked", "WDMAutoScanMsg=%d %d %d",
                                  "ShutdownTimerStr=%.2d:%.2d:%.2d %s", "AVSyncValueMsg=%d ms (100% ok)",
                                  "VolumeHintStr=Vol %d%%", "AdvTitleFromatMsg0=%s", "DontOpenFile=%s %d 100%"}));
  EXPECT_EQ(BookmarkAddMsg, "%s의 위치를 책갈피에 넣었습니다.");
  EXPECT_EQ(Placeholders(WDMAutoScanMsg), "%d %d %d %d");
  EXPECT_EQ(Placeholders(ShutdownTimerStr), "%.2d %.2d %.2d");
  EXPECT_EQ(AVSyncValueMsg, "현재 동기화 시간 : %dms");
  EXPECT_EQ(VolumeHintStr, "Vol %d%%");
  EXPECT_EQ(Placeholders(AdvTitleFromatMsg[0]), "%g %f %s");
  EXPECT_EQ(DontOpenFile, "%s %d 100%");  // not a format text: taken as it is
  // A refused text after an accepted one keeps the accepted one.
  LoadInternalMessages(*Language({"[InternalMessage]", "BookmarkAddMsg=Added %s"}));
  // "Added" has lost the %s, so it is refused, and the text falls back to the previous load's
  // value rather than to the built-in one.
  LoadInternalMessages(*Language({"[InternalMessage]", "BookmarkAddMsg=Added"}));
  EXPECT_EQ(BookmarkAddMsg, "Added %s");
}

TEST_F(MessageTexts, DefaultCodePage) {
  // The system page (1252) and the default page (949) start out different, so the result shows
  // which of them a load used.
  ASSERT_TRUE(SetSystemAnsiCodePage(1252));
  ASSERT_TRUE(SetDefaultCodePage(949));
  // A negative value selects the system page, so 949 gives way to 1252.
  LoadInternalMessages(*Language({"[InternalMessage]", "DefaultCodePage=-1"}));
  EXPECT_EQ(GetDefaultCodePage(), 1252u);
  // A file without the key leaves the page as the previous load set it.
  LoadInternalMessages(*Language({"[InternalMessage]", "StartPlay=x"}));
  EXPECT_EQ(GetDefaultCodePage(), 1252u);
  LoadInternalMessages(*Language({"[InternalMessage]", "DefaultCodePage=932"}));
  EXPECT_EQ(GetDefaultCodePage(), 932u);
  // Neither a word nor a number that is no valid code page may replace the 932 set just before.
  for (const char* bad : {"DefaultCodePage=abc", "DefaultCodePage=123456"}) {
    LoadInternalMessages(*Language({"[InternalMessage]", bad}));
    EXPECT_EQ(GetDefaultCodePage(), 932u) << bad;
  }
}

TEST_F(MessageTexts, AFileWithoutTheSectionsChangesNoText) {
  // StartPlay is present, but under [Other]; only "InternalMessage" is searched, so the built-in
  // text stays.
  LoadInternalMessages(*Language({"[Other]", "StartPlay=x"}));
  EXPECT_EQ(StartPlay, "재생을 시작합니다.");
  EXPECT_EQ(LanguageCharset, 129);
}

TEST_F(MessageTexts, UrlOverridesFromTheInstallationFile) {
  // StartPlay is in the file to show that this call reads addresses only and leaves ordinary
  // messages alone.
  LoadMessageUrls(*Language({"[InternalMessage]", "AutoUpdateIntroUrl2=https://u.example/intro",
                             "ZuvHelpUrl=https://h.example/", "OnlineCodecSearchUrl=https://c.example/?k=%s&g=%s",
                             "ZuvuHomeUrl=https://z.example/", "StartPlay=not read here"}));
  EXPECT_EQ(AutoUpdateIntroUrl2, "https://u.example/intro");
  EXPECT_EQ(ZuvHelpUrl, "https://h.example/");
  EXPECT_EQ(OnlineCodecSearchUrl, "https://c.example/?k=%s&g=%s");
  EXPECT_EQ(ZuvuHomeUrl, "https://z.example/");
  EXPECT_EQ(StartPlay, "재생을 시작합니다.");
  // The address must keep both %s, as the caller fills in two arguments; with one missing it is
  // refused, and the override loaded before stays.
  LoadMessageUrls(*Language({"[InternalMessage]", "OnlineCodecSearchUrl=https://c.example/?k=%s"}));
  EXPECT_EQ(OnlineCodecSearchUrl, "https://c.example/?k=%s&g=%s");
}

TEST_F(MessageTexts, ModuleEndReleasesTexts) {
  FinalizeMessageTexts();
  EXPECT_TRUE(StartPlay.isEmpty());
  // List elements are emptied in place: the arrays have a fixed size, so index 0 stays valid after
  // the release.
  EXPECT_TRUE(TopMenuString[0].isEmpty());
  EXPECT_TRUE(ZuvProgramName.isEmpty());
}

}  // namespace

// The shipped language writes a message's line breaks as the files' own escape (#13): a "\r"
// typed into the file would reach the user as it stands.
TEST_F(MessageTexts, TheShippedLanguageBreaksItsLinesWithTheFilesEscape) {
  // Reads the language file from the build's bin/Language directory, so it has to be there before
  // the test runs.
  TMemIniFile file(QStringLiteral(ZUV_BINARY_DIR "/bin/Language/English.ini"));
  LoadInternalMessages(file);
  for (const auto& e : MessageTextTable()) {
    const QString& text = *e.Text;
    // Looks for a backslash followed by a letter, two ordinary characters, and not for a real CR
    // or LF, which messages may contain.
    EXPECT_FALSE(text.contains(QStringLiteral("\\r")) || text.contains(QStringLiteral("\\n")))
        << QString::fromUtf16(e.Key).toStdString() << ": " << text.toStdString();
  }
  // Counts real CR characters (code 13): each "#13" in the file becomes one, so this message has
  // two line breaks.
  EXPECT_EQ(OpeningForceStopAsk.count(QChar(13)), 2) << OpeningForceStopAsk.toStdString();
}

// The shipped English spells a word one way in every window and message.
TEST_F(MessageTexts, TheShippedLanguageSpellsTheEqualiserOneWay) {
  TMemIniFile file(QStringLiteral(ZUV_BINARY_DIR "/bin/Language/English.ini"));
  QStringList sections;
  file.ReadSections(sections);
  // With no sections the loops below would check nothing and the test would pass unnoticed.
  ASSERT_FALSE(sections.isEmpty());
  for (const QString& section : sections) {
    QStringList lines;
    file.ReadSectionValues(section, lines);
    // Takes everything behind the first "=", so only the shown text is checked: a line such as
    // "Equalizer1=Equaliser" passes, as its key is not looked at.
    for (const QString& line : lines)
      EXPECT_FALSE(line.section(u'=', 1).contains(QStringLiteral("equalizer"), Qt::CaseInsensitive))
          << section.toStdString() << ": " << line.toStdString();
  }
}
