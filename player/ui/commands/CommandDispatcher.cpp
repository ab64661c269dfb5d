// The command dispatcher: every command id from a skin button, key, mouse action, web page or
// the command message runs here, mostly by popping up or clicking an item of the menu tree so
// that all routes behave alike.
#include <QCursor>
#include <algorithm>
#include "controls/SkinButton.h"
#include "controls/SkinPanel.h"
#include "foundation/general/ProcessHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/commands/CommandRoutes.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/playback/WindowMessages.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/ControlBoxForm.h"
#include "player/ui/window/WebSearchForms.h"
#include "foundation/utils/CaughtErrors.h"

bool SkinChanging = false;
// -1 means that no mode is saved; PlayModeCommand puts it back once the saved mode has been used.
int SavedPlayNextMode[2] = {-1, -1};
int VR360ViewStep = 0;

namespace {

// A skin panel travels in a message as its place in the panel list (from 1) and the skin's
// generation, never as a pointer: the message may come from another program, or arrive after a
// new skin replaced the panels.
std::intptr_t panelParam(const std::vector<TSkinPanel*>& panels, std::uint32_t generation, const TSkinPanel* panel) {
  // Gives 0 for no panel or one no longer in the list. Otherwise the low 16 bits hold the place
  // and the bits above them the generation: the second panel of generation 3 travels as 0x30002.
  // Keeping 15 bits of the generation leaves bit 31 clear, so the number stays positive even in 32
  // bits.
  const auto at = std::find(panels.begin(), panels.end(), panel);
  if (!panel || at == panels.end()) return 0;
  return std::intptr_t((generation & 0x7FFF) << 16 | std::uint32_t(at - panels.begin() + 1));
}
// Undoes panelParam. All bits above the place are compared with the generation, so a negative
// number or a stray high bit matches nothing. With generation 4 loaded, 0x30002 from generation 3
// gives null.
TSkinPanel* panelOfParam(const std::vector<TSkinPanel*>& panels, std::uint32_t generation, std::intptr_t param) {
  const auto value = std::uint64_t(param);
  const std::uint64_t place = value & 0xFFFF;
  if (value >> 16 != (generation & 0x7FFF) || place == 0 || place > panels.size()) return nullptr;
  return panels[std::size_t(place - 1)];
}
constexpr UINT WmSysCommand = 0x0112;
constexpr WPARAM ScMinimize = 0xF020;
constexpr UINT WmCommand = 0x0111;
// The product has no store pages; its home page is the language file's address.
const QString GooglePlayPageUrl, AppStorePageUrl;
}  // namespace

// Null while there is no menu tree, so callers test the result before they use it.
TMenuItem* TMainForm::MenuItem(const QString& name) const { return FMenus ? FMenus->Item(name) : nullptr; }

// Commands that come without a control, as from another program, open their menu at the mouse
// instead.
QPoint TMainForm::PopupPointBelow(TControl* Ctrl) const {
  if (!Ctrl) return QCursor::pos();
  return ClientToScreen(Ctrl, QPoint(0, Ctrl->Height()));
}

void TMainForm::PopupMenuProc(TMenuItem* Item, TControl* Ctrl) { PopupMenuCopy(Item, PopupPointBelow(Ctrl)); }

// Shows a copy of a submenu in the one shared tool menu, whose earlier items are dropped each
// time. MainMenuPopup runs before the cloning, so that changes it makes to the items are in the
// copies.
void TMainForm::PopupMenuCopy(TMenuItem* Item, QPoint at) {
  if (!Item || Item->Count() == 0) return;
  MainMenuPopup(&FMenus->MainMenu);
  TMenuItem& tool = FMenus->ToolPopupMenu.Items;
  tool.Clear();
  CloneMenuItems(*Item, tool);
  if (Item == MenuItem(QStringLiteral("OpenMenu"))) {
    tool.Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
    if (TMenuItem* help = MenuItem(QStringLiteral("HelpMenu"))) tool.Add(CopyMenuItem(*help));
  }
  FMenus->ToolPopupMenu.Popup(at);
}

