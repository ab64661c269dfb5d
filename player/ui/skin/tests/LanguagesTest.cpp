// Languages in a real main window: the shipped English file, the language menu, the automatic
// choice by locale, tooltips with shortcuts and the installer's addresses.
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include "platform/vcl/FontSubstitutes.h"
#include "controls/SkinButton.h"
#include "foundation/commands/ZuvConst.h"
#include "foundation/language/LocaleLanguage.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/language/MultiLang.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTabWidget>
#include "audio/capture/AudioCodecForm.h"
#include "audio/renderer/SoundRenderConfigForm.h"
#include "controls/dialogs/AVReSync.h"
#include "controls/dialogs/AutoSkip.h"
#include "controls/dialogs/BookmarkEdit.h"
#include "controls/dialogs/EqulizerPreset.h"
#include "controls/dialogs/PlayPosition.h"
#include "controls/dialogs/RepeatMag.h"
#include "controls/dialogs/StrInput.h"
#include "pipeline/diagnostics/AddFilter.h"
#include "pipeline/diagnostics/AdvFilterInfo.h"
#include "pipeline/diagnostics/FileInfoForm.h"
#include "pipeline/diagnostics/FilterMag.h"
#include "pipeline/diagnostics/GraphResultForm.h"
#include "pipeline/diagnostics/PropertyDlg.h"
#include "playlist/window/DeleteConfirmForm.h"
#include "playlist/window/DirectGoForm.h"
#include "playlist/window/URLInputForm.h"
#include "capture/AutoTuneForm.h"
#include "controls/dialogs/PromptShutDown.h"
#include "pipeline/filterinfo/FilterLink.h"
#include "pipeline/diagnostics/FileErrorInfo.h"
#include "player/ui/window/EssFileMagForm.h"
#include "player/ui/window/ImageOffsetDialog.h"
#include "player/ui/window/LogoManagerDialog.h"
#include "player/ui/window/MediaInfoForm.h"
#include "player/ui/window/NetworkOpenForms.h"
#include "player/ui/window/PanScanPresetForm.h"
#include "player/ui/window/TPWriteForm.h"
#include "player/ui/window/WDMMagForm.h"
#include "playlist/window/PlayListEditForm.h"
#include "subtitles/windows/CaptionSearch.h"
#include "subtitles/windows/DirectSubtitle.h"
#include "controls/dialogs/FolderExplorer.h"
#include "controls/dialogs/WideOpenDialog.h"
#include <QFileDialog>
#include <QFontComboBox>
#include <QMenu>
#include "subtitles/windows/CaptionExplorer.h"

namespace {

const QRegularExpression kHangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}\\x{3131}-\\x{318E}]"));

void WriteUtf16(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  QByteArray bytes("\xFF\xFE", 2);
  const QString crlf = QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  bytes.append(reinterpret_cast<const char*>(crlf.utf16()), crlf.size() * 2);
  f.write(bytes);
}

void ForEachItem(TMenuItem& root, const std::function<void(TMenuItem&)>& visit) {
  for (int i = 0; i < root.Count(); ++i) {
    visit(*root.Items(i));
    ForEachItem(*root.Items(i), visit);
  }
}

// A program folder of the test's own with the language files it writes; the built-in texts
// come back afterwards.
class LanguagesTest : public PlaybackTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFolder.isValid());
    QDir(FFolder.path()).mkpath(QStringLiteral("Language"));
    PlaybackTest::SetUp();
  }
  void TearDown() override {
    PlaybackTest::TearDown();
    SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin"));
    SetUserLocaleLanguage(LangKorean);
    InitializeMessageTexts();
  }
  QString Folder() const { return FFolder.path() + u'/'; }
  void WriteLanguage(const QString& name, const QString& body) {
    WriteUtf16(Folder() + QStringLiteral("Language/") + name, body);
  }
  // A new main window over the test's folder, as at program start.
  void Restart() {
    SetProgramFolder(Folder());
    delete MainForm;
    MainForm = new TMainForm();
    PlayListForm->SetHost(MainForm);
  }
  TMenuItem* Item(const char* name) { return MainForm->MenuItem(QString::fromLatin1(name)); }
  QString StoredLanguage() {
    TOptionAreaKey key;
    return key.Open() ? key.String(QStringLiteral("LanguageIniName"), QStringLiteral("(none)")) : QString();
  }

  QTemporaryDir FFolder;
};

}  // namespace

