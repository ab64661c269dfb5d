// The menu tree's handlers by name, the on-screen menu actions and the skin control states.
#include <QHash>
#include "controls/SkinButton.h"
#include "controls/SkinPanel.h"
#include "controls/SkinSlider.h"
#include "controls/SkinStatic.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "playlist/AlbumStore.h"
#include "playlist/PlayListForm.h"
#include <QPointer>
#include "video/presenters/Allocator9.h"
#include "video/tools/ShaderCombineForm.h"
#include "video/tools/ShaderEditorForm.h"
#include "foundation/utils/CaughtErrors.h"

// Routes a handler name from the menu tree to a method, passing the clicked item along. Names are
// tried in the table first, then in the comparisons below it, and whatever is left is recorded.
// The dirty mark is set before any handler runs, so it also holds for names that nothing here
// knows.
void TMainForm::OnMenuCommand(const QString& handler, TMenuItem* item) {
  MenuStateDirty = true;
  using THandler = void (TMainForm::*)(TMenuItem*);
  // Built once, on the first call. The key is the name used by the menu tree and may differ from
  // the method's: "ShaderSelectClick" runs PixelShaderItemClick. Several names can share a method,
  // as with WindowMenuClick and RoleSwitchClick, which then have just the item to tell them apart.
  // A new handler needs the THandler signature and a row here, or its name falls through to the
  // record at the end.
  static const QHash<QString, THandler> handlers = {
      {QStringLiteral("PlayMenuClick"), &TMainForm::PlayMenuClick},
      {QStringLiteral("CaptureProcessClick"), &TMainForm::CaptureProcessClick},
      {QStringLiteral("PlayInfoMenuClick"), &TMainForm::PlayInfoMenuClick},
      {QStringLiteral("VMR92D3DOnly1Click"), &TMainForm::VMR92D3DOnly1Click},
      {QStringLiteral("N15Click"), &TMainForm::N15Click},
      {QStringLiteral("N215Click"), &TMainForm::N215Click},
      {QStringLiteral("OnPlaylistSort"), &TMainForm::OnPlaylistSort},
      {QStringLiteral("N399Click"), &TMainForm::N399Click},
      {QStringLiteral("N554Click"), &TMainForm::N554Click},
      {QStringLiteral("ExternalAudioMenuClick"), &TMainForm::ExternalAudioMenuClick},
      {QStringLiteral("WinampMenuClick"), &TMainForm::WinampMenuClick},
      {QStringLiteral("SimplePlayInfoMenuClick"), &TMainForm::SimplePlayInfoMenuClick},
      {QStringLiteral("SimplePlayInfoTTSMenuClick"), &TMainForm::SimplePlayInfoTTSMenuClick},
      {QStringLiteral("N555Click"), &TMainForm::N555Click},
      {QStringLiteral("PS20BicubicA1001Click"), &TMainForm::PS20BicubicA1001Click},
      {QStringLiteral("ShaderSelectClick"), &TMainForm::PixelShaderItemClick},
      {QStringLiteral("Screen3DViewMenuClick"), &TMainForm::Screen3DViewMenuClick},
      {QStringLiteral("SkinSelectMenuClick"), &TMainForm::SkinSelectMenuClick},
      {QStringLiteral("AlblumSelectClick"), &TMainForm::AlblumSelectClick},
      {QStringLiteral("ScreenMenuClick"), &TMainForm::ScreenMenuClick},
      {QStringLiteral("N2X1Click"), &TMainForm::N2X1Click},
      {QStringLiteral("PanScanMenuClick"), &TMainForm::PanScanMenuClick},
      {QStringLiteral("VideoExtendClick"), &TMainForm::VideoExtendClick},
      {QStringLiteral("VideoControlClick"), &TMainForm::VideoControlClick},
      {QStringLiteral("AudioControlClick"), &TMainForm::AudioControlClick},
      {QStringLiteral("AdvVideoClick"), &TMainForm::AdvVideoClick},
      {QStringLiteral("CaptionMenuClick"), &TMainForm::CaptionMenuClick},
      {QStringLiteral("KeySetSelectClick"), &TMainForm::KeySetSelectClick},
      {QStringLiteral("LanguageSelectClick"), &TMainForm::LanguageMenuClick},
      {QStringLiteral("ColorThemeMenuClick"), &TMainForm::ColorThemeMenuClick},
      {QStringLiteral("YUV1Click"), &TMainForm::YUV1Click},
      {QStringLiteral("AdvPlayInfoMenuClick"), &TMainForm::AdvPlayInfoMenuClick},
      {QStringLiteral("N321Click"), &TMainForm::N321Click},
      {QStringLiteral("N432Click"), &TMainForm::N432Click},
      {QStringLiteral("AdvVideoOffsetMenuClick"), &TMainForm::AdvVideoOffsetMenuClick},
      {QStringLiteral("TVOutOpenMenuClick"), &TMainForm::TVOutOpenMenuClick},
      {QStringLiteral("UserBkgndLogoMenuClick"), &TMainForm::UserBkgndLogoMenuClick},
      {QStringLiteral("mi_hdr2sdrClick"), &TMainForm::mi_hdr2sdrClick},
      {QStringLiteral("HardwareColorControl"), &TMainForm::HardwareColorControl},
      {QStringLiteral("SoftwareColorControl"), &TMainForm::SoftwareColorControl},
      {QStringLiteral("HistroyOpenMenuClick"), &TMainForm::HistroyOpenMenuClick},
      {QStringLiteral("HistoryCaptionMenuClick"), &TMainForm::HistoryCaptionMenuClick},
      {QStringLiteral("LastCaptionMenuClick"), &TMainForm::LastCaptionMenuClick},
      {QStringLiteral("MouseSimulProcess"), &TMainForm::MouseSimulProcess},
      {QStringLiteral("RemonKeyPress"), &TMainForm::RemonKeyPress},
      {QStringLiteral("DVDMenuClick"), &TMainForm::DVDMenuClick},
      {QStringLiteral("WDMClosedCaptionMenuClick"), &TMainForm::WDMClosedCaptionMenuClick},
      {QStringLiteral("OnAlphaSelect"), &TMainForm::OnAlphaSelect},
      {QStringLiteral("MenuItem1Click"), &TMainForm::WindowMenuClick},
      {QStringLiteral("MenuItem2Click"), &TMainForm::WindowMenuClick},
      {QStringLiteral("MenuItem3Click"), &TMainForm::WindowMenuClick},
      {QStringLiteral("MenuItem4Click"), &TMainForm::WindowMenuClick},
      {QStringLiteral("N8Click"), &TMainForm::WindowMenuClick},
      {QStringLiteral("N10Click"), &TMainForm::WindowMenuClick},
      {QStringLiteral("MsgShowMenuClick"), &TMainForm::MsgShowMenuClick},
      {QStringLiteral("WebSearchMenuClick"), &TMainForm::WebSearchMenuClick},
      {QStringLiteral("N31Click"), &TMainForm::N31Click},
      {QStringLiteral("ESSFileMagMenuClick"), &TMainForm::ESSFileMagMenuClick},
      {QStringLiteral("PPS1Click"), &TMainForm::PPS1Click},
      {QStringLiteral("ConfigMenuClick"), &TMainForm::ConfigMenuClick},
      {QStringLiteral("FileInfoMenuClick"), &TMainForm::FileInfoMenuClick},
      {QStringLiteral("AdvancedMenuClick"), &TMainForm::RoleSwitchClick},
      {QStringLiteral("ShowMainWindowMenuClick"), &TMainForm::RoleSwitchClick},
      {QStringLiteral("Caption2TTSMenuClick"), &TMainForm::RoleSwitchClick},
      {QStringLiteral("Message2TTSMenuClick"), &TMainForm::RoleSwitchClick},
      {QStringLiteral("Title2TTSMenuClick"), &TMainForm::RoleSwitchClick},
      {QStringLiteral("WidiMenuClick"), &TMainForm::WidiMenuClick},
      {QStringLiteral("RelayPlayClick"), &TMainForm::RelayPlayClick},
      {QStringLiteral("FolderOpenMenuClick"), &TMainForm::FolderOpenMenuClick},
      {QStringLiteral("VCDOpenMenuClick"), &TMainForm::VCDOpenMenuClick},
      {QStringLiteral("DVDDeviceMenuClick"), &TMainForm::DVDDeviceMenuClick},
      {QStringLiteral("DVDFileMenuClick"), &TMainForm::DVDFileMenuClick},
      {QStringLiteral("DirectGoMenuClick"), &TMainForm::DirectGoMenuClick},
      {QStringLiteral("DirectGoFolderMenuClick"), &TMainForm::DirectGoFolderMenuClick},
      {QStringLiteral("DirectGoFolderOpenClick"), &TMainForm::DirectGoFolderOpenClick},
      {QStringLiteral("PlayListMenuProc"), &TMainForm::PlayListMenuProc},
      {QStringLiteral("PlayListMenuClick"), &TMainForm::PlayListMenuClick},
      {QStringLiteral("ControlBoxMenuClick"), &TMainForm::ControlBoxMenuClick},
      {QStringLiteral("ReOpenMenuClick"), &TMainForm::ReOpenMenuClick},
      {QStringLiteral("HelpMenuClick"), &TMainForm::HelpMenuClick},
      {QStringLiteral("AboutMenuClick"), &TMainForm::AboutMenuClick},
      {QStringLiteral("VisualizationMenuClick"), &TMainForm::VisualizationMenuClick},
      {QStringLiteral("VisualPluginSelectClick"), &TMainForm::VisualPluginSelectClick},
      {QStringLiteral("AutoVisSelectClick"), &TMainForm::AutoVisSelectClick},
      {QStringLiteral("VisualTextToggleClick"), &TMainForm::VisualTextToggleClick},
      {QStringLiteral("DVDSubPictureMenuClick"), &TMainForm::DVDSubPictureMenuClick},
      {QStringLiteral("WDMChannelClick"), &TMainForm::WDMChannelClick},
      {QStringLiteral("WDMChannelDirectMenuClick"), &TMainForm::WDMChannelDirectMenuClick},
      {QStringLiteral("WDMInfoClick"), &TMainForm::WDMInfoClick},
      {QStringLiteral("WDMOpenMenuClick"), &TMainForm::WDMOpenMenuClick},
      {QStringLiteral("FileOpenMenuClick"), &TMainForm::FileOpenMenuClick},
      {QStringLiteral("AudioStreamListItemClick"), &TMainForm::AudioStreamListItemClick},
      {QStringLiteral("AudioStreamSelectItemClick"), &TMainForm::AudioStreamSelectItemClick},
      {QStringLiteral("FilterStreamSelectClick"), &TMainForm::FilterStreamItemClick},
      {QStringLiteral("FilterInfoClick"), &TMainForm::FilterInfoClick},
      {QStringLiteral("AudioRendererItemClick"), &TMainForm::AudioRendererItemClick},
      {QStringLiteral("SubtitleStreamSelectClick"), &TMainForm::AudioStreamSelectItemClick},
      {QStringLiteral("AlbumItemClick"), &TMainForm::AlbumItemClick},
      {QStringLiteral("URLOpenMenuClick"), &TMainForm::URLOpenMenuClick},
      {QStringLiteral("FTPOpenMenuClick"), &TMainForm::FTPOpenMenuClick},
      {QStringLiteral("IEOpenMenuClick"), &TMainForm::IEOpenMenuClick},
      {QStringLiteral("OnAddBookmark"), &TMainForm::OnAddBookmark},
      {QStringLiteral("BookmarkItemClick"), &TMainForm::BookmarkItemClick},
      {QStringLiteral("ChapterItemClick"), &TMainForm::ChapterItemClick},
      {QStringLiteral("DeleteFileBookmarksClick"), &TMainForm::DeleteFileBookmarksClick},
      {QStringLiteral("BookmarkToolsClick"), &TMainForm::BookmarkToolsClick},
      {QStringLiteral("BookmarkEditMenuClick"), &TMainForm::BookmarkEditMenuClick},
      {QStringLiteral("N154Click"), &TMainForm::N154Click},
      {QStringLiteral("CaptionSFTClick"), &TMainForm::CaptionSFTClick},
      {QStringLiteral("StepBookmarkClick"), &TMainForm::StepBookmarkClick},
      {QStringLiteral("CommandItemClick"), &TMainForm::CommandItemClick},
      {QStringLiteral("OptionSetSelectClick"), &TMainForm::OptionSetItemClick},
      {QStringLiteral("EqualizerPresetClick"), &TMainForm::EqualizerPresetClick},
      {QStringLiteral("SkinFolderItemClick"), &TMainForm::SkinFolderItemClick},
      {QStringLiteral("SubtitleFileSelectClick"), &TMainForm::SubtitleFileItemClick},
      {QStringLiteral("SubtitleClassMenuClick"), &TMainForm::CaptionLanguageItemClick},
      {QStringLiteral("CrossbarRouteClick"), &TMainForm::CrossbarRouteClick},
      {QStringLiteral("TunerModeClick"), &TMainForm::TunerModeClick},
      {QStringLiteral("TVInputClick"), &TMainForm::TVInputClick},
      {QStringLiteral("TVFormatClick"), &TMainForm::TVFormatClick},
      {QStringLiteral("RegChannelClick"), &TMainForm::RegChannelClick},
      {QStringLiteral("DVDSubPictureSelectClick"), &TMainForm::DVDSubPictureSelectClick},
      {QStringLiteral("DVDAudioSelectClick"), &TMainForm::DVDAudioSelectClick},
      {QStringLiteral("DVDAngleSelectClick"), &TMainForm::DVDAngleSelectClick},
      {QStringLiteral("DVDChapterSelectClick"), &TMainForm::DVDChapterSelectClick},
      {QStringLiteral("OpenCDDriveClick"), &TMainForm::OpenCDDriveClick},
      {QStringLiteral("PanScanPresetClick"), &TMainForm::PanScanPresetClick},
      {QStringLiteral("N467Click"), &TMainForm::N467Click},
      {QStringLiteral("CaptionSubLangSelect"), &TMainForm::CaptionSubLangSelect},
      {QStringLiteral("PlayListAlphaSelect"), &TMainForm::PlayListAlphaSelect},
      {QStringLiteral("ControlBoxAlphaSelect"), &TMainForm::ControlBoxAlphaSelect},
      {QStringLiteral("CaptionFilterSelectClick"), &TMainForm::CaptionFilterSelectClick},
  };
  // A hit ends the routing, so a name added to the table hides a comparison for the same name
  // below. The item is passed on even if null, and each handler has to deal with that itself.
  if (auto it = handlers.find(handler); it != handlers.end()) {
    (this->*it.value())(item);
    return;
  }
  // These methods take no item, so they do not fit the table's member type and are called by name.
  if (handler == QStringLiteral("CloseMenuClick")) return CloseMenuClick();
  if (handler == QStringLiteral("N330Click")) return N330Click();
  if (handler == QStringLiteral("N331Click")) return N331Click();
  if (handler == QStringLiteral("N23Click")) return N23Click();
  if (handler == QStringLiteral("RestoreMenuClick")) {
    RestoreWindow(false);
    return;
  }
  // The item carries the file in its Hint. Without an item the name falls through to the record
  // below.
  if (handler == QStringLiteral("SkinListClick") && item) {
    LoadMenuBitmapList(item->Hint);
    MenuClickLog(item->Name);
    return;
  }
  // The list holds just this one file, and the same name is passed again as the second argument.
  if (handler == QStringLiteral("RecentFileClick") && item) {
    TMyWideStrings list;
    list.Add(item->Hint);
    PlayFileList(list, item->Hint);
    MenuClickLog(item->Name);
    return;
  }
  // Here Tag is passed on as the playlist entry to open. This path writes no click log.
  if (handler == QStringLiteral("PlaylistEntryClick") && item && PlayListForm) {
    PlayListForm->OpenItemMessage(item->Tag);
    return;
  }
  // Handlers of the windows and menus that come later: what was asked is recorded.
  record(QStringLiteral("MenuHandler %1 %2 %3").arg(handler, item ? item->Name : QString()).arg(item ? item->Tag : 0));
  MenuClickLog(item ? item->Name : QString());
}