void TMainForm::PopupMenuFunc(TMenuItem* Item, int Tag) {
  // Items of the main menu through the tree's index; copies in other menus by a walk.
  if (Item && MenuItem(Item->Name) == Item) FMenus->ClickTag(Item, Tag);
  else TMainMenuTree::ClickByTag(Item, Tag);
}

// Wraps RunCommand: FSkinPopupControl names the control for the length of the command only. It is
// cleared on the exception path too, since a pointer left behind could outlive a control that a
// new skin replaced. The control states are refreshed after the command, so they show its result.
void TMainForm::ProcessSkinButtionMsg(int Param, std::intptr_t Param2, TControl* Ctrl) {
  FSkinPopupControl = Ctrl;
  ResetPopupPanel();
  CloseBannerWebForm();
  try {
    RunCommand(Param, Param2, Ctrl);
  } catch (...) {
    FSkinPopupControl = nullptr;
    UpdateSkinControlStates();
    throw;
  }
  FSkinPopupControl = nullptr;
  UpdateSkinControlStates();
  // The range spans the caption grid and rotation ids of RunDirectCommand, which change the
  // variables only; storing them happens here. A command that threw does not get this far.
  if (Param >= 4417 && Param <= 4436) {
    TOptionAreaKey key;
    if (key.Open(true)) {
      key.WriteInteger(QStringLiteral("CaptionAlign"), CaptionAlign[0]);
      key.WriteInteger(QStringLiteral("CaptionPos"), CaptionPos[0]);
      key.WriteInteger(QStringLiteral("CaptionRotate"), CaptionRotate[0]);
    }
  }
}

// The route table goes first. An id found in it never reaches RunDirectCommand, even when its menu
// is missing; then nothing happens.
void TMainForm::RunCommand(int id, std::intptr_t Param2, TControl* Ctrl) {
  if (auto target = CommandTarget(id)) {
    TMenuItem* menu = MenuItem(target->Menu);
    if (!menu) return;
    switch (target->Route) {
      case TCommandRoute::PopUp: PopupMenuProc(menu, Ctrl); break;
      case TCommandRoute::PopUpChild:
        if (target->Arg < menu->Count()) PopupMenuProc(menu->Items(target->Arg), Ctrl);
        break;
      case TCommandRoute::Click: menu->Click(); break;
      case TCommandRoute::TagIn: PopupMenuFunc(menu, target->Arg); break;
    }
    return;
  }
  RunDirectCommand(id, Param2, Ctrl);
}

