// Loading a skin definition into the main window: the INI by the kind of media, the element
// sections in file order, the panels' order and the window's size afterwards.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <unordered_set>
#include "controls/SkinAudioVisual.h"
#include "controls/SkinButton.h"
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "controls/SkinTabControl.h"
#include "controls/SkinSlider.h"
#include "controls/SkinStatic.h"
#include "controls/StickyWindow.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/Cursors.h"
#include "platform/win32/CodePage.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/vcl/VideoPanel.h"
#include "controls/WebBrowser.h"
#include "player/MainForm.h"
#include "player/ui/skin/SkinNames.h"
#include "playlist/PlayListForm.h"
#include "foundation/utils/CaughtErrors.h"

int SkinRoundRect = 0, SkinSizeFixed = 0, SkinMainWidth = 0, SkinMainHeight = 0;
bool SkinUseInactiveMode = false;


int TMainForm::CurrentSkinMode() const {
  if (FSession.FOpenDVDDevice) return 1;
  if (FSession.FWDMGraphBuilder) return 2;
  if (FSession.FMediaGraphBuilder && !FSession.FMediaVideoWindow && !FSession.FMediaVideoTrans) return 3;
  if (FSession.FMediaGraphBuilder) return 4;
  return 5;
}

bool SkinIniSuitsMode(const QString& name, int mode) {
  const QString n = name.toUpper();
  auto has = [&](const char* s) { return n.contains(QString::fromLatin1(s)); };
  const bool skinIni = n == QStringLiteral("SKIN.INI");
  switch (mode) {
    case 1: return !(has("WDM") || has("AUDIO") || has("VIDEO") || skinIni);
    case 2: return !(has("DVD") || has("AUDIO") || has("VIDEO") || skinIni);
    case 3: return !MinMainHeight || !(has("DVD") || has("WDM") || has("VIDEO") || skinIni);
    case 4: return !(has("DVD") || has("WDM") || has("AUDIO") || skinIni);
    default: return true;
  }
}

void TMainForm::DisableSkinAlign() {
  if (FSkinRoot) FSkinRoot->DisableAlign();
}

void TMainForm::EnableSkinAlign() {
  if (FSkinRoot) FSkinRoot->EnableAlign();
}

void TMainForm::ResetPopupPanel() {
  for (TSkinPanel* panel : FSkinPopupPanelist) panel->SetVisible(false);
}

void TMainForm::OrderLockedPanels(int filter) {
  const int n = int(FSkinPanelList.size());
  for (int i = 0; i < n; ++i) {
    TSkinPanel* p = FSkinPanelList[std::size_t(i)];
    if (!p->LockAlign || p->Parent() != FSkinRoot.get()) continue;
    if (filter != alNone && p->Align() != filter) continue;
    const int h = FSkinRoot->Height(), w = FSkinRoot->Width();
    switch (p->Align()) {
      case alTop: p->SetTop(-(h + 10 + n - i)); break;
      case alBottom: p->SetTop(h + 10 + n - i); break;
      case alLeft: p->SetLeft(-(w + 10 + n - i)); break;
      case alRight: p->SetLeft(w + 10 + n - i); break;
      default: break;
    }
  }
}

void TMainForm::CenterSkinPanels() {
  for (TSkinPanel* p : FSkinPanelList) {
    if (!p->Parent()) continue;
    if (p->HoriCenter) p->SetLeft((p->Parent()->Width() - p->Width()) / 2 + p->HoriOffset);
    if (p->VertCenter) p->SetTop((p->Parent()->Height() - p->Height()) / 2 + p->VertOffset);
  }
}

// The window a skinned control was made for: the other skinned window whose root it lies
// below, else the main window.
QWidget* TMainForm::SkinOwnerOf(TControl* control) {
  for (TControl* c = control; c; c = c->Parent())
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (const auto it = FSkinRoots.constFind(w); it != FSkinRoots.cend()) return *it;
  return this;
}

