// Colour themes: the theme list of the skin or of "ColorTheme.ini", choosing and cycling themes,
// and recolouring every skin bitmap with the chosen one.
#include <QDesktopServices>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include "controls/SkinButton.h"
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "controls/SkinSlider.h"
#include "controls/SkinStatic.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/utils/ZuvUtils.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "player/ui/skin/SkinNames.h"
#include "platform/win32/CodePage.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/window/ColorThemeDialog.h"
#include "video/picture/RGB32Adjust.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// Holds the current colour theme as a name, a mode and two sets of numbers, and recolours the
// skin's bitmaps with one of the sets. LoadSkinColorThemes fills FColorThemeIni, whose keys are
// theme names; the menu and NextColorTheme pick a name, and LoadColorTheme turns its text into
// numbers. That changes nothing on screen until ApplyColorTheme reads the bitmaps again and
// repaints. The random and the user's theme have reserved names, so that a reload can tell them
// from listed ones.
const QString kThemeSection = QStringLiteral("ColorTheme");
const QString kRandomTheme = QStringLiteral("__RandomColorTheme__");
const QString kUserTheme = QStringLiteral("__UserDefineTheme__");
const QString kThemeItemPrefix = QStringLiteral("_ColorThemeListMenu");

QString programThemeFile() { return GetProgramFolder() + QStringLiteral("ColorTheme.ini"); }

int randomBelow(int n) { return int(QRandomGenerator::global()->bounded(n)); }

}  // namespace

// Num chooses the source: -1 is no theme, -2 a random one, -3 keeps the numbers as they are, and
// other values parse Theme. An empty Theme also keeps the previous numbers. ColorThemeName is set
// here just for -1 and -2; for the rest the caller looks after it.
void TMainForm::LoadColorTheme(int Num, const QString& Theme) {
  if (Num == -1) {
    ColorThemeName.clear();
    FColorThemeHue = 0;
    FColorThemeSat = 64;
    FColorThemeRR = FColorThemeGG = FColorThemeBB = 0;
    return;
  }
  if (Num == -2) {
    ColorThemeName = kRandomTheme;
    // The ranges are -128 to 231 for the hue, 0 to 119 for the saturation and -32 to 31 for the
    // three offsets. ColorThemeMode is left alone, so it decides which of the two sets takes
    // effect.
    FColorThemeHue = randomBelow(360) - 128;
    FColorThemeSat = randomBelow(120);
    FColorThemeRR = randomBelow(64) - 32;
    FColorThemeGG = randomBelow(64) - 32;
    FColorThemeBB = randomBelow(64) - 32;
    return;
  }
  if (Num == -3 || Theme.isEmpty()) return;
  FColorThemeHue = 0;
  FColorThemeSat = 128;
  FColorThemeRR = FColorThemeGG = FColorThemeBB = 0;
  std::int32_t r = 0, g = 0, b = 0;
  // Three numbers are tried first, because the two-number format would also accept the start of
  // such a text. "10,-5,0" gives colour offsets and turns the hue mode off; "30,90" fails here and
  // becomes hue 30, saturation 90 with the hue mode on.
  if (StrScanFormat(Theme, QStringLiteral("%d,%d,%d"), {&r, &g, &b}) == 3) {
    FColorThemeRR = r, FColorThemeGG = g, FColorThemeBB = b;
    ColorThemeMode = false;
  } else {
    std::int32_t hue = 0, sat = 128;
    StrScanFormat(Theme, QStringLiteral("%d,%d"), {&hue, &sat});
    // The rotation tables end at -180 degrees.
    FColorThemeHue = std::max(hue, -180);
    FColorThemeSat = sat;
    ColorThemeMode = true;
  }
}

// Changes the pixels in place, so a second call on the same bitmap would recolour what is already
// recoloured. Callers should load the original pixels first.
void TMainForm::ApplyColorThemeToDIB(TFastDIB& Dib) {
  if (Dib.Empty() || !Dib.PBits()) return;
  auto recolour = [this](std::uint8_t* bits, int width, int height) {
    if (!ColorThemeMode) AdjustRGB32Balance(bits, width * height * 4, FColorThemeRR, FColorThemeGG, FColorThemeBB);
    else AdjustHueSaturationRGB32(bits, width, height, FColorThemeSat, FColorThemeHue);
  };
  recolour(reinterpret_cast<std::uint8_t*>(Dib.PBits()), Dib.Width(), Dib.Height());
  // The key colour moves with its pixels, so that they stay see-through.
  std::uint32_t key = Dib.TransparentColor();
  // The key is handled as a picture of one 32-bit pixel, so it goes through exactly the same
  // arithmetic as the bitmap.
  recolour(reinterpret_cast<std::uint8_t*>(&key), 1, 1);
  Dib.SetTransparentColor(key);
}