// The shipped file gives every message its text, with the arguments of the built-in one, and
// every menu item an English caption.
TEST_F(LanguagesTest, TheEnglishFileCoversEveryMessageAndMenuItem) {
  TZuvMemIniFile file(QStringLiteral(ZUV_BINARY_DIR "/bin/Language/English.ini"), TEncoding::Unicode());
  ASSERT_TRUE(file.IsExist());
  const QString section = InternalMessageSection;
  for (const auto& e : MessageTextTable()) {
    const QString key = QString::fromUtf16(e.Key);
    ASSERT_TRUE(file.ValueExists(section, key)) << key.toStdString();
    const QString value = UnescapeCarriageReturns(file.ReadString(section, key, QString()));
    EXPECT_TRUE(FormatCompatible(QString::fromUtf16(e.Default), value)) << key.toStdString();
    if (key != QStringLiteral("DefaultCaptionFontName") && key != QStringLiteral("FolderExplorerFontName"))
      EXPECT_FALSE(value.contains(kHangul)) << key.toStdString();
  }
  for (const auto& l : MessageListTable())
    for (int i = 0; i < l.Count; ++i) {
      const QString key = QString::fromUtf16(l.Prefix) + QString::number(i);
      ASSERT_TRUE(file.ValueExists(section, key)) << key.toStdString();
      const QString value = UnescapeCarriageReturns(file.ReadString(section, key, QString()));
      EXPECT_TRUE(FormatCompatible(QString::fromUtf16(l.Defaults[i]), value)) << key.toStdString();
      EXPECT_FALSE(value.contains(kHangul)) << key.toStdString();
    }
  TMainMenuTree tree([](const QString&, TMenuItem*) {});
  int items = 0;
  ForEachItem(tree.MainMenu.Items, [&](TMenuItem& item) {
    if (item.Name.isEmpty() || item.IsLine()) return;
    ++items;
    const QString caption = file.ReadString(QStringLiteral("MainForm"), item.Name + QStringLiteral(".Caption"), QString());
    EXPECT_FALSE(caption.isEmpty()) << item.Name.toStdString();
    EXPECT_FALSE(caption.contains(kHangul)) << item.Name.toStdString();
  });
  EXPECT_GT(items, 600);
}

// Two items of one menu that read alike ("Clear list", "Clear the list") leave the user guessing
// which is which: in English the items of every menu read differently.
TEST_F(LanguagesTest, TheItemsOfAnEnglishMenuReadDifferently) {
  TZuvMemIniFile file(QStringLiteral(ZUV_BINARY_DIR "/bin/Language/English.ini"), TEncoding::Unicode());
  ASSERT_TRUE(file.IsExist());
  const auto reading = [](QString caption) {
    caption.remove(u'&').remove(QStringLiteral("...")).replace(QRegularExpression(QStringLiteral("\\b(the|a|an)\\b")), QString());
    return caption.simplified().toLower();
  };
  TMainMenuTree tree([](const QString&, TMenuItem*) {});
  QStringList alike;
  std::function<void(TMenuItem&)> menu = [&](TMenuItem& parent) {
    QHash<QString, QString> seen;
    for (int i = 0; i < parent.Count(); ++i) {
      TMenuItem& item = *parent.Items(i);
      menu(item);
      if (item.Name.isEmpty() || item.IsLine()) continue;
      const QString caption = file.ReadString(QStringLiteral("MainForm"), item.Name + QStringLiteral(".Caption"), item.Caption);
      const QString key = reading(caption);
      if (seen.contains(key)) alike << seen[key] + QStringLiteral(" / ") + item.Name + QStringLiteral(": ") + caption;
      seen.insert(key, item.Name);
    }
  };
  menu(tree.MainMenu.Items);
  EXPECT_TRUE(alike.isEmpty()) << alike.join(u'\n').toStdString();
}