void TMainForm::SkinObjSync(QWidget* owner) {
  if (!owner) owner = this;
  const bool main = owner == this;
  // With no other window skinned, every control is the main window's.
  auto owned = [&](TControl* c) { return FSkinWindows.isEmpty() ? main : SkinOwnerOf(c) == owner; };
  // Time labels keep the display the user switched them to, and the user's display style
  // survives the next skin. The settings are written before the audio lock is taken: a command
  // holds the settings while it takes that lock.
  {
    TOptionAreaKey key;
    const bool open = key.Open(true);
    for (TSkinLabel* label : FSkinLabelList)
      if (open && !label->TagString.isEmpty() && owned(label)) key.WriteInteger(label->TagString, label->Tag);
    if (open)
      for (auto it = FVisualList.rbegin(); it != FVisualList.rend(); ++it)
        if ((*it)->VisType() < 7 && owned(*it)) key.WriteInteger(QStringLiteral("AudioVisualType"), (*it)->VisType());
  }
  std::lock_guard<TBCCritSec> lock(FAudioLock);
  // The owner's entries leave the list first, then go, last made first.
  auto drop = [&](auto& list) {
    // Deleting through an incomplete type would skip the destructor.
    static_assert(sizeof(std::remove_pointer_t<typename std::decay_t<decltype(list)>::value_type>) > 0);
    using TItem = typename std::decay_t<decltype(list)>::value_type;
    const auto mid = std::stable_partition(list.begin(), list.end(), [&](TItem i) { return !owned(i); });
    std::vector<TItem> going(mid, list.end());
    list.erase(mid, list.end());
    for (auto it = going.rbegin(); it != going.rend(); ++it) delete *it;
  };
  drop(FSkinSliderList);
  drop(FSkinTrackBarList);
  drop(FSkinLabelList);
  drop(FSkinPicLabelList);
  drop(FSkinButtonList);
  drop(FSkinStaticList);
  if (main) FAlbumArtStatic = nullptr;
  drop(FWebCtrlList);
  drop(FVisualList);
  drop(FSkinAlbumList);
  const QString menuPrefix = (main ? QStringLiteral("MainForm") : FSkinWindows.value(owner)) + QStringLiteral("_PrefixMenu_");
  std::erase_if(FUserMenus, [&](const std::unique_ptr<TPopupMenu>& m) { return m->Name.startsWith(menuPrefix); });
  if (main) {
    FSkinLogoList.clear();
    // Their panels take them along.
    FWingsButtons.clear();
    FWingsBtn = nullptr;
  }
  // A panel leaves the list before it goes: the others' resize handlers walk the list, and the
  // window aligns once when all are gone.
  if (FSkinRoot && main) FSkinRoot->DisableAlign();
  for (auto it = FSkinPanelNames.begin(); it != FSkinPanelNames.end();) {
    const bool other = it.key().contains(u'|');
    if (main ? !other : it.key().startsWith(FSkinWindows.value(owner) + u'|')) it = FSkinPanelNames.erase(it);
    else ++it;
  }
  const auto mid = std::stable_partition(FSkinPanelList.begin(), FSkinPanelList.end(), [&](TSkinPanel* p) { return !owned(p); });
  std::vector<TSkinPanel*> panels(mid, FSkinPanelList.end());
  FSkinPanelList.erase(mid, FSkinPanelList.end());
  const std::unordered_set<TSkinPanel*> going(panels.begin(), panels.end());
  std::erase_if(FSkinPopupPanelist, [&](TSkinPanel* p) { return going.count(p) != 0; });
  for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
    TSkinPanel* p = *it;
    p->SetVisible(false);
    delete p->Splitter;
    delete p;
  }
  if (FSkinRoot && main) FSkinRoot->EnableAlign();
  if (!main) {
    FSkinWindows.remove(owner);
    for (auto it = FSkinRoots.begin(); it != FSkinRoots.end();) it = *it == owner ? FSkinRoots.erase(it) : std::next(it);
    ++FSkinGeneration;
    FOldSkinCtrl = nullptr;
    return;
  }
  FMainSkinBmpList.clear();
  FGroupPanelsShown.clear();
  // Messages already queued may name what went: they find nothing now.
  ++FSkinGeneration;
  FOldSkinCtrl = nullptr;
}