// The previous (Tag 0) or next (Tag 1) album of the album menu, whose albums follow its first
// three items; the list wraps, and from no known album "previous" is the last one.
void TMainForm::AlblumSelectClick(TMenuItem* Sender) {
  TMenuItem* menu = MenuItem(QStringLiteral("AlbumOpenMenu"));
  if (!Sender || !menu) return;
  const bool next = Sender->Tag == 1;
  // Taken before the click below, which runs another item's handler.
  const QString senderName = Sender->Name;
  constexpr int kFirstAlbum = 3;
  // With three items or fewer, last is at most 2, so there is no album to choose and the click is
  // just logged.
  const int last = menu->Count() - 1;
  if (last >= kFirstAlbum) {
    int current = -1;
    // The test on current stops at the first match, and without a playlist window the loop does
    // not run, leaving -1. The default album is compared apart because its item carries
    // DefaultAlbumKey while the form calls it BaseAlbum.
    for (int i = kFirstAlbum; i <= last && current < 0 && PlayListForm; ++i)
      if (menu->Items(i)->Hint == PlayListForm->FCurrAlbum ||
          (menu->Items(i)->Hint == DefaultAlbumKey && PlayListForm->FCurrAlbum == BaseAlbum))
        current = i;
    int chosen;
    // With six items the albums sit at 3, 4 and 5: next from 5 gives 3, and previous from 3 gives
    // 5.
    if (current < 0) chosen = next ? kFirstAlbum : last;
    else if (next) chosen = current == last ? kFirstAlbum : current + 1;
    else chosen = current == kFirstAlbum ? last : current - 1;
    // Goes through the item's own click, so an album chosen this way opens just as one picked in
    // the menu.
    menu->Items(chosen)->Click();
  }
  MenuClickLog(senderName);
}