// The menu offers each file of the folder after its two fixed items; choosing one translates the
// menus and the messages at once and stores the choice, a reload keeps it, and the built-in item
// stores "*1" and says when it takes effect.
TEST_F(LanguagesTest, TheLanguageMenuSwitchesAndStoresTheChoice) {
  WriteLanguage(QStringLiteral("English.ini"),
                QStringLiteral("[InternalMessage]\nSoundMuteOnMsg=Muted.\nVolumeLevelMsg=Volume %d%%.\n"
                               "[MainForm]\nN36.Caption=Play/Pause\nN349.Caption=Automatic\n"));
  WriteLanguage(QStringLiteral("Zulu.ini"), QStringLiteral("[InternalMessage]\nSoundMuteOnMsg=Thula.\n"));
  Restart();
  TMenuItem* menu = Item("LanguageSelectMenu");
  ASSERT_TRUE(menu);
  ASSERT_GE(menu->Count(), 4);
  EXPECT_EQ(menu->Items(2)->Caption, QStringLiteral("English.ini"));
  EXPECT_EQ(menu->Items(2)->Tag, 2);
  EXPECT_EQ(menu->Items(3)->Caption, QStringLiteral("Zulu.ini"));
  EXPECT_TRUE(Item("N349")->Checked);
  EXPECT_EQ(MainForm->FUILanguage, QStringLiteral("Korean"));
  const QString korean = Item("N36")->Caption;

  menu->Items(2)->Click();
  EXPECT_EQ(Item("N36")->Caption, QStringLiteral("Play/Pause"));
  EXPECT_EQ(SoundMuteOnMsg, QStringLiteral("Muted."));
  EXPECT_EQ(MainForm->FUILanguage, QStringLiteral("English"));
  EXPECT_EQ(StoredLanguage(), QStringLiteral("English.ini"));
  EXPECT_TRUE(menu->Items(2)->Checked);
  EXPECT_FALSE(Item("N349")->Checked);

  menu->Items(3)->Click();
  EXPECT_EQ(SoundMuteOnMsg, QStringLiteral("Thula."));
  Item("N384")->Click();  // reload
  EXPECT_EQ(MainForm->FUILanguage, QStringLiteral("Zulu"));
  EXPECT_EQ(StoredLanguage(), QStringLiteral("Zulu.ini"));

  Boxes.clear();
  Item("N350")->Click();
  EXPECT_EQ(StoredLanguage(), QStringLiteral("*1"));
  ASSERT_EQ(Boxes.size(), 1);
  EXPECT_TRUE(Boxes[0].contains(LanguageBuiltInMsg));
  EXPECT_EQ(MainForm->FUILanguage, QStringLiteral("Korean"));
  EXPECT_NE(korean, QStringLiteral("Play/Pause"));
}

// Automatic: "Default.ini" wins on any locale but Korean, then the locale's own file, then
// "English.ini"; a stored file name opens that file whatever the locale.
TEST_F(LanguagesTest, TheAutomaticChoiceFollowsTheLocale) {
  WriteLanguage(QStringLiteral("English.ini"), QStringLiteral("[InternalMessage]\nSoundMuteOnMsg=Muted.\n"));
  SetUserLocaleLanguage(0x11);  // Japanese, without its file
  Restart();
  EXPECT_EQ(MainForm->FUILanguage, QStringLiteral("English"));
  EXPECT_EQ(SoundMuteOnMsg, QStringLiteral("Muted."));
  EXPECT_EQ(MainForm->GetCountryCodes(), QStringLiteral("JPN JP"));

  WriteLanguage(QStringLiteral("Japanese.ini"), QStringLiteral("[InternalMessage]\nSoundMuteOnMsg=Muon.\n"));
  Restart();
  EXPECT_EQ(MainForm->FUILanguage, QStringLiteral("Japanese"));

  WriteLanguage(QStringLiteral("Default.ini"), QStringLiteral("[InternalMessage]\nSoundMuteOnMsg=Default.\n"));
  Restart();
  EXPECT_EQ(MainForm->FUILanguage, QStringLiteral("Default"));

  InitializeMessageTexts();
  SetUserLocaleLanguage(LangKorean);
  Restart();
  EXPECT_EQ(MainForm->FUILanguage, QStringLiteral("Korean"));
  EXPECT_TRUE(SoundMuteOnMsg.contains(kHangul));

  TOptionAreaKey key;
  ASSERT_TRUE(key.Open(true));
  key.WriteString(QStringLiteral("LanguageIniName"), QStringLiteral("English.ini"));
  key.Close();
  Restart();
  EXPECT_EQ(SoundMuteOnMsg, QStringLiteral("Muted."));
  EXPECT_EQ(MainForm->GetCountryCodes(), QStringLiteral("KOR KO"));
}

