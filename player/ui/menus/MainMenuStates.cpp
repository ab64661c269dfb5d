// The check marks, captions and enabled and shown states of the static menu items, from the
// options in memory and in the option area, the main window's fields and the other windows.
#include <QFileInfo>
#include "foundation/general/TextHelpers.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "options/ConfigForm.h"
#include "player/MainForm.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "subtitles/windows/DirectSubtitle.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/ControlBoxForm.h"
#include "audio/transform/AudioTransform.h"
#include "player/ui/playback/WindowMessages.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/win32/LocalFiles.h"

namespace {

// Marks the child at a position among a menu's items and unmarks its other radio items.
void MarkChild(TMenuItem* menu, int position) {
  // The callers pass the result of a name lookup straight in, so a null menu has to be accepted
  // here.
  if (!menu) return;
  for (int i = 0; i < menu->Count(); ++i)
    if (menu->Items(i)->RadioItem) menu->Items(i)->Checked = false;
  // A position outside the children marks nothing, so an out-of-range option leaves the radio
  // items all unmarked. Children that are not radio items are not cleared by the loop, which lets
  // plain toggles share the menu with a radio group.
  if (position >= 0 && position < menu->Count()) menu->Items(position)->Checked = true;
}

}  // namespace

// With full false, the colour theme, playback, screen and subtitle parts run, from fields and
// options in memory. A full call adds the visibility of the top level in front, and the window,
// filter and option-area marks behind. The order matters: ApplyDeviceMenuStates sets the Enabled
// flags that the playback part reads afterwards.
void TMainForm::ApplyMenuStates(bool full) {
  auto item = [this](const char* name) { return MenuItem(QString::fromLatin1(name)); };
  // A name that gives no item is skipped silently; show and enable behave the same way, so a
  // misspelt name in the calls below has no visible effect.
  auto mark = [&](const char* name, bool value) {
    if (TMenuItem* i = item(name)) i->Checked = value;
  };
  auto show = [&](const char* name, bool value) {
    if (TMenuItem* i = item(name)) i->Visible = value;
  };
  auto enable = [&](const char* name, bool value) {
    if (TMenuItem* i = item(name)) i->Enabled = value;
  };
  const bool graph = FSession.FMediaGraphBuilder || FSession.FIdleGraphBuilder;
  MarkColorThemeMenu();

  if (full) {
    // The top level: simple mode hides the device, tool and list menus.
    TMenuItem& top = FMenus->MainMenu.Items;
    // The flag is set before the test and cleared after it, so the run from WDMCtlMenu to
    // FilterSetMenu includes both ends. The run depends on the order of the items in the menu;
    // moving one of them across these two changes whether simple mode hides it.
    bool inRange = false;
    for (int i = 0; i < top.Count(); ++i) {
      TMenuItem* t = top.Items(i);
      if (t->Name == QStringLiteral("WDMCtlMenu")) inRange = true;
      if (inRange || t->Name == QStringLiteral("AlbumOpenMenu") || t->Name == QStringLiteral("DirectGoMenu"))
        t->Visible = FAdvancedMenu;
      if (t->Name == QStringLiteral("FilterSetMenu")) inRange = false;
    }
    // This has to follow the loop above, because it overrides what simple mode hid.
    // VisualizationMenu and the window-size run get their final Visible value further down.
    for (const char* always : {"ScreenControlMenu", "PanScanMenu", "PlayControlMenu", "CaptionControlMenu", "N528",
                               "Caption3DMenu", "VisualizationMenu", "N17", "BookmarkMenu"})
      show(always, true);
    // For WDMCtlMenu and DVDCtlMenu the open devices have the last word on Visible, since this
    // call runs after the advanced-mode loop.
    ApplyDeviceMenuStates();
    // Replaces the value from the loop: here an existing media or idle graph decides, not
    // FAdvancedMenu.
    show("FilterSetMenu", graph);
    enable("N267", !FSession.FCurrentMediaFile.isEmpty());
    enable("N313", FileFacts(FSession.FCurrentMediaFile).IsFile);
    enable("N425", ControlBoxForm != nullptr);
    // The window-size items stand in for the sub-menus in simple mode.
    bool sizes = false;
    // Works like the device run above but with the opposite sign: items from N17 or
    // ScreenMinSizeMenu through N359, both ends included, are visible when FAdvancedMenu is off.
    for (int i = 0; i < top.Count(); ++i) {
      TMenuItem* t = top.Items(i);
      if (t->Name == QStringLiteral("N17") || t->Name == QStringLiteral("ScreenMinSizeMenu")) sizes = true;
      if (sizes) t->Visible = !FAdvancedMenu;
      if (t->Name == QStringLiteral("N359")) sizes = false;
    }
    show("WinampCtrlMenu", FSession.CurrentWinampSource != nullptr);
    // A sub-menu without children stays hidden even in advanced mode.
    if (TMenuItem* w = item("WinampWindowMenu")) w->Visible = FAdvancedMenu && w->Count() > 0;
    if (TMenuItem* vis = item("VisualizationMenu")) {
      // Any one of the three video objects counts as a picture, but only together with a media
      // graph. With just the idle graph, videoShown is false and the menu can appear.
      const bool videoShown = FSession.FMediaGraphBuilder && (FSession.FMediaVideoTrans || FSession.FMediaAllocator || FSession.FMediaVideoWindow);
      vis->Visible = FAdvancedMenu && !videoShown && graph;
      vis->Enabled = vis->Visible;
      // The menu is rebuilt on each full pass, also when it has just been hidden.
      BuildVisualisationMenu(vis);
    }
  }

  // Playback.
  const bool devicesOn = (item("DVDCtlMenu") && item("DVDCtlMenu")->Enabled) || (item("WDMCtlMenu") && item("WDMCtlMenu")->Enabled);
  // The two step items disappear while either device menu is enabled. A call with full false does
  // not refresh the device states itself, so it works from the Enabled flags that were set
  // earlier.
  for (const char* step : {"N39", "N40"}) {
    show(step, !devicesOn);
    enable(step, !devicesOn);
  }
  mark("N2833", AudioUseDSPTempo);
  mark("N311", FAudioUsePitch);
  mark("N295", FSaveFilePosition);
  mark("AVI2", UseAVIKeyFrame);
  mark("AVI3", UseDirKeyFrame);
  mark("SystemShutdownMenu", UseOffTimer);
  if (TMenuItem* off = item("SystemShutdownMenu")) {
    const int t = ShutdownTimerVal;
    // Splits a number of seconds into hours, minutes and seconds: 5025 gives 5025 / 3600 = 1, 83 %
    // 60 = 23 and 5025 % 60 = 45.
    off->Caption = FormatMessageText(ShutdownTimerStr, t / 3600, t / 60 % 60, t % 60);
  }
  // The mode counts from 0 within the run, so 0 to 2 mark one of the first three children and any
  // other value unmarks all three.
  MarkInRun(item("OpenSameFileMenu"), 0, 3, OpenWithFileMode);
  mark("N506", FindPrevNextFile);
  // N105 and N232 show two values of one option, so at most one is marked; any other value clears
  // both.
  mark("N105", SkipStarModet == 1);
  mark("N232", SkipStarModet == 2);
  mark("N168", UseSkipEnd);
  // Each length serves a pair of items, one per direction; forward only selects which PlaySeekMsg
  // text follows the time.
  const struct {
    const char* name;
    int seconds;
    bool forward;
  } steps[] = {{"N510", Play1stSec, false}, {"N511", Play1stSec, true}, {"N42", Play2ndSec, false},
               {"N43", Play2ndSec, true},   {"N44", Play3rdSec, false},  {"N45", Play3rdSec, true},
               {"N1010", Play4thSec, false}, {"N1011", Play4thSec, true}};
  for (const auto& s : steps)
    if (TMenuItem* i = item(s.name)) i->Caption = SecondsToMinSecText(s.seconds, false) + PlaySeekMsg[s.forward ? 1 : 0];
  // Two independent choices share this menu: the next-file modes start at position 1 and the
  // completion actions at position 9. All children are cleared first, then one is marked for each
  // choice. With a next mode of 2 and a completion action of 1, positions 3 and 10 end up marked.
  if (TMenuItem* modes = item("PlayModeMenu")) {
    for (int i = 0; i < modes->Count(); ++i) modes->Items(i)->Checked = false;
    const int next = GetPlayNextMode() + 1, completion = GetCompOperation() + 9;
    if (next < modes->Count()) modes->Items(next)->Checked = true;
    if (completion < modes->Count()) modes->Items(completion)->Checked = true;
  }
  // N292 and N293 repeat single values of those two choices, so they must be updated along with
  // PlayModeMenu.
  mark("N292", GetCompOperation() == 1);
  mark("N293", GetPlayNextMode() == 2);
  if (TMenuItem* quick = item("N1014")) quick->Caption = FormatMessageText(FastRepeatStr, FastRepeatTime);
  mark("N223", FSession.FUseRepeat);
  mark("N378", AutoRepeatStart);

  // Screen.
  MarkInRun(item("ScreenControlMenu"), 6, 8, FPersistScreen);
  mark("N324", FAutoCalPersist);
  mark("N361", FUseFrameForPersist);
  mark("N430", FLargeScreenRatio);
  MarkChild(item("MonDeskARDiffMenu"), FMonDeskARDiff);
  // In skin mode 3 the audio window's own setting is shown instead of the general one. Values 0 to
  // 2 fall on positions 1 to 3; position 0 is left alone.
  MarkInRun(item("ScreenEtcMenu"), 1, 3, FOldSkinMode == 3 ? FTopMostAudio : FTopMost);
  mark("N69", FPreventScrSave);
  mark("N70", FHideMouse);
  MarkInRun(item("ScreenSizeMenu"), 0, 11, FPlayScreenSize);
  mark("N411", FStartDesktopMode);
  // The shift by one gives -1 the first child: -1 marks position 0, and 0 marks position 1.
  MarkChild(item("VideoFrameSizeMenu"), FVideoFrameSize + 1);
  MarkChild(item("Caption3DMenu"), Caption3DMode);
  // Two groups live in one menu: the view mode on positions 0 to 4 and the filter type on 8 to 20.
  // MarkInRun touches only its own run, so the marks of 5 to 7 survive; MarkChild would clear
  // radio items across both groups.
  if (TMenuItem* stereo = item("Screen3DViewMenu")) {
    MarkInRun(stereo, 0, 5, FSession.Stereo3DViewMode);
    MarkInRun(stereo, 8, 13, S3DFilterType);
  }
  mark("N546", S3DFilterSwap);
  mark("WidiClone", WidiScreenType == 1);
  mark("WidiExtended", WidiScreenType == 2);

  // Subtitles.
  mark("N79", CaptionVisible);
  mark("N22", CaptionExplorerForm != nullptr);
  mark("N465", DirectSubtitleForm != nullptr);
  mark("N210", CaptionDrawMode == 0);
  mark("N211", CaptionDrawMode == 1);
  mark("VMR1", CaptionDrawMode == 2);
  // The caption options are arrays; the menu reflects entry 0 alone.
  mark("N93", CaptionBold[0]);
  mark("N94", CaptionItalian[0]);
  mark("N96", CaptionTrans);
  mark("Fade1", CaptionFade);
  mark("N416", CaptionBkgnd[0]);
  mark("N97", CaptionShadow[0]);
  mark("N98", CaptionOutline[0]);
  mark("N99", CaptionVert[0]);
  mark("N95", CaptionUnderline[0]);
  mark("N91", CaptionBlur);
  mark("N216", CaptionHTML[0]);
  // Three groups of three sit at positions 1 to 3, 5 to 7 and 9 to 11, and the children between
  // them are not touched. A CaptionPos[0] of 2 marks position 5 + 2 = 7.
  if (TMenuItem* align = item("CaptionAlignMenu")) {
    MarkInRun(align, 1, 3, CaptionAlign[0]);
    MarkInRun(align, 5, 3, CaptionPos[0]);
    MarkInRun(align, 9, 3, CaptionScreenPos[0]);
  }
  mark("N397", CaptionParaAlign[0]);
  mark("IdxSub1", CaptionIdxSubPos[0]);
  MarkChild(item("CaptionRotateMenu"), CaptionRotate[0]);

  // The shorter refresh ends here, before anything reads the option area.
  if (!full) return;
  // Opening, windows and the values of the option area, read in one pass.
  mark("ConfigMenu", ConfigFormInstance && ConfigFormInstance->isVisible());
  mark("PlayInfoMenu", FPlayInfoOn);
  mark("AdvancedMenu", FAdvancedMenu);
  mark("MsgShowMenu", VisibleMessage);
  mark("PlayListMenu", PlayListForm && PlayListForm->isVisible());
  mark("ControlBoxMenu", ControlBoxForm && ControlBoxForm->isVisible());
  mark("ShowMainWindowMenu", !isMinimized());
  mark("Caption2TTSMenu", TTSUsingSubtitle);
  mark("Message2TTSMenu", TTSUsingMessage);
  mark("Title2TTSMenu", TTSUsingTitle);
  // 64 is the neutral value, at which neither item is marked.
  mark("N121", BrightnessAmp < 64);
  mark("N120", BrightnessAmp > 64);
  const std::pair<const char*, bool> filters[] = {
      {"N193", MotionBlur},        {"N107", LowPassFilter},     {"N117", SharpenFilter},     {"N195", MedianBlockFilter},
      {"N196", MedianCrossFilter}, {"N197", MeanFilterY},       {"N198", MeanFilterUV},      {"N119", GrayScaleFilter},
      {"N128", AutoLevelFilter},   {"N114", ChangeLRFilter},    {"N113", ChangeTBFilter},    {"N118", ScreenReverse},
      {"N116", IgnoreVideoFilter}, {"N12", UseVideoPlugIn},     {"N108", HighPassFilter},    {"N109", LaplaceFilter},
      {"N110", EdgeFindFilter},    {"N111", EdgeEnhanceFilter}, {"N112", ColorEmbossFilter}, {"N194", InverseFilter},
      {"N203", HistogramFilter},   {"N76", FastestMode},        {"N500", AutoPanAndScanUse}};
  for (const auto& [name, on] : filters) mark(name, on);
  MarkChild(item("RotateImageMenu"), RotateImage);
  // Compared by Tag rather than by position, so the children can be reordered freely as long as
  // they keep their tags.
  if (TMenuItem* r = item("VMR9ResizerMenu"))
    for (int i = 0; i < r->Count(); ++i) r->Items(i)->Checked = r->Items(i)->Tag == VMR9ResizerMode;
  // If the area does not open, the items below keep the marks they had instead of falling back to
  // defaults.
  if (!FMenuSettings.AreaOpens()) return;
  // These reads go through the cache and can return remembered values; how current they are
  // depends on the last TMenuSettingsCache::Refresh.
  TMenuSettingsCache& key = FMenuSettings;
  mark("N351", key.Bool(QStringLiteral("KeepLastFile"), false));
  mark("N459", key.Bool(QStringLiteral("KeepLastCaption"), false));
  if (TMenuItem* margins = item("BottomSpaceMenu")) {
    // The tags carry the margin shifted by 200: a BottomSpace of 0 matches Tag 200, and -50
    // matches 150. The loop starts at 1, so the first child is never marked here.
    const int bottom = key.Integer(QStringLiteral("BottomSpace"), 0) + 200;
    for (int i = 1; i < margins->Count(); ++i) margins->Items(i)->Checked = margins->Items(i)->Tag == bottom;
  }
  // Unlike the other switches read here, this one counts as on when the value is absent.
  mark("N306", key.Bool(QStringLiteral("NoMarginCaption"), true));
  MarkChild(item("VideoReSizeMenu"), key.Integer(QStringLiteral("DoubleSampling"), 0));
  // These three settings hold numbers, and any value other than 0 shows as a plain check mark.
  mark("N180", key.Integer(QStringLiteral("DeInterlace"), 0) != 0);
  mark("N170", key.Integer(QStringLiteral("PostProcessMode"), 0) != 0);
  mark("N205", key.Integer(QStringLiteral("SharpenMode"), 0) != 0);
  for (const auto& [name, setting] : {std::pair{"Warsharpen1", "UseWarSharpen"}, std::pair{"N204", "Soften"},
                                      std::pair{"N163", "Denoise"}, std::pair{"N3D4", "Denoise3DUse"},
                                      std::pair{"N207", "LevelControl"}, std::pair{"DScaler1", "UseDScalerFilter"},
                                      std::pair{"N357", "ImageOffset"}, std::pair{"AddNoise1", "AddNoise"}})
    mark(name, key.Bool(QString::fromLatin1(setting), false));
  mark("N421", key.Integer(QStringLiteral("VideoTransType"), 0) == 2);
  if (TMenuItem* skins = item("SkinSelectMenu")) {
    // The first four children show the control menu type; the skin entries are recognised by their
    // name prefix, wherever they stand.
    MarkInRun(skins, 0, 4, ControlMenuType);
    const QString folder = key.String(QStringLiteral("SkinFolder"), QString());
    bool any = false;
    for (int i = 0; i < skins->Count(); ++i) {
      TMenuItem* s = skins->Items(i);
      if (!s->Name.startsWith(QStringLiteral("_SkinListMenu"))) continue;
      // The entry's Hint holds its folder and must equal the stored text exactly, including case.
      s->Checked = s->Hint == folder;
      any = any || s->Checked;
    }
    // When no entry matches the stored folder, the first skin entry in menu order is marked, so
    // the list does not appear without a choice.
    if (!any)
      for (int i = 0; i < skins->Count(); ++i)
        if (skins->Items(i)->Name.startsWith(QStringLiteral("_SkinListMenu"))) {
          skins->Items(i)->Checked = true;
          break;
        }
  }
}