bool TMainForm::LoadStaticSkin(TMainForm*, bool SetSize, bool coltheme, const QString& skinName, const QString& ininameIn, bool isclean) {
  QString ininame = ininameIn;
  SaveAudioInfo(true);
  bool alignDisabled = false;
  if (isVisible()) {
    DisableSkinAlign();
    alignDisabled = true;
  }
  FSkinLoading = true;
  bool built = false;
  try {
    int m = CurrentSkinMode();
    if (m == 5 && !FUserDefSkinName.isEmpty()) {
      ininame = FUserDefSkinName;
      FOldSkinName = ininame;
    }
    QByteArray ini;
    auto read = [&](const QString& name) {
      if (name.isEmpty()) return false;
      ini = SkinFileBytes(GetSkinStream(skinName, name, true, false), MaxSkinIniSize);
      return !ini.isEmpty();
    };
    int chosen = 5;
    bool found = false;
    if (!UseOnlyBaseSkin) {
      if (!((m != 5 && FOldSkinMode != 5 && FOldSkinMode != m) || (ininame.isEmpty() && FCustomSkinName.isEmpty()))) {
        if (FCustomSkinName.isEmpty()) FOldSkinMode = -1;
        if (!ininame.isEmpty()) {
          FCustomSkinName = ininame;
          FOldSkinMode = -1;
        } else {
          ininame = FCustomSkinName;
        }
        if (!SkinIniSuitsMode(ininame, m)) ininame.clear();
        found = read(ininame);
        if (FStartSkinMode > 0) m = FStartSkinMode;
        chosen = m;
        if (found && FOldSkinMode == 5) FOldSkinMode = m;
      }
      if (!found) {
        static const char16_t* const names[5][2] = {{u"DVDSkinF.ini", u"DVDSkin.ini"},
                                                    {u"WDMSkinF.ini", u"WDMSkin.ini"},
                                                    {u"AudioSkinF.ini", u"AudioSkin.ini"},
                                                    {u"VideoSkinF.ini", u"VideoSkin.ini"},
                                                    {nullptr, nullptr}};
        const int want = FStartSkinMode > 0 ? FStartSkinMode : m;
        if (want >= 1 && want <= 4 && !(want == 3 && !MinMainHeight)) {
          if (FastestMode) found = read(QString::fromUtf16(names[want - 1][0]));
          if (!found) found = read(QString::fromUtf16(names[want - 1][1]));
          if (found) {
            FCustomSkinName.clear();
            chosen = want;
          }
        }
        if (!found) chosen = 5;
      }
    }
    if (!found) {
      found = read(QStringLiteral("Skin.ini"));
      if (!found) {
        ini = SkinFileBytes(GetDefaultSkinStream(QStringLiteral("Skin.ini"), true), MaxSkinIniSize);
        found = !ini.isEmpty();
      }
      chosen = 5;
      FCustomSkinName.clear();
    }
    FStartSkinMode = -1;
    // The user's INI and window geometry for this kind of media, stored when it was left.
    FGeometryRestore.reset();
    if (FSession.FMediaGraphBuilder || !FUserDefSkinName.isEmpty()) {
      const QString prefix = chosen == 3 ? QStringLiteral("Audio") : QStringLiteral("Video");
      TStoreKeyBlock identity(IdentityKeyPath());
      if (identity.Open()) {
        const QString stored = ReadOptionString(prefix + QStringLiteral("SkinName"), QString());
        if (!stored.isEmpty() && stored != FUserDefSkinName && SkinIniSuitsMode(stored, chosen) && read(stored)) {
          found = true;
          FCustomSkinName = stored;
        }
        SettingsStore->WriteString(prefix + QStringLiteral("SkinName"), QString());
        const QRect now = geometry();
        TGeometryRestore g;
        g.Bounds = QRect(ReadOptionInteger(prefix + QStringLiteral("Left"), now.left()),
                         ReadOptionInteger(prefix + QStringLiteral("Top"), now.top()),
                         ReadOptionInteger(prefix + QStringLiteral("Width"), now.width()),
                         ReadOptionInteger(prefix + QStringLiteral("Height"), now.height()));
        g.Zoomed = ReadOptionBool(prefix + QStringLiteral("ISZoom"), false);
        g.Full = ReadOptionBool(prefix + QStringLiteral("ISFull"), false);
        FGeometryRestore = g;
      }
    }
    if (FOldSkinName == skinName && FOldSkinMode == chosen && !isclean) {
      FSkinLoading = false;
      if (FGeometryRestore) FinishSkinWindowSize();
      return alignDisabled;
    }
    FOldSkinName = skinName;
    FOldSkinMode = chosen;
    FSkinHeight = FSkinWidth = -1;
    TMemIniFile sections(QString{});
    if (found) sections.SetBytes(ini, GetDefaultCodePage());
    FLoadSkinTitle.clear();
    FBackStretch = true;
    FScreenMinWidth = 200;
    FScreenMinHeight = 0;
    FSession.FMainTitle = QStringLiteral(" ");
    // Without a background of the user's, the skin's own comes with the skin.
    if (FBkgndImgName.isEmpty()) {
      ClearFlashBackground();
      FBkgndHTMName.clear();
    }
    SkinRoundRect = SkinSizeFixed = SkinMainWidth = SkinMainHeight = 0;
    UndockPlayListWindow();
    SkinObjSync();
    if (isclean) {
      FSkinLoading = false;
      return alignDisabled;
    }
    LoadSkinColorThemes(sections, skinName, coltheme);
    RebuildColorThemeList();
    QStringList names;
    sections.ReadSections(names);
    // The last INFO section goes first, so the window's values are there before any control.
    for (qsizetype i = names.size() - 1; i >= 1; --i)
      if (sections.ReadString(names[i], QStringLiteral("Type"), QString()).trimmed().toUpper() == QStringLiteral("INFO")) {
        names.move(i, 0);
        break;
      }
    {
      std::lock_guard<TBCCritSec> lock(FAudioLock);
      for (const QString& section : names) {
        try {
          LoadSkinSection(sections, section, skinName);
        } catch (...) {
          // One broken element never stops the skin.
          LogCaughtException(Q_FUNC_INFO);
        }
      }
    }
    AddWingsButtons(skinName);
    LoadGeneralSkinImages(skinName);
    LoadSkinCursors(skinName);
    UpdateSkinControlStates();
    FSession.FMainTitle = FLoadSkinTitle;
    SetTitleLabel(FSession.FMediaGraphBuilder || FSession.FOpenDVDDevice ? FSession.FSkinTitle : FSession.FMainTitle);
    built = true;
  } catch (...) {
    FSkinLoading = false;
    throw;
  }
  OrderLockedPanels(alNone);
  if ((SetSize || FGeometryRestore) && built) FinishSkinWindowSize();
  if (alignDisabled) {
    EnableSkinAlign();
    alignDisabled = false;
  }
  if (FSkinRoot) FSkinRoot->Realign();
  if (isVisible()) CheckupSkinPanel();
  ShowIdleBackground();
  FSkinLoading = false;
  return alignDisabled;
}