// "%Name%" in a tooltip becomes the shortcut of that menu item, or nothing; the texts reach the
// skin's buttons by command; unknown names match nothing.
TEST_F(LanguagesTest, TooltipsNameTheShortcutsOfMenuItems) {
  WriteLanguage(QStringLiteral("English.ini"),
                QStringLiteral("[ToolTip]\nPlayStopCmd=Stop %N37%\nPlayPlayCmd=Play %NoSuchItem% now\n"
                               "NoSuchCommand=Nothing\n"));
  SetUserLocaleLanguage(LangEnglish);
  Restart();
  MainForm->show();
  PumpFor(50);
  TMenuItem* stop = Item("N37");
  ASSERT_TRUE(stop);
  stop->ShortCut = TextToShortCut(QStringLiteral("Ctrl+O"));
  MainForm->ProcessLanguageTooltip();
  ASSERT_EQ(MainForm->FTooltipList.size(), 3u);
  EXPECT_EQ(MainForm->LanguageTooltip(GetSkinCommandId(QStringLiteral("PlayStopCmd")), QString()),
            QStringLiteral("Stop (Ctrl+O)"));
  EXPECT_EQ(MainForm->LanguageTooltip(GetSkinCommandId(QStringLiteral("PlayPlayCmd")), QString()),
            QStringLiteral("Play  now"));
  EXPECT_EQ(MainForm->FTooltipList[2].second, -1);
  MainForm->ApplyLanguageTooltip();
  bool found = false;
  for (TSkinButton* b : MainForm->FSkinButtonList)
    if (b->Tag == GetSkinCommandId(QStringLiteral("PlayStopCmd"))) {
      EXPECT_EQ(b->Hint, QStringLiteral("Stop (Ctrl+O)"));
      found = true;
    }
  EXPECT_TRUE(found);
}

// The installer file may point the help and home addresses elsewhere, only at web addresses.
TEST_F(LanguagesTest, TheInstallerReplacesOnlyWebAddresses) {
  const QString help = ZuvHelpUrl;
  WriteUtf16(Folder() + QStringLiteral("Autorun.inf"),
             QStringLiteral("[InternalMessage]\nZuvuHomeUrl=https://home.example/\nZuvHelpUrl=file:///etc/passwd\n"));
  Restart();
  EXPECT_EQ(ZuvuHomeUrl, QStringLiteral("https://home.example/"));
  EXPECT_EQ(ZuvHelpUrl, help);
}

// The Korean font names the skins and subtitles use draw Hangul.
TEST_F(LanguagesTest, KoreanFontNamesReachAFontWithHangul) {
  InstallFontSubstitutes();
  ASSERT_FALSE(QFontDatabase::families(QFontDatabase::Korean).isEmpty());
  const QFont font(QString::fromUtf16(u"굴림"), 12);
  // The name itself reaches a Korean font, not only Qt's per-glyph fallback. Under a Korean
  // locale fontconfig names the family in Korean, so the family is judged by what it covers.
  const QString family = QFontInfo(font).family();
  EXPECT_TRUE(QFontDatabase::families(QFontDatabase::Korean).contains(family)) << family.toStdString();
  EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0xD55C)));  // 한
}

namespace {

// Every text a widget shows: titles, captions, tab and list texts, menu actions.
void VisibleTexts(QWidget* w, QStringList& out) {
  if (w->isWindow()) out << w->objectName() + QStringLiteral(" title: ") + w->windowTitle();
  const QString where = w->window()->objectName() + u'.' + w->objectName() + QStringLiteral(": ");
  if (auto* l = qobject_cast<QLabel*>(w)) out << where + l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) out << where + b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) out << where + g->title();
  if (auto* t = qobject_cast<QTabWidget*>(w))
    for (int i = 0; i < t->count(); ++i) out << where + t->widget(i)->objectName() + QStringLiteral(" tab: ") + t->tabText(i);
  // A font list shows the fonts' own names, which a Korean locale gives in Korean.
  if (auto* c = qobject_cast<QComboBox*>(w); c && !qobject_cast<QFontComboBox*>(w))
    for (int i = 0; i < c->count(); ++i) out << where + QStringLiteral("Item%1 ").arg(i) + c->itemText(i);
  if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model())
    for (int i = 0; i < h->count(); ++i) out << where + h->model()->headerData(i, h->orientation()).toString();
  for (QAction* a : w->actions()) out << where + a->objectName() + QStringLiteral(" action: ") + a->text();
  for (QObject* child : w->children())
    if (auto* cw = qobject_cast<QWidget*>(child)) VisibleTexts(cw, out);
}

QStringList WithHangul(const QStringList& texts) {
  QStringList bad;
  for (const QString& t : texts)
    if (t.contains(kHangul)) bad << t;
  return bad;
}

}  // namespace