// The capture, TV and DVD items follow the devices that are open.
void TMainForm::ApplyDeviceMenuStates() {
  auto item = [this](const char* name) { return MenuItem(QString::fromLatin1(name)); };
  // Any one of the three objects is enough to show the capture menu.
  const bool capture = FSession.FTuner || FSession.FCrossbar || FSession.FDBVTuner;
  if (TMenuItem* wdm = item("WDMCtlMenu")) {
    wdm->Visible = wdm->Enabled = capture;
    // The first thirteen children need FTuner itself. With only a crossbar or an FDBVTuner the
    // menu is shown, but these stay disabled.
    for (int i = 0; i <= 12 && i < wdm->Count(); ++i) wdm->Items(i)->Enabled = FSession.FTuner != nullptr;
  }
  if (TMenuItem* dvd = item("DVDCtlMenu")) dvd->Visible = dvd->Enabled = FSession.FOpenDVDDevice;
  // Cable is the preset, so without an FTVTuner the cable item carries the mark, although both
  // input items are then disabled.
  TunerInputType input = TunerInputCable;
  if (FSession.FTVTuner) FSession.FTVTuner->get_InputType(0, &input);
  for (const char* name : {"N30", "WDMAntenaMenu", "WDMCableMenu"})
    if (TMenuItem* i = item(name)) i->Enabled = FSession.FTVTuner != nullptr;
  if (TMenuItem* i = item("WDMAntenaMenu")) i->Checked = input != TunerInputCable;
  if (TMenuItem* i = item("WDMCableMenu")) i->Checked = input == TunerInputCable;
  // The graph is tested first, so the filter search is not run on a null graph.
  if (TMenuItem* pps = item("PPS1"))
    pps->Visible = pps->Enabled = FSession.FMediaGraphBuilder && FindFilterByCLSID(FSession.FMediaGraphBuilder.Get(), CLSID_TPWriteFilter);
  for (const char* cc : {"WDMClosedCaptionMenu", "CC1"})
    if (TMenuItem* i = item(cc)) i->Visible = i->Enabled = FSession.CurrentLine21Decoder != nullptr;
  // These menus are shown only when they have children, so they must be filled before this runs.
  for (const char* list : {"TVFormatMenu", "RegChannelMenu", "DVD1", "N262", "N263"})
    if (TMenuItem* i = item(list)) i->Visible = i->Count() > 0;
}