// The skin's arrow and its four sizing cursors replace the program's (the screen's table holds
// them, so every control that shows one shows the skin's); one the skin lacks, or that does not
// read, gives the system's back.
void TMainForm::LoadSkinCursors(const QString& skinName) {
  auto load = [&](const char* file) {
    return CursorFromCurFile(SkinFileBytes(GetSkinStream(skinName, QString::fromLatin1(file), false, false), MaxSkinCursorSize));
  };
  static constexpr std::pair<const char*, TCursor> cursors[] = {{"cursor.cur", crDefault},
                                                                 {"sizeNESW.cur", crSizeNESW},
                                                                 {"sizeNS.cur", crSizeNS},
                                                                 {"sizeNWSE.cur", crSizeNWSE},
                                                                 {"sizeWE.cur", crSizeWE}};
  for (const auto& [file, number] : cursors) {
    if (auto loaded = load(file)) SetScreenCursor(int(number), *loaded);
    else RemoveScreenCursor(int(number));
  }
  setCursor(CursorShapeOf(crDefault));
}

// Each panel docked at the window's right edge gets a button there that opens the side panel,
// as large as one frame of the skin's side-panel bar picture.
void TMainForm::AddWingsButtons(const QString& skinName) {
  for (TSkinPanel* p : FSkinPanelList) {
    if (p->Parent() != FSkinRoot.get() || p->Align() != alRight) continue;
    auto* b = new TSkinButton(p);
    b->SetParent(p);
    b->Name = QStringLiteral("WingsBtn");
    LoadSkinBitmap(skinName, QStringLiteral("Wings_Bar_Btn_Close.bmp"), b->Glyph());
    b->SetCursor(crHandPoint);
    b->VertCenter = true;
    b->AbsWidth = b->Glyph().Width() / 4;
    b->AbsHeight = b->Glyph().Height();
    b->AbsLeft = -b->AbsWidth;
    b->CalulatePosition();
    b->OnClick = [this](TControl* c) { WingsBtnClick(c); };
    FWingsButtons.push_back(b);
  }
  FWingsBtn = FWingsButtons.empty() ? nullptr : FWingsButtons.back();
  UpdateWingsButtons();
}

