// Languages: which language file is open, applying it to the windows and menus, the language
// menu, the skin controls' tooltips and the installer's web addresses.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include "controls/SkinButton.h"
#include "controls/SkinLabel.h"
#include "controls/SkinStatic.h"
#include "foundation/commands/ZuvConst.h"
#include "foundation/files/DataFolder.h"
#include "foundation/language/LocaleLanguage.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/language/TranslateForm.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/ControlBoxForm.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// Opens one language file as an in-memory INI in FLangIni and hands its texts to forms, menus and
// tooltips. InitLanguage fills the language menu and picks the file from FLanguageIniName;
// LanguageMenuClick swaps the file when the user chooses another. Both load the internal messages
// before LoadLanguage translates a window. Tooltips take two steps, since ProcessLanguageTooltip
// builds FTooltipList from the open file and ApplyLanguageTooltip then copies its texts to the
// skin controls. While FLangIni is empty nothing is translated and FUILanguage is set to Korean.
QString languageFolder() { return GetProgramFolder() + QStringLiteral("Language/"); }

// The file of a locale language, and the country codes that name its subtitles.
struct TLocaleLanguage {
  int Language;
  const char* File;
  const char* Countries;
};
// Looked up by Language. An empty File, as for 0x12, makes LoadAutoLanguageFile pass over the
// entry, while GetCountryCodes still returns its codes, here "KOR KO".
constexpr TLocaleLanguage kLocaleLanguages[] = {
    {0x01, "Arabic.ini", "ARE AE IRQ IQ IRN IR"}, {0x02, "Bulgarian.ini", "BGR BG"},
    {0x04, "ChineseSimp.ini", "CHN CN"},          {0x05, "Czech.ini", "CZE CZ"},
    {0x0A, "Spanish.ini", "ESP ES"},              {0x0E, "Hungarian.ini", "HUN HU"},
    {0x10, "Italian.ini", "ITA IT"},              {0x11, "Japanese.ini", "JPN JP"},
    {0x12, "", "KOR KO"},                         {0x13, "Dutch.ini", "NDL NL"},
    {0x15, "Polish.ini", "POL PL"},               {0x16, "Portuguese.ini", "PRT PT"},
    {0x18, "Romanian.ini", "ROU RO"},             {0x19, "Russian.ini", "RUS RU"},
    {0x1C, "Albanian.ini", "ALB AL"},             {0x1D, "Swedish.ini", "SWE SE"},
    {0x1E, "Thai.ini", "THA TH"},                 {0x1F, "Turkish.ini", "TUR TR"},
    {0x22, "Ukrainian.ini", "UKR UA"},            {0x23, "Belarusian.ini", "BLR BY"},
    {0x2A, "Vietnam.ini", "VNM VN"},
};

const TLocaleLanguage* localeLanguage(int language) {
  for (const auto& l : kLocaleLanguages)
    if (l.Language == language) return &l;
  return nullptr;
}

// A language file read as UTF-16; nil when it does not exist.
std::unique_ptr<TZuvMemIniFile> openLanguageFile(const QString& path) {
  if (!QFileInfo::exists(path)) return nullptr;
  // A file that throws while being read counts as missing, so callers need to test only the
  // pointer and LoadAutoLanguageFile can go on to English.ini.
  try {
    return std::make_unique<TZuvMemIniFile>(path, TEncoding::Unicode());
  } catch (...) {
    return nullptr;
  }
}

// Clears the radio items of the same GroupIndex under the same parent, which includes the item
// itself, so its own check mark has to be set last. An item without a parent is just checked.
void markRadio(TMenuItem* item) {
  if (TMenuItem* parent = item->Parent())
    for (int i = 0; i < parent->Count(); ++i)
      if (parent->Items(i)->RadioItem && parent->Items(i)->GroupIndex == item->GroupIndex) parent->Items(i)->Checked = false;
  item->Checked = true;
}

}  // namespace

void TMainForm::LoadLanguage(QObject* FForm) {
  if (FLangIni && FForm) {
    TranslateForm(*FLangIni, FForm);
    if (PlayListForm && FForm == PlayListForm) PlayListForm->ApplyLanguage(*FLangIni);
    if (ControlBoxForm && FForm == ControlBoxForm) TranslateMenuItems(*FLangIni, FForm->objectName(), ControlBoxForm->SysPopupMenu.Items);
    // Menu items are the main window's components, under its section.
    if (FForm == this && FMenus)
      for (TPopupMenu* menu : {&FMenus->MainMenu, &FMenus->ToolPopupMenu, &FMenus->SystemMenu, &FMenus->WinampPopupMenu,
                               &FMenus->QuickMenu})
        TranslateMenuItems(*FLangIni, objectName(), menu->Items);
  }
  // This stands outside the test above, so the first skin entry takes the current DefaultSkin text
  // even when no language file is open.
  if (!FSkinList.isEmpty()) FSkinList[0] = DefaultSkin;
}