// Handles the ids without a menu route: single ids in the switch, then runs of ids by arithmetic
// on their offset. An id that matches neither does nothing, which the query numbers of
// CommandMessage rely on when they pass through here.
void TMainForm::RunDirectCommand(int id, std::intptr_t Param2, TControl* Ctrl) {
  auto click = [this](const char16_t* name) {
    if (TMenuItem* item = MenuItem(QString::fromUtf16(name))) item->Click();
  };
  switch (id) {
    case 1:
      // While a menu loop runs, no second menu is opened on top of it.
      if (!MenuLoopActive) FMenus->MainMenu.Popup(QCursor::pos());
      return;
    case 2:
      if (!MenuLoopActive) FMenus->SystemMenu.Popup(QCursor::pos());
      return;
    case 3: TopMenuProcess(2); return;
    case 4: TopMenuProcess(3); return;
    case 5: TopMenuProcess(4); return;
    case 357: OnAddBookmark(nullptr); return;
    case 366: OpenUrlInBrowser(FSession.FHandle, FOldURLString); return;
    case 566: {
      // The index is 1, so at least two entries are needed.
      TMenuItem* themes = MenuItem(QStringLiteral("ColorThemeMenu"));
      if (themes && themes->Count() > 1) themes->Items(1)->Click();
      return;
    }
    case 567: NextColorTheme(); return;
    case 568:
      // Only with a play list that is a window of its own: Qt hides child widgets together with
      // their parent.
      if (PlayListForm && !PlayListForm->parentWidget()) setVisible(!isVisible());
      return;
    case 569:
    case 576:
    case 577:
    case 578:
    // Param2 is a place and generation, not a pointer. If it is stale the lookup gives null, which
    // ControlBox_PanelChangeCmd ignores.
    case 579: ControlBox_PanelChangeCmd(panelOfParam(FSkinPanelList, FSkinGeneration, Param2)); return;
    case 670: WDMChannelEnter(); return;
    case 671: PostMessage(FSession.FHandle, WmCommand, 23123, 0); return;
    case 4741:
      if (FSession.FMediaGraphBuilder) click(FSession.FNetworkProvider ? u"WDMAnalogOpenMenu" : u"WDMHDTVOpenMenu");
      else click(u"WDMBaseOpenMenu");
      return;
    case 4405:
      // Back to neutral: 50 on the stored scale is the same centre as 0.5 for SetBalance. The
      // bands are zeroed before ApplyEqualizerBands is called to put them to use.
      FAudioBalance = 50;
      AudioAmp = 1000;
      for (float& band : EqualizerBands) band = 0;
      ApplyEqualizerBands();
      SetBalance(0.5);
      return;
    case 4406:
    case 4407: ShowEqualizerPresetDialog(id - 4406); return;
    case 4408: SetPlaySpeed(0); return;
    case 4437:
    case 4438:
      if (ControlBoxForm) (id == 4437 ? ControlBoxForm->CB_MenuButton : ControlBoxForm->CB_CloseButton)->Click();
      return;
    case 4439: {
      // Rebuilt before the item is looked up and cloned, so that the copy shows the current
      // albums.
      BuildAlbumMenu(true);
      TMenuItem* albums = MenuItem(QStringLiteral("AlbumOpenMenu"));
      if (!albums) return;
      FMenus->ToolPopupMenu.Items.Clear();
      CloneMenuItems(*albums, FMenus->ToolPopupMenu.Items);
      FMenus->ToolPopupMenu.Popup(PopupPointBelow(Ctrl));
      return;
    }
    case 4465: SkinChangeCommand(); return;
    case 8561:
      // The skin name was left in FOldURLString by SkinButtonClick. It is remembered even without
      // a play list window, while the control box case below keeps its name only if that window
      // exists.
      FOldPlayListSkin = FOldURLString;
      if (PlayListForm) PlayListForm->LoadSkin(FPublicSkinName, FOldPlayListSkin);
      ReskinWebSearchWindows();
      return;
    case 12657:
      if (ControlBoxForm) {
        FOldControlBoxSkin = FOldURLString;
        ControlBoxForm->LoadSkin(FPublicSkinName, FOldControlBoxSkin);
      }
      return;
    case 4677:
    case 4933: DVDScanStep(id == 4677); return;
    case 4752: PopupUserMenu(Ctrl); return;
    case 12587: SetDXVACodec(); return;
    case 5128: {
      TMenuItem* view = MenuItem(QStringLiteral("Screen3DViewMenu"));
      // Steps through three tags: mode 0 clicks 17, mode 1 clicks 18 and mode 2 goes round to 16.
      PopupMenuFunc(view, 16 + (FStereo3DMode + 1) % 3);
      return;
    }
    case 12359:
      if (FIsFullScreen) RestoreWindow(!isMaximized());
      else if (isMaximized()) RestoreWindow(false);
      return;
    case 12673:
      if (TMenuItem* home = MenuItem(QStringLiteral("mi_mb_homepage"))) home->Click();
      return;
    case 12674: OpenUrlInBrowser(FSession.FHandle, GooglePlayPageUrl); return;
    case 12675: OpenUrlInBrowser(FSession.FHandle, AppStorePageUrl); return;
    case 12676: OpenUrlInBrowser(FSession.FHandle, ZuvuHomeUrl); return;
    case 2361088:
    case 2361344: return;  // no wireless display connects here
    case 2360320: ToggleWebSearchBar(); return;
    case 2360576:
      if (WebSearchForm) WebSearchForm->close();
      return;
    case 2361600:
      if (FWingsInitialize) WingsBtnClick(nullptr);
      return;
    // WingsBtnClick toggles, so this id and the next test the visibility first: one only opens the
    // side panel, the other only closes it, and a repeated command changes nothing.
    case 2361617:
      if (FWingsInitialize && !WingsPanelControl()->Visible()) WingsBtnClick(nullptr);
      return;
    case 2361634:
      if (FWingsInitialize && WingsPanelControl()->Visible()) WingsBtnClick(nullptr);
      return;
    case 2363393: VR360Cycle(); return;
    case 7340033: QuickMenuProc(Ctrl); return;
    case 7340034: URLOpenMenuClick(nullptr); return;
    case 7340035: record(QStringLiteral("menuYoutubeClick")); return;
    default: break;
  }
  if (id >= 401 && id <= 414) {
    using P = TPlayListForm;
    // The order is the id order: 401 is PL_FileAddButton and 414 PL_CloseButton. A button put in
    // or moved must keep its place equal to its id minus 401.
    static TSkinButton* P::* const buttons[] = {
        &P::PL_FileAddButton, &P::PL_FolderAddButton, &P::PL_ItemClearButton, &P::PL_ItemSortButton,
        &P::PL_ItemUpButton,  &P::PL_ItemDownButton,  &P::PL_ItemCheckButton, &P::PL_SaveListButton,
        &P::PL_NewAlbumButton, &P::PL_RenAlbumButton, &P::PL_CopyAlbumButton, &P::PL_DelAlbumButton,
        &P::PL_MenuButton,    &P::PL_CloseButton};
    if (PlayListForm) (PlayListForm->*buttons[id - 401])->Click();
    return;
  }
  if (id == 1172 && PlayListForm) PlayListForm->PL_ItemDelButton->Click();
  if (id == 658 && PlayListForm) PlayListForm->AddURLClick();
  if (id >= 660 && id <= 669) {
    WDMChannelDigit(id - 660);
    return;
  }
  if (id >= 13329 && id <= 13332) {
    TMenuItem* rotate = MenuItem(QStringLiteral("RotateImageMenu"));
    // The offset runs from 1 to 4, so item 0 is passed over: 13330 looks at item 2 and clicks tag
    // 202. If that item is already checked, tag 200 is clicked instead, so the same command
    // pressed twice does not repeat itself.
    const int index = id - 13328;
    if (!rotate || rotate->Count() <= index) return;
    PopupMenuFunc(rotate, rotate->Items(index)->Checked ? 200 : 200 + index);
    return;
  }
  if (id >= 4417 && id <= 4425) {
    // Nine ids form a grid of three by three, the column as alignment and the row as position. For
    // 4424 the offset is 7, which gives alignment 1 and position 2.
    CaptionAlign[0] = (id - 4417) % 3;
    CaptionPos[0] = (id - 4417) / 3;
    return;
  }
  if (id >= 4433 && id <= 4436) {
    CaptionRotate[0] = id - 4433;
    return;
  }
  if (id >= 12414 && id <= 12423) PlayModeCommand(id);
}