// A panel of the old skin takes its windows along when it goes: a playlist window docked in
// one floats again first, where and as large as it was left floating.
void TMainForm::UndockPlayListWindow() {
  TPlayListForm* list = PlayListForm;
  if (!list || list->isWindow() || list->window() != this) return;
  const bool shown = list->isVisible();
  list->hide();
  // It draws its own frame.
  list->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
  if (!list->StickyWindow1) {
    list->StickyWindow1 = new TStickyWindow(list);
    list->StickyWindow1->SetSlack(10);
  }
  // A key that does not open gives the defaults: the size it has, centred on the screen.
  TOptionAreaKey key;
  key.Open();
  const QSize size(key.Integer(QStringLiteral("PLWidthLen"), list->width()), key.Integer(QStringLiteral("PLHeightLen"), list->height()));
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QPoint centred = (s ? s->availableGeometry().center() : QPoint()) - QPoint(size.width() / 2, size.height() / 2);
  list->resize(size);
  list->move(key.Integer(QStringLiteral("PLLeftPos"), centred.x()), key.Integer(QStringLiteral("PLTopPos"), centred.y()));
  if (shown) list->show();
}

void TMainForm::FinishSkinWindowSize() {
  const bool video = FSession.GetVideoTrans() || FSession.FMediaVideoWindow || FSession.FIdleVideoWindow;
  for (TSkinPanel* p : FSkinPanelList)
    if (p->ToggleMode == 0 && p->Parent() == FSkinRoot.get() && p->GroupID == 0)
      p->SetVisible(ControlMenuType == 0 || ControlMenuType == 3 || (ControlMenuType == 1 && !video));
  if (!isVisible()) return;
  if (FGeometryRestore) {
    const TGeometryRestore g = *FGeometryRestore;
    FGeometryRestore.reset();
    int ww = 0, hh = 0;
    GetWindowMarginSize(ww, hh, false);
    if ((isMaximized() && !g.Zoomed) || (FIsFullScreen && !g.Full)) RestoreWindow(false);
    if (!isMaximized() && !FIsFullScreen)
      setGeometry(g.Bounds.left(), g.Bounds.top(), std::max(g.Bounds.width(), ww), std::max(g.Bounds.height(), hh));
    if (g.Zoomed && !isMaximized()) showMaximized();
    else if (g.Full && !FIsFullScreen) MaxWindow(true);
    return;
  }
  if (isMaximized() || isFullScreen()) return;
  if (FSkinWidth >= 0 || FSkinHeight >= 0)
    ResizeInPlace(FSkinWidth >= 0 ? FSkinWidth : width(), FSkinHeight >= 0 ? FSkinHeight : height());
}