void TMainForm::LoadAutoLanguageFile() {
  QString name = QStringLiteral("Default.ini");
  // Default.ini, when present, wins over the user's locale. Without it, locale 0x11 gives
  // Japanese.ini, while a locale that is not in the table, such as 0x06, keeps the name
  // Default.ini, which fails to open and leads to English.ini. If that is missing too, FLangIni
  // stays empty.
  if (!QFileInfo::exists(languageFolder() + name)) {
    const int language = UserLocaleLanguage();
    if (language == LangChinese && UserLocaleIsBig5()) name = QStringLiteral("ChineseBig5.ini");
    else if (const TLocaleLanguage* l = localeLanguage(language); l && *l->File) name = QString::fromLatin1(l->File);
  }
  FLangIni = openLanguageFile(languageFolder() + name);
  if (!FLangIni) FLangIni = openLanguageFile(languageFolder() + QStringLiteral("English.ini"));
}

void TMainForm::InitLanguage() {
  TMenuItem* menu = MenuItem(QStringLiteral("LanguageSelectMenu"));
  FLangFileList.clear();
  const QStringList files =
      QDir(languageFolder()).entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& file : files) {
    // Numbers 0 and 1 belong to the automatic and built-in choices, so files start at 2: the third
    // file gets 4, and LanguageMenuClick finds it again as FLangFileList[4 - 2]. The list must
    // therefore keep the order of the menu.
    const int position = 2 + int(FLangFileList.size());
    FLangFileList << file;
    if (!menu) continue;
    TMenuItem* item = AddGeneratedItem(menu, std::min(position, menu->Count()), QString(), file, position,
                                       QStringLiteral("LanguageSelectClick"));
    item->RadioItem = true;
    item->Checked = file.compare(FLanguageIniName, Qt::CaseInsensitive) == 0;
  }
  FLangIni.reset();
  if (FLanguageIniName.isEmpty() || FLanguageIniName == QStringLiteral("*0")) {
    if (TMenuItem* automatic = MenuItem(QStringLiteral("N349"))) automatic->Checked = true;
    if (UserLocaleLanguage() == LangKorean) SetDefaultCodePage(949);
    else LoadAutoLanguageFile();
  } else if (FLanguageIniName == QStringLiteral("*1")) {
    SetDefaultCodePage(949);
    if (TMenuItem* builtIn = MenuItem(QStringLiteral("N350"))) builtIn->Checked = true;
  } else if (FLangFileList.contains(FLanguageIniName, Qt::CaseInsensitive)) {
    // A stored name is opened only if the folder listing holds it, in any letter case. For a file
    // that has since been removed FLangIni stays empty and the built-in texts remain.
    FLangIni = openLanguageFile(languageFolder() + FLanguageIniName);
  }
  if (FLangIni) {
    LoadInternalMessages(*FLangIni);
    FUILanguage = QFileInfo(FLangIni->FileName()).completeBaseName();
  } else {
    FUILanguage = QStringLiteral("Korean");
  }
  LoadAutorunUrls();
  LoadLanguage(this);
}