// With the shipped English file in use the windows a user opens, the menus the window makes as it
// plays, the title while a file opens and the questions it asks hold no Korean.
TEST_F(LanguagesTest, EnglishWindowsAndMenusHoldNoHangul) {
  SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin"));
  {
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteString(QStringLiteral("LanguageIniName"), QStringLiteral("English.ini"));
  }
  delete MainForm;
  MainForm = new TMainForm();
  PlayListForm->SetHost(MainForm);
  MainForm->show();
  ASSERT_EQ(MainForm->FUILanguage, QStringLiteral("English"));

  QStringList texts;
  auto scan = [&](QWidget* form) {
    form->show();
    QCoreApplication::processEvents();
    VisibleTexts(form, texts);
    form->close();
    delete form;
  };
  scan(new TCaptionExplorerForm(MainForm));
  scan(new TCaptionSearchForm(MainForm));
  scan(new TCaptionSyncForm(MainForm));
  scan(new TCaptionEditFpsForm(MainForm));
  scan(new TAudioCodecForm(MainForm, MainForm));
  scan(new TWDMSetForm(MainForm));
  scan(new TFolderSearchForm(MainForm, *MainForm));
  scan(new TAutoTuneForm(MainForm));
  scan(new TFTPOpenForm(MainForm));
  scan(new TIEMediaForm(MainForm));
  scan(new TCompressedSubListForm(MainForm));
  scan(new TDirectSubtitleForm(MainForm));
  scan(new TFilterLinkInfo(MainForm));
  scan(new TPlayListEditForm(MainForm));
  scan(new TPromptShutSystemForm(MainForm));
  scan(new TSoundRenderConfigForm(MainForm));
  scan(new TImageOffsetForm(MainForm, {}));
  scan(new TTPWriteForm(MainForm, [] { return nullptr; }));
  scan(new TMediaInfoForm(MainForm));
  scan(new TWDMMagForm(MainForm));
  scan(new TLogoMagForm(MainForm, QDir::tempPath(), QStringLiteral("*.png")));
  scan(new TEssFileMagForm(MainForm));
  scan(new TPanScanPresetForm(MainForm, QStringLiteral("PanScanPresetList")));
  scan(new TErrorInfoForm(MainForm));
  scan(new TAVResyncForm(MainForm, [] { return 0; }, [](int) {}));
  scan(new TAddFilterForm(MainForm));
  scan(new TAdvFilterInfoForm(MainForm));
  scan(new TAutoSkipForm(MainForm));
  scan(new TBookmarkEditForm(MainForm));
  scan(new TDeleteConfirmForm(MainForm));
  scan(new TDirectGoForm(MainForm));
  scan(new TEqulizerPresetForm(MainForm, 0));
  scan(new TFileInfoForm(MainForm));
  scan(new TFilterMagForm(MainForm));
  scan(new TGraphResultForm(MainForm));
  scan(new TPlayPositionForm(MainForm));
  scan(new TPropertyPageForm(MainForm));
  scan(new TRepeatMagForm(MainForm));
  scan(new TStrInputForm(MainForm));
  scan(new TURLInputForm(MainForm));
  {
    // The open dialog's own row and its file types.
    QFileDialog dialog;
    TWideOpenDialog open;
    open.AddButtonRow(dialog);
    VisibleTexts(open.FPanel, texts);
    for (QAction* a : open.FMenu2->actions()) texts << QStringLiteral("open menu: ") + a->text();
    texts << QStringLiteral("filter: ") + OpenFileFilter();
  }
  // The theatre-mode browser's lists and the texts of its picture, in its file, subtitle, root
  // and menu modes (the album mode lists the playlist's album names).
  for (int mode : {0, 1, 2, 3}) {
    auto* browser = new TFolderSearchForm(MainForm, *MainForm);
    FolderSearchForm = browser;
    browser->FMenuType = mode;
    browser->Process(true, 640, 480, FFolder.path(), FFolder.path());
    QCoreApplication::processEvents();
    texts << QStringLiteral("browser title: ") + browser->TitleText() << QStringLiteral("browser footer: ") + browser->SummaryText();
    for (const TFileSearchItem& e : browser->Items()) texts << QStringLiteral("browser row: ") + TFolderSearchForm::RowText(e);
    delete browser;
  }
  EXPECT_TRUE(WithHangul(texts).isEmpty()) << WithHangul(texts).join(u'\n').toStdString();

  // The bookmark menu made at run time, without a medium and with one; the title while it opens.
  texts.clear();
  MainForm->ReceivedCalls.clear();
  auto menus = [&] {
    MainForm->BuildBookmarkMenu();
    ForEachItem(*MainForm->MenuItem(QStringLiteral("BookmarkMenu")),
                [&](TMenuItem& item) { texts << item.Name + QStringLiteral(": ") + item.Caption; });
  };
  menus();
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([this] { return Running(); }, 5000));
  menus();
  for (const QString& call : MainForm->ReceivedCalls)
    if (call.startsWith(QStringLiteral("Title "))) texts << call;
  EXPECT_TRUE(WithHangul(texts).isEmpty()) << WithHangul(texts).join(u'\n').toStdString();
}