// Sets the play-next mode or the completion operation. Both helpers read the value back after
// setting it, so the message names what is in force, and clamp it to 0..5 to stay inside the text
// tables.
void TMainForm::PlayModeCommand(int id) {
  auto playNext = [this](int mode) {
    SetPlayNextMode(mode);
    LocalTextEffect(PlayNextModeMsg[std::size_t(std::clamp(GetPlayNextMode(), 0, 5))], false, false);
  };
  auto completion = [this](int op) {
    SetCompOperation(op);
    LocalTextEffect(CompOperationMsg[std::size_t(std::clamp(GetCompOperation(), 0, 5))], false, false);
  };
  switch (id) {
    case 12414: playNext(0); break;
    case 12415: playNext(1); break;
    // A second press of this command, or of the next one, goes back to mode 0.
    case 12416: playNext(GetPlayNextMode() == 2 ? 0 : 2); break;
    case 12417: playNext(GetPlayNextMode() == 3 ? 0 : 3); break;
    case 12418: completion(GetCompOperation() == 0 ? 2 : 0); break;
    // Each press moves one step: completion 1, then play-next 3 as well, then completion 2 with
    // the earlier play-next mode restored. Starting from completion 2 and mode 2, the first press
    // sets completion 1, the second saves 2 and sets mode 3, and the third restores mode 2 and
    // completion 2.
    case 12419: {
      // Skin mode 3 has a slot of its own, so the two kinds of skin do not overwrite each other's
      // saved mode.
      const int i = FOldSkinMode == 3 ? 1 : 0;
      if (GetPlayNextMode() == 3 && GetCompOperation() == 1) {
        // Nothing is saved when mode 3 was chosen by another command; then it stays at 3.
        if (SavedPlayNextMode[i] >= 0) SetPlayNextMode(SavedPlayNextMode[i]);
        SavedPlayNextMode[i] = -1;
        completion(2);
      } else if (GetCompOperation() == 1) {
        SavedPlayNextMode[i] = GetPlayNextMode();
        playNext(3);
      } else {
        completion(1);
      }
      break;
    }
    case 12420: completion(2); break;
    case 12421: completion(3); break;
    case 12422: completion(4); break;
    case 12423: completion(5); break;
    default: break;
  }
}