// Carries out the numbered actions of the on-screen menu: seek, play or pause, stop, previous,
// next and the popups. Other code calls it with a number too, such as RelayPlayClick with 1 for
// play. Trans is used by action 0 alone and may be null for the rest.
void TMainForm::BtmMenuProcess(int index, TVideoTransform* Trans) {
  CloseBannerWebForm();
  try {
    switch (index) {
      case 0:
        // The target comes from the transform that was clicked, so without one there is nowhere to
        // seek to; a medium with no known length is not sought either.
        if (Trans && FSession.GetMediaTotalTime() > 0) {
          FSession.MediaSeek(Trans->FTimeCurrent, -1);
          ShowSoughtPosition();
        }
        break;
      // Both numbers run the same toggle: what happens depends on the state of the medium, not on
      // which of the two was sent.
      case 1:
      case 2: {
        // Play and pause act on the medium an open is still building: they wait for it.
        if (MediaBusy()) {
          // The repeat passes null instead of Trans, as the transform may be gone by the time it
          // runs. Play and pause do not use it.
          DeferCommand([this, index] { BtmMenuProcess(index, nullptr); });
          break;
        }
        auto openFile = [this] {
          if (TMenuItem* open = MenuItem(QStringLiteral("FileOpenMenu"))) open->Click();
        };
        const bool listed = PlayListForm && PlayListForm->FPlayList->GetCount() > 0;
        // Nothing is open, so a file has to be found. An empty list asks for one; otherwise the
        // selected entry goes first, then the file last noted as playing, then whatever the play
        // mode picks.
        if (!FSession.FMediaControl) {
          if (!listed) openFile();
          else if (PlayListForm->OldPlayList->ItemIndex() >= 0) PlayListForm->OldPlayListDblClick();
          else if (!PlayListForm->FNowPlayingFile.isEmpty()) OpenMovie(PlayListForm->FNowPlayingFile, 0, true, false);
          else PlayListForm->PlayModeFile(true);
          break;
        }
        // A medium still opening gets no state change; the click is dropped, not deferred.
        if (FSession.MediaOpening) break;
        OAFilterState state = State_Stopped;
        // A timeout of 0 returns at once instead of waiting for a state change to finish. FAILED
        // rejects errors alone, so a success code that reports a change still under way passes.
        if (FAILED(FSession.FMediaControl->GetState(0, &state))) break;
        // A stopped medium is not resumed: the list picks a file by its play mode, or the user is
        // asked for one when the list is empty.
        if (state == State_Stopped) {
          if (listed) PlayListForm->PlayModeFile(true);
          else openFile();
        } else if (state == State_Paused) {
          ResumeMedia();
        } else if (state == State_Running) {
          PauseMedia();
        }
        break;
      }
      case 3:
        // Logged before the medium is taken down, with the pitch divided by 10 and rounded: 1004
        // is logged as 100.
        MenuClickLog(QStringLiteral("Stop_ZogRate_%1").arg(qRound(AudioPitch / 10.0)));
        StartIdleVideo(true, RestoreNormal, false);
        ReTryTimerTag = 1;
        // The video area is laid out again without the medium.
        ResizeInPlace(width() + 1, height());
        ResizeInPlace(width() - 1, height());
        TSForm_Close();
        // The slider's preview is reset along with its panel, so none of the stopped medium's
        // thumbnail state is carried over to the next one.
        FSliderThumbnailTime = -1;
        FSliderThumbnailCreated = false;
        if (SliderThumbnailPanel) SliderThumbnailPanel->hide();
        StopSmpteTimecode(false);
        TPlaybackSession::AutoRotation_RollBack();
        break;
      case 4:
        if (PlayListForm) PlayListForm->PlayPrevFile(true, true);
        break;
      case 5:
        // When no next file is played, the selection mask is cleared and a second try is made with
        // the last argument false. The result of that try is not looked at, so there is no further
        // repeat.
        if (PlayListForm && !PlayListForm->PlayNextFile(true, true)) {
          PlayListForm->ClearSelMask();
          PlayListForm->PlayNextFile(true, false);
        }
        break;
      case 7:
      case 8:
      case 9: {
        // Indexed by index - 7, so the order must match actions 7, 8 and 9.
        static const char16_t* const menus[] = {u"PlayControlMenu", u"ScreenControlMenu", u"CaptionControlMenu"};
        // Run before the copy, because the clone takes the branch's items as they stand at that
        // moment.
        MainMenuPopup(&FMenus->MainMenu);
        // The popup is one shared menu; without clearing it, each use would add its items to those
        // of the last.
        FMenus->ToolPopupMenu.Items.Clear();
        if (TMenuItem* branch = MenuItem(QString::fromUtf16(menus[index - 7])))
          CloneMenuItems(*branch, FMenus->ToolPopupMenu.Items);
        FMenus->ToolPopupMenu.Popup(PopupPointBelow(nullptr));
        break;
      }
      case 10:
        // Actions 10 and 11 click the menu items themselves, so they take the same route as a
        // choice from the menu.
        if (TMenuItem* list = MenuItem(QStringLiteral("PlayListMenu"))) list->Click();
        break;
      case 11:
        if (TMenuItem* open = MenuItem(QStringLiteral("FileOpenMenu"))) open->Click();
        break;
      // Any other number, 6 among them, does nothing beyond closing the banner.
      default: break;
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

// Brings the skin's controls in line with the player in three passes: the statics are shown or
// hidden, then the buttons are shown or hidden and the grouped ones pressed or released, and at
// the end the audio visuals are switched. It reads the state afresh on each call and keeps none of
// its own, so it can be called after any change.
void TMainForm::UpdateSkinControlStates() {
  const bool playing = !FSession.IsPausedStop();
  const bool zoomed = isMaximized();
  // Skin mode 3 has its own stay-on-top value; the other modes share FTopMost.
  const bool topMode = FOldSkinMode == 3 ? FTopMostAudio : FTopMost;
  // Decides by tag whether a control is shown. known reports whether the tag is governed here at
  // all, and the result counts just when it is true. Callers leave other controls alone, so a
  // skin's own choice of visibility survives.
  auto shownByTag = [&](int tag, bool button, bool& known) -> bool {
    known = true;
    switch (tag) {
      case 0x2048: return !zoomed;
      // Tags 0x2149 and 0x3047 are exact opposites, so one of the two is shown at any time. 0x2048
      // looks at the maximised state alone: in full screen without being maximised it is shown
      // together with 0x3047.
      case 0x2149: return !zoomed && !FIsFullScreen;
      case 0x3047: return zoomed || FIsFullScreen;
      case 0x7061: return !playing;
      case 0x7062: return playing;
      default: break;
    }
    // These tags count for buttons alone; a static with one of them comes out as unknown and is
    // not touched.
    if (button) {
      switch (tag) {
        // This tag and the next form a pair for modes 0 and 1, with one button standing in for the
        // other as the mode changes.
        case 0x240100: return topMode == 0;
        case 0x240200: return topMode == 1;
        case 0x240300: return false;  // a third stay-on-top state does not exist here
        case 0x240700: return true;   // no wireless display connects
        case 0x240800: return false;
        // Shown while the panel is absent or hidden, and the next tag while it is visible. Before
        // FWingsInitialize is set, neither appears.
        case 0x240911: return FWingsInitialize && !(FWingsPanel && FWingsPanel->Visible());
        case 0x240922: return FWingsInitialize && FWingsPanel && FWingsPanel->Visible();
        case 0x240933: return true;
        case 0x240944:
        case 0x240955:
        case 0x240966:
        case 0x240977: return false;
        default: break;
      }
    }
    // Undoes the assumption made at the top, once no case has matched.
    known = false;
    return true;
  };
  for (TSkinStatic* b : FSkinStaticList) {
    bool known = false;
    const bool shown = shownByTag(b->Tag, false, known);
    if (known) b->SetVisible(shown);
  }
  for (TSkinButton* b : FSkinButtonList) {
    bool known = false;
    const bool shown = shownByTag(b->Tag, true, known);
    if (known) b->SetVisible(shown);
    // A button outside a group has no lasting pressed state to set, so just its visibility is
    // handled.
    if (b->GroupIndex <= 0) continue;
    // Starts from the present state, so a grouped button whose tag is not listed below stays as it
    // is.
    bool down = b->Down();
    switch (b->Tag) {
      // Tags 98 and 99 read the same call with opposite sense, so exactly one of the two is down.
      case 98: down = IsPlayPauseMedia(); break;
      case 99: down = !IsPlayPauseMedia(); break;
      case 125: down = CaptionVisible; break;
      // Tags 129, 130 and 386 stand for draw modes 0, 1 and 2. At most one matches, even though
      // their numbers do not follow on.
      case 129: down = CaptionDrawMode == 0; break;
      case 130: down = CaptionDrawMode == 1; break;
      case 386: down = CaptionDrawMode == 2; break;
      // The caption cases read element 0 of their arrays, so the buttons mirror that one set of
      // caption settings and none of the others.
      case 147: down = CaptionBold[0]; break;
      case 148: down = CaptionItalian[0]; break;
      case 150: down = CaptionUnderline[0]; break;
      case 152: down = CaptionShadow[0]; break;
      case 153: down = CaptionOutline[0]; break;
      case 302: down = VolumeLevel == 0; break;
      case 305: down = UseEqulizer; break;
      case 12413: down = FSession.FUseRepeat; break;
      case 12416: down = GetPlayNextMode() == 2; break;
      case 12417: down = GetPlayNextMode() == 3; break;
      case 12419: down = GetCompOperation() == 1; break;
      case 12425: down = SkipStarModet == 1; break;
      case 12428: down = SkipStarModet == 2; break;
      case 12442: down = UseSkipEnd; break;
      case 28749: down = FSession.FIsMinSize; break;
      case 360: down = PlayListForm && PlayListForm->isVisible(); break;
      default:
        // Nine buttons form a grid of alignment by position: alignment 1 and position 2 give 4417
        // + 1 + 6 = 4424. The rotation buttons below map 4433 to 4436 onto 0 to 3, and the last
        // group of tags is released on each pass, so those buttons do not stay pressed.
        if (b->Tag >= 4417 && b->Tag <= 4425) down = b->Tag == 4417 + CaptionAlign[0] + 3 * CaptionPos[0];
        else if (b->Tag >= 4433 && b->Tag <= 4436) down = b->Tag - 4433 == CaptionRotate[0];
        else if (b->Tag == 5128 || b->Tag == 8521 || (b->Tag >= 0x240100 && b->Tag <= 0x241001) || b->Tag == 0x700003)
          down = false;
        break;
    }
    b->SetDown(down);
  }
  // Comes after the buttons and uses the same playing value as they did, so controls and visuals
  // agree within one pass.
  ActivateAudioVisuals(playing);
}


void TMainForm::SyncPanelSplitter(TSkinPanel* panel) {
  if (!panel || !panel->Splitter) return;
  TSkinSplitter* s = panel->Splitter;
  // Placed just while hidden; a visible splitter keeps its position. It goes to the panel's inner
  // edge: a left panel at 0 with width 200 puts it at 200, and a right panel at 600 with a
  // splitter 4 wide puts it at 596. Other alignments leave it where it is.
  if (!s->Visible()) {
    switch (panel->Align()) {
      case alLeft: s->SetLeft(panel->Left() + panel->Width()); break;
      case alRight: s->SetLeft(panel->Left() - s->Width()); break;
      case alTop: s->SetTop(panel->Top() + panel->Height()); break;
      case alBottom: s->SetTop(panel->Top() - s->Height()); break;
      default: break;
    }
  }
  // Set after the move, so the splitter does not appear at its old place first.
  s->SetVisible(panel->Visible());
}

// The editor stays one window for the run once made; closing it frees it.
void TMainForm::VMR92D3DOnly1Click(TMenuItem* Sender) {
  // QPointer turns null when the editor is destroyed, so the next click makes a new one. A plain
  // pointer would go on pointing at the freed window.
  static QPointer<TShaderEditorForm> editor;
  if (!editor) editor = new TShaderEditorForm(*this, this);
  // All three calls are needed for an editor that is already open: show alone would not bring it
  // out from behind other windows or give it the focus.
  editor->show();
  editor->raise();
  editor->activateWindow();
  MenuClickLog(Sender ? Sender->Name : QString());
}

void TMainForm::N15Click(TMenuItem* Sender) {
  EditShaderCombination(*this, this);
  MenuClickLog(Sender ? Sender->Name : QString());
}

void TMainForm::PS20BicubicA1001Click(TMenuItem* Sender) {
  if (!Sender) return;
  // The item's Tag is the resizer mode itself. It is set before the key is opened, so the choice
  // acts in this run even if it cannot be stored.
  VMR9ResizerMode = Sender->Tag;
  TOptionAreaKey key;
  if (key.Open(true)) key.WriteInteger(QStringLiteral("VMR9ResizerMode"), Sender->Tag);
  // The item's own caption serves as the confirmation, so a new resizer item needs no message text
  // of its own.
  LocalTextEffect(Sender->Caption, false, false);
  MenuClickLog(Sender->Name);
}