// Looks for themes in three places and stops at the first that has some: the skin's own settings,
// a "ColorTheme.ini" inside the skin, then the program's file. With reselect the current theme's
// numbers are loaded again by name; without it they stay as they were.
void TMainForm::LoadSkinColorThemes(TCustomIniFile& skinIni, const QString& skinName, bool reselect) {
  // Starting from an empty list keeps the previous skin's themes from showing up if reading fails.
  FColorThemeIni = std::make_unique<TZuvMemIniFile>(QString());
  QStringList keys;
  skinIni.ReadSection(kThemeSection, keys);
  try {
    if (!keys.isEmpty()) {
      for (const QString& key : keys) {
        QString value = skinIni.ReadString(kThemeSection, key, QString());
        // An entry without a value gets the numbers that "no theme" uses. Stored empty, it would
        // make LoadColorTheme return early and leave the previous theme's colours in place.
        if (value.isEmpty()) value = QStringLiteral("0, 64");
        FColorThemeIni->WriteString(kThemeSection, key, value);
      }
    } else {
      if (TMemoryStream* s = GetSkinStream(skinName, QStringLiteral("ColorTheme.ini"), true, false)) {
        const QByteArray bytes = SkinFileBytes(s, MaxSkinIniSize);
        FColorThemeIni->SetBytes(bytes, GetDefaultCodePage());
      }
      QStringList found;
      FColorThemeIni->ReadSection(kThemeSection, found);
      if (found.isEmpty() && QFileInfo::exists(programThemeFile()))
        FColorThemeIni = std::make_unique<TZuvMemIniFile>(programThemeFile());
    }
  } catch (...) {
    // A broken theme list leaves the themes it could read.
    LogCaughtException(Q_FUNC_INFO);
  }
  if (!reselect) return;
  // A random theme draws new numbers at this point. A listed name that the new list lacks reads as
  // empty text, so its old numbers stay in force.
  if (ColorThemeName.isEmpty()) LoadColorTheme(-1, QString());
  else if (ColorThemeName == kRandomTheme) LoadColorTheme(-2, QString());
  else if (ColorThemeName == kUserTheme) LoadColorTheme(-3, QString());
  else LoadColorTheme(0, FColorThemeIni->ReadString(kThemeSection, ColorThemeName, QString()));
}

// The argument sets the extent: null redoes the bitmaps, the display's frame pictures and the idle
// background; the form itself redoes the bitmaps alone; another object causes just a repaint.
void TMainForm::ApplyColorTheme(QObject* aa) {
  if (!aa || aa == this) {
    // Each bitmap is read again from the skin, so that themes do not add up.
    for (auto& [name, dib] : FMainSkinBmpList) {
      if (!dib || name.isEmpty()) continue;
      try {
        // If the skin has no stream for the name, the bitmap is skipped and keeps its present
        // colours.
        if (TMemoryStream* s = GetSkinStream(FOldSkinName, name, false, false)) {
          dib->LoadFromStream(*s);
          ApplyColorThemeToDIB(*dib);
        }
      } catch (...) {
        // The bitmap keeps its previous pixels.
        LogCaughtException(Q_FUNC_INFO);
      }
    }
    for (TSkinPanel* p : FSkinPanelList) p->ReUpdate();
    for (TSkinButton* b : FSkinButtonList) b->Invalidate();
    for (TSkinStatic* s : FSkinStaticList) s->Invalidate();
    for (TSkinSlider* s : FSkinSliderList) s->Invalidate();
    for (TSkinSlider* s : FSkinTrackBarList) s->Invalidate();
    for (TSkinLabel* l : FSkinLabelList) l->Invalidate();
    for (TSkinPicLabel* l : FSkinPicLabelList) l->Invalidate();
  }
  // The general images are in the bitmap list; the on-screen display's pictures are not.
  if (!aa) {
    LoadFrameDIBs(FOldSkinName);
    ShowIdleBackground();
  }
  if (FSkinRoot && FSkinRoot->HandleAllocated()) FSkinRoot->Handle()->update();
  update();
}

void TMainForm::NextColorTheme() {
  QStringList keys;
  if (FColorThemeIni) FColorThemeIni->ReadSection(kThemeSection, keys);
  if (keys.isEmpty()) {
    TMenuItem* themes = MenuItem(QStringLiteral("ColorThemeMenu"));
    // With no list there is nothing to step through, so a menu item is clicked and its own handler
    // does the rest.
    if (themes && themes->Count() > 1) themes->Items(1)->Click();
    return;
  }
  int index = keys.indexOf(ColorThemeName);
  // A name outside the list, such as the random theme's or an empty one, gives -1 and starts at
  // the first theme. With three themes, index 1 goes on to 2, and 2 wraps to 0.
  index = index < 0 || index + 1 >= keys.size() ? 0 : index + 1;
  ColorThemeName = keys[index];
  LoadColorTheme(0, FColorThemeIni->ReadString(kThemeSection, ColorThemeName, QString()));
  ApplyColorTheme(nullptr);
}