// Goes round 0, 1, 2 and back to 0. The step moves on even if the menu item for it is missing.
// Step 0 has no item to click, so it removes both check marks and resets the shader itself.
void TMainForm::VR360Cycle() {
  VR360ViewStep = (VR360ViewStep + 1) % 3;
  TMenuItem* one = MenuItem(QStringLiteral("VR360_ViewMode_01"));
  TMenuItem* two = MenuItem(QStringLiteral("VR360_ViewMode_02"));
  if (VR360ViewStep == 1 && one) one->Click();
  else if (VR360ViewStep == 2 && two) two->Click();
  else if (VR360ViewStep == 0) {
    if (one) one->Checked = false;
    if (two) two->Checked = false;
    ApplyShader(0, QString(), QString());
    LocalTextEffect(QStringLiteral("Original Video"), false, false);
  }
}

// Loads the skin named in FOldURLString into the main window. The finishing step runs whether the
// load succeeds, fails or throws: the other windows are reskinned each time, but alignment and
// resizing follow a successful load only. SkinChanging falls after that step, so the reskinning
// still sees it set.
void TMainForm::SkinChangeCommand() {
  SkinChanging = true;
  bool loaded = false;
  auto finish = [&] {
    if (loaded) {
      EnableSkinAlign();
      MainPanelResize();
    }
    ReskinOtherWindows(false);
  };
  try {
    // No visualisation manager exists, so the window takes the skin's size.
    loaded = LoadStaticSkin(this, true, true, FPublicSkinName, FOldURLString, false);
  } catch (...) {
    finish();
    SkinChanging = false;
    throw;
  }
  finish();
  SkinChanging = false;
}

// Fills the skin's named menu anew at each opening, so the entries copy the present state of the
// main menu items.
void TMainForm::PopupUserMenu(TControl* Ctrl) {
  TPopupMenu* menu = FindUserMenu(FOldURLString);
  if (!menu) return;
  MainMenuPopup(&FMenus->MainMenu);
  menu->Items.Clear();
  for (QString line : menu->UserEntries) {
    // An entry may be "text=name", and only the part after the first "=" is used: "Open=OpenMenu"
    // looks up OpenMenu. This comes before the tests for "-" and "*", which therefore apply to the
    // name part.
    const int eq = line.indexOf(u'=');
    if (eq >= 0) line = line.mid(eq + 1);
    if (line == QStringLiteral("-")) {
      menu->Items.Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("-")));
      continue;
    }
    if (line.isEmpty()) continue;
    if (line.startsWith(u'*')) line = line.mid(1);  // the skin's own windows hold no menu items
    TMenuItem* source = MenuItem(line);
    // Names the tree does not know are left out, as are items that are separators themselves.
    if (!source || source->IsLine()) continue;
    TMenuItem* added = menu->Items.Add(CopyMenuItem(*source));
    CloneMenuItems(*source, *added);
  }
  if (menu->Items.Count() > 0) menu->Popup(PopupPointBelow(Ctrl));
}