void TMainForm::LanguageMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  CloseConfigForm();
  const int tag = Sender->Tag;
  // The name is copied before the reset because tag 1000 means "read the current file again" and
  // would otherwise have nothing to reopen.
  const QString remembered = FLangIni ? FLangIni->FileName() : QString();
  FLangIni.reset();
  FUILanguage = QStringLiteral("Korean");
  if (tag == 0) {
    if (UserLocaleLanguage() == LangKorean) {
      SetDefaultCodePage(949);
      FLangIni = openLanguageFile(languageFolder() + QStringLiteral("Korean.ini"));
    } else {
      LoadAutoLanguageFile();
    }
  } else if (tag == 1) {
    SetDefaultCodePage(949);
    FLangIni = openLanguageFile(languageFolder() + QStringLiteral("Korean.ini"));
  } else if (tag == 1000) {
    if (!remembered.isEmpty()) FLangIni = openLanguageFile(remembered);
  } else if (tag >= 2 && tag - 2 < FLangFileList.size()) {
    FLangIni = openLanguageFile(languageFolder() + FLangFileList[tag - 2]);
  }
  if (FLangIni) {
    LoadInternalMessages(*FLangIni);
    LoadLanguage(this);
    // The main window was translated just above, so it is left out here, as are windows that are
    // hidden at this moment.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != this && window->isVisible()) LoadLanguage(window);
    // Album names may be translated.
    if (PlayListForm) PlayListForm->LoadAlbumList();
    FUILanguage = QFileInfo(FLangIni->FileName()).completeBaseName();
  }
  if (tag == 1) MessageBoxW(FSession.FHandle, LanguageBuiltInMsg, FApplicationTitle, MB_OK);
  LocalTextEffect(Sender->Caption, false, false);
  // Rereading the file with tag 1000 changes no choice, so it neither moves the radio mark nor
  // saves a name. The strings "*0" and "*1" written here are the ones InitLanguage tests for.
  if (tag < 1000) {
    markRadio(Sender);
    if (tag == 0) FLanguageIniName = QStringLiteral("*0");
    else if (tag == 1) FLanguageIniName = QStringLiteral("*1");
    else if (tag - 2 < FLangFileList.size()) FLanguageIniName = FLangFileList[tag - 2];
    TOptionAreaKey key;
    if (key.Open(true)) key.WriteString(QStringLiteral("LanguageIniName"), FLanguageIniName);
  }
  ProcessLanguageTooltip();
  ApplyLanguageTooltip();
  LoadAutorunUrls();
  MenuClickLog(Sender->Name);
}

void TMainForm::ProcessLanguageTooltip() {
  FTooltipList.clear();
  if (!FLangIni) return;
  const QString section = QStringLiteral("ToolTip");
  QStringList keys;
  FLangIni->ReadSection(section, keys);
  for (const QString& key : keys) {
    // A key names either a button command or a label element; the command is tried first and the
    // label lookup is used when that gives a negative number.
    int id = GetSkinCommandId(key);
    if (id < 0) id = GetLabelElementId(key);
    QString text = FLangIni->ReadString(section, key, QString());
    // "%Name%" stands for the shortcut of the menu item of that name.
    if (const int start = text.indexOf(u'%'); start >= 0) {
      const int end = text.indexOf(u'%', start + 1);
      if (end > start) {
        // With "Open %Foo%", start is 5 and end is 9, so the name is the 3 characters "Foo" and 5
        // characters are removed. A shortcut Ctrl+O then gives "Open (Ctrl+O)". An unknown item or
        // one without a shortcut just loses the placeholder. Only the first placeholder in a text
        // is handled.
        const QString name = text.mid(start + 1, end - start - 1);
        text.remove(start, end - start + 1);
        const TMenuItem* item = MenuItem(name);
        if (item && item->ShortCut != 0) text.insert(start, u'(' + ShortCutToText(item->ShortCut) + u')');
      }
    }
    FTooltipList.emplace_back(text, id);
  }
}

void TMainForm::ApplyLanguageTooltip() {
  if (NoDisplaySkinTooltip) return;
  auto apply = [this](TControl* control) { control->Hint = LanguageTooltip(control->Tag, control->Hint); };
  for (TSkinButton* b : FSkinButtonList) apply(b);
  for (TSkinLabel* l : FSkinLabelList) apply(l);
  for (TSkinPicLabel* l : FSkinPicLabelList) apply(l);
}

QString TMainForm::LanguageTooltip(int id, const QString& skinHint) const {
  // The first entry with this id and a text wins. An entry with an empty text is passed over, so
  // the hint given by the caller is kept.
  for (const auto& [text, tipId] : FTooltipList)
    if (tipId == id && !text.isEmpty()) return text;
  return skinHint;
}

QString TMainForm::GetCountryCodes() const {
  const TLocaleLanguage* l = localeLanguage(UserLocaleLanguage());
  return QString::fromLatin1(l ? l->Countries : "ENG EN USA US");
}

void TMainForm::LoadAutorunUrls() {
  try {
    const QString path = GetAutorunInfFile();
    if (!QFileInfo::exists(path)) return;
    TZuvMemIniFile autorun(path, TEncoding::Unicode());
    LoadMessageUrls(autorun);
  } catch (...) {
    // A broken file is logged and goes no further, so InitLanguage and LanguageMenuClick carry on
    // with the rest of their work.
    LogCaughtException(Q_FUNC_INFO);
  }
}