// The fixed items carry negative tags. Generated ones carry their list position, from 0 up, and so
// reach the default case, where the caption serves as the key in the theme list.
void TMainForm::ColorThemeMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  switch (Sender->Tag) {
    case -1: LoadColorTheme(-1, QString()); break;
    case -2: LoadColorTheme(-2, QString()); break;
    case -3: {
      TAdjColorThemeForm dialog(this);
      dialog.SetValues({ColorThemeMode, FColorThemeHue, FColorThemeSat, FColorThemeRR, FColorThemeGG, FColorThemeBB});
      // Each change in the dialog is applied to the whole skin while the dialog is still open,
      // with the hue held to the same lower limit as in LoadColorTheme.
      dialog.OnChange = [this](const TColorThemeValues& v) {
        ColorThemeMode = v.HueMode;
        FColorThemeHue = std::max(v.Hue, -180), FColorThemeSat = v.Sat;
        FColorThemeRR = v.Red, FColorThemeGG = v.Green, FColorThemeBB = v.Blue;
        ApplyColorTheme(nullptr);
      };
      dialog.ShowModal();
      // The dialog's result is not consulted: the numbers last reported stay in force and are
      // stored once, after it closes.
      ColorThemeName = kUserTheme;
      TOptionAreaKey key;
      if (key.Open(true)) {
        key.WriteBool(QStringLiteral("ColorThemeMode"), ColorThemeMode);
        key.WriteInteger(QStringLiteral("ColorThemeHue"), FColorThemeHue);
        key.WriteInteger(QStringLiteral("ColorThemeSat"), FColorThemeSat);
        key.WriteInteger(QStringLiteral("ColorThemeRR"), FColorThemeRR);
        key.WriteInteger(QStringLiteral("ColorThemeGG"), FColorThemeGG);
        key.WriteInteger(QStringLiteral("ColorThemeBB"), FColorThemeBB);
      }
      break;
    }
    default:
      if (FColorThemeIni) LoadColorTheme(0, FColorThemeIni->ReadString(kThemeSection, Sender->Caption, QString()));
      ColorThemeName = Sender->Caption;
      break;
  }
  ApplyColorTheme(nullptr);
  MenuClickLog(Sender->Name);
}

void TMainForm::N330Click() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(programThemeFile()));
  MenuClickLog(QStringLiteral("N330"));
}

// Replaces the current list by the program's file, even where the list came from the skin. The
// colours in use do not change until a theme is chosen.
void TMainForm::N331Click() {
  FColorThemeIni = std::make_unique<TZuvMemIniFile>(programThemeFile());
  RebuildColorThemeList();
  MenuClickLog(QStringLiteral("N331"));
}

void TMainForm::YUV1Click(TMenuItem* Sender) {
  if (!Sender) return;
  // Only the mode changes, not the numbers. A theme given as three offsets had its hue set to 0
  // and its saturation to 128, so those are what the hue mode then uses.
  ColorThemeMode = Sender->Tag != 0;
  TOptionAreaKey key;
  if (key.Open(true)) key.WriteBool(QStringLiteral("ColorThemeMode"), ColorThemeMode);
  LocalTextEffect(ColorThemeModeMsg[Sender->Tag != 0 ? 1 : 0], false, false);
  ApplyColorTheme(nullptr);
  MenuClickLog(Sender->Name);
}

// The theme items sit after the three fixed ones; the mark follows "ColorThemeName".
void TMainForm::RebuildColorThemeList() {
  TMenuItem* menu = MenuItem(QStringLiteral("ColorThemeMenu"));
  if (!menu) return;
  // Runs from the end because removing an item moves the later ones down, and a forward loop would
  // skip some.
  for (int i = menu->Count() - 1; i >= 0; --i)
    if (menu->Items(i)->Name.startsWith(kThemeItemPrefix)) RemoveGeneratedItem(menu, i);
  QStringList keys;
  if (FColorThemeIni) FColorThemeIni->ReadSection(kThemeSection, keys);
  for (int i = 0; i < keys.size(); ++i) {
    // The first theme goes to position 3 and the next to 4; the limit turns this into an append
    // when the menu is shorter. The caption must stay equal to the key, because clicking and
    // marking both look the theme up by it.
    TMenuItem* item = AddGeneratedItem(menu, std::min(3 + i, menu->Count()), kThemeItemPrefix + QString::number(i), keys[i],
                                       i, QStringLiteral("ColorThemeMenuClick"));
    item->RadioItem = true;
  }
}

void TMainForm::MarkColorThemeMenu() {
  TMenuItem* menu = MenuItem(QStringLiteral("ColorThemeMenu"));
  if (!menu) return;
  for (int i = 0; i < menu->Count(); ++i) {
    TMenuItem* item = menu->Items(i);
    // Two marks are independent here: one for the theme's name, one for the mode.
    if (item->Name == QStringLiteral("N328")) item->Checked = ColorThemeName.isEmpty();
    else if (item->Name == QStringLiteral("N329")) item->Checked = ColorThemeName == kRandomTheme;
    else if (item->Name == QStringLiteral("N332")) item->Checked = ColorThemeName == kUserTheme;
    else if (item->Name == QStringLiteral("RGB1")) item->Checked = !ColorThemeMode;
    else if (item->Name == QStringLiteral("YUV1")) item->Checked = ColorThemeMode;
    else if (item->Name.startsWith(kThemeItemPrefix)) item->Checked = item->Caption == ColorThemeName;
  }
}