// Posts the command instead of running it, so the button's click handler has returned before a
// command can replace the skin and the button with it. The message carries just two numbers; the
// button and its text wait in FOldSkinCtrl and FOldURLString.
void TMainForm::SkinButtonClick(TControl* Sender) {
  std::intptr_t panel = 0;
  int tag = Sender ? Sender->Tag : 0;
  if (auto* button = dynamic_cast<TSkinButton*>(Sender)) {
    // Command 366 takes its address from the hint; the skin and menu commands take a name from
    // FTag2. Other tags leave the earlier text as it was.
    if (tag == 366) FOldURLString = button->Hint;
    if (tag == 4465 || tag == 4752 || tag == 8561 || tag == 12657) FOldURLString = button->FTag2;
    FOldSkinCtrl = button;
    panel = panelParam(FSkinPanelList, FSkinGeneration, button->FPanel);
  }
  PostMessage(FSession.FHandle, MsgSkinCommand, WPARAM(tag), LPARAM(panel));
}

// ToggleMode 0 means a panel that is only ever shown; otherwise 1 is hidden and 2 shown, and each
// command swaps them. In both cases the other panels of the same group are hidden, even when the
// panel itself is being hidden.
void TMainForm::ControlBox_PanelChangeCmd(TSkinPanel* panel) {
  if (!panel) return;
  auto hideGroup = [&](bool sync) {
    // A group number of 0 or less means no group; without this test, ungrouped panels would hide
    // each other.
    if (panel->GroupID <= 0) return;
    for (TSkinPanel* other : FSkinPanelList) {
      if (other == panel || other->GroupID != panel->GroupID) continue;
      other->SetVisible(false);
      if (sync) SyncPanelSplitter(other);
    }
  };
  if (panel->ToggleMode == 0) {
    panel->SetVisible(true);
    hideGroup(false);
    return;
  }
  // Alignment is off while several panels change, so they are laid out together at the end. The
  // exception is logged and not passed on, so that EnableSkinAlign is reached.
  DisableSkinAlign();
  try {
    panel->ToggleMode = panel->ToggleMode == 1 ? 2 : 1;
    panel->SetVisible(panel->ToggleMode == 2);
    SyncPanelSplitter(panel);
    hideGroup(true);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  EnableSkinAlign();
  if (MainPanel) MainPanel->update();
  OrderLockedPanels(0);
}

void TMainForm::TopMenuProcess(int index) {
  switch (index) {
    case 1: FMenus->SystemMenu.Popup(QCursor::pos()); break;
    // Minimising here and closing below are posted, since ProcessSkinButtionMsg still works on the
    // window after this returns.
    case 2: PostMessage(FSession.FHandle, WmSysCommand, ScMinimize, 0); break;
    case 3:
      if (FIsFullScreen) RestoreWindow(false);
      else MaxWindow(true);
      break;
    case 4: PostMessage(FSession.FHandle, MsgCloseOrShutDown, 0, 0); break;
    default: break;
  }
}

void TMainForm::QuickMenuProc(TControl* Ctrl) { FMenus->QuickMenu.Popup(PopupPointBelow(Ctrl)); }

TPopupMenu* TMainForm::FindUserMenu(const QString& name) const {
  // The first menu whose name matches wins, upper and lower case being equal; null if none does.
  for (const auto& menu : FUserMenus)
    if (menu->Name.compare(name, Qt::CaseInsensitive) == 0) return menu.get();
  return nullptr;
}
