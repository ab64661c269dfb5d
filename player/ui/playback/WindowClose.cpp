// The main window's close: everything that could still call back stops, the medium ends, the
// window leaves full screen, and the layout and running choices go into the settings for the
// next start.
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QScreen>
#include "audio/visual/WinampVisPluginItem.h"
#include "audio/visual/WinampVisPlugins.h"
#include "controls/SkinAudioVisual.h"
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "controls/dialogs/FolderExplorer.h"
#include "foundation/files/DataFolder.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/ControlBoxForm.h"
#include "video/tools/DScalerHost.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// Days since 1899-12-30, the store's date-time scale.
TDateTime NowAsDateTime() {
  const QDateTime now = QDateTime::currentDateTime();
  // The whole part counts days and the fraction is the share of the day gone: 1900-01-01 at 18:00
  // gives 2 + 64800000 / 86400000 = 2.75. Date and time come from one reading of the clock, so a
  // midnight between them cannot mix two days.
  return double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

bool IsTimeLabelTag(int tag) { return tag == 0x600F || tag == 0x6011 || tag == 0x6002 || tag == 0x6004; }

}  // namespace

void TMainForm::FormClose() {
  try {
    FWingsMainFormisClose = true;
    if (AutoRotationState == 2) {
      AutoRotationState = 0;
      TPlaybackSession::AutoRotation_RollBack();
    }
    SaveWingsState();
    if (WebNotifyEnabled) BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1037,0,0);"));
    // The two values go only into a library file that is already there; a missing one is not made
    // for them.
    if (QFileInfo::exists(GetMediaLibraryIniFile())) {
      TZuvMemIniFile library(GetMediaLibraryIniFile(), TEncoding::Unicode());
      library.WriteString(QStringLiteral("gen_ml_config"), QStringLiteral("radio_channel"), QStringLiteral("0"));
      library.WriteString(QStringLiteral("gen_ml_config"), QStringLiteral("radio_upd_freq"), QStringLiteral("3"));
      library.UpdateFile();
    }
    // A throw in this inner block skips the saves still to come in it, but the two steps after the
    // block run all the same.
    try {
      if (FolderSearchForm) FolderSearchForm->close();
      if (CaptionExplorerForm) CaptionExplorerForm->close();
      ClearInterface();
      if (FDeskTopHan) StopDesktopPlay();
      CloseConfigForm();
      if (FIsHideMouse) {
        unsetCursor();
        FIsHideMouse = false;
      }
      // Both states are read before RestoreWindow changes them. A window can be full screen over a
      // maximised one, so it may take two calls to come back. SaveCloseLayout then measures the
      // plain window, while F and Z still tell it how the window was shown.
      const bool F = FIsFullScreen, Z = isMaximized();
      if (F) RestoreWindow(true);
      if (Z) RestoreWindow(true);
      SaveCloseIdentity();
      SaveAudioInfo(false);
      SaveCloseLayout(F, Z);
      SaveCloseLists();
      IdleTimer.stop();
      setAcceptDrops(false);
      // This follows the saves above: one made after the deletion could bring the key back.
      if (TempRegistryMode && SettingsStore->OpenKey(SettingsRegistryKey, false)) {
        if (SettingsStore->KeyExists(SettingsIdentityKey)) SettingsStore->DeleteKey(SettingsIdentityKey);
        SettingsStore->CloseKey();
      }
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
    SetZuvIeEmulationValue();
    FSession.FIAMExtendedSeeking.Reset();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

// Step 3: the side panel's state, when it was ever set up.
void TMainForm::SaveWingsState() {
  // A panel that was never set up in this run leaves the values of earlier runs as they are.
  if (!FWingsInitialize) return;
  TStoreKeyBlock identity(IdentityKeyPath());
  if (!identity.Open()) return;
  const bool shown = FWingsPanel && FWingsPanel->Visible();
  SettingsStore->WriteBool(QStringLiteral("WingsWebSearchTarget"), FWebSearchChecked);
  SettingsStore->WriteBool(QStringLiteral("WingsState"), shown);
  SettingsStore->WriteBool(QStringLiteral("WingsAutoHide"), WingsAutoHide);
  // A width of 0 or less means there is none to keep, so the old value is removed and cannot come
  // back at the next start.
  if (FWingsMainFormCWidth > 0) SettingsStore->WriteInteger(QStringLiteral("WingsMainFormCWidth"), FWingsMainFormCWidth);
  else SettingsStore->DeleteValue(QStringLiteral("WingsMainFormCWidth"));
  // The first time the panel was closed is kept.
  if (!shown && !SettingsStore->ValueExists(QStringLiteral("WingsOffTime")))
    SettingsStore->WriteDateTime(QStringLiteral("WingsOffTime"), NowAsDateTime());
}

// Step 12: the option set, the capture choices and the plug-ins in use.
void TMainForm::SaveCloseIdentity() {
  {
    // Each key has a scope of its own, so one block ends before the next begins: the writes name
    // no key and go to the one that is open.
    TStoreKeyBlock identity(IdentityKeyPath());
    if (identity.Open()) {
      SettingsStore->WriteString(QStringLiteral("SelOptionName"), SelectedOptionSet);
      SettingsStore->WriteString(QStringLiteral("CaptureFolder"), CaptureFolder);
      SettingsStore->WriteInteger(QStringLiteral("DirectCaptureFormat"), DirectCaptureFormat);
    }
  }
  {
    // Each plug-in's current index is stored under the plug-in's name; empty places in the list
    // are passed over.
    TStoreKeyBlock vis(IdentityKeyPath() + QStringLiteral("\\WinampVis"));
    if (vis.Open())
      for (int i = 0; i < VisualPlugins().Count(); ++i)
        if (TDCWAVisualPluginItem* item = VisualPlugins().Items(i))
          SettingsStore->WriteInteger(item->PluginName(), item->PluginCurrentIndex());
  }
  TStoreKeyBlock dscaler(IdentityKeyPath() + QStringLiteral("\\DScaler"));
  if (dscaler.Open())
    for (int i = 0; i < DScalerPluginCount(); ++i)
      if (TDScalerFilter* f = DScalerPluginAt(i)) SettingsStore->WriteBool(f->szName, f->Use);
}

// Step 14: the window's place and size, the time labels and the windows beside it.
void TMainForm::SaveCloseLayout(bool F, bool Z) {
  TStoreKeyBlock area(OptionAreaPath());
  if (!area.Open()) return;
  bool rightSnap = false, bottomSnap = false;
  int W = 0, H = 0;
  const QRect frame = frameGeometry();
  if (!ReadOptionBool(QStringLiteral("RestoreSize"), true)) {
    // The next start opens at the default size: a window at the right or bottom edge stays there.
    GetBackScreenSize(false, W, H);
    // From 0 up, a size given by the skin replaces the default; a negative one leaves it.
    if (FSkinHeight >= 0) H = FSkinHeight;
    if (FSkinWidth >= 0) W = FSkinWidth;
    // The shown skin panels are added so that W and H describe the whole window, not just the
    // video area. A toggled panel counts only while a media or idle graph exists.
    if ((ControlMenuType == 1 && !VideoShown()) || ControlMenuType == 0 || ControlMenuType == 3)
      AddSkinPanelMargins(
          [&](const TSkinPanel* p) { return p->Visible() && !(p->ToggleMode && !FSession.FMediaGraphBuilder && !FSession.FIdleGraphBuilder); }, W, H);
    const QRect work = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // Touching the right edge counts as docked only when the left edge is free; a window across
    // the full work area is not docked. The same holds for bottom and top.
    rightSnap = frame.left() != work.left() && frame.right() == work.right();
    bottomSnap = frame.top() != work.top() && frame.bottom() == work.bottom();
  }
  // All visuals write the same value, so the last one in the list with a type below 7 decides it.
  for (TSkinAudioVisual* v : FVisualList)
    if (v->VisType() < 7) SettingsStore->WriteInteger(QStringLiteral("AudioVisualType"), v->VisType());
  // The list is walked backwards: where labels share a TagString, the one nearest the front is
  // written last and stays.
  for (auto it = FSkinLabelList.rbegin(); it != FSkinLabelList.rend(); ++it)
    if (IsTimeLabelTag((*it)->Tag)) SettingsStore->WriteInteger((*it)->TagString, (*it)->Tag);
  SavePlayerState();
  // A docked window is stored where the default size will still touch the edge. With a left of
  // 1000, a width of 920 and W = 800, the stored left is 1000 + 120 = 1120, and both windows end
  // at 1920.
  SettingsStore->WriteInteger(QStringLiteral("LeftPos"), rightSnap ? frame.left() + (frame.width() - W) : frame.left());
  SettingsStore->WriteInteger(QStringLiteral("TopPos"), bottomSnap ? frame.top() + (frame.height() - H) : frame.top());
  // The position above is the frame's, but this size is the video area's, without the panels round
  // it.
  SettingsStore->WriteInteger(QStringLiteral("WidthLen"), AreaToSave().width());
  SettingsStore->WriteInteger(QStringLiteral("HeightLen"), AreaToSave().height());
  // Opacity from 0 to 1 is stored as 0 to 255. Rounding matters: a product of 199.9999 has to
  // become 200, not 199.
  SettingsStore->WriteInteger(QStringLiteral("MWAlphaValue"), int(std::lround(windowOpacity() * 255)));
  SettingsStore->WriteBool(QStringLiteral("FulledWindow"), F);
  SettingsStore->WriteBool(QStringLiteral("ZoomedWindow"), Z);
  if (PlayListForm) {
    // A playlist with a parent widget is no window of its own, so only its visibility is stored.
    if (!PlayListForm->parentWidget()) {
      // A window never shown has no place of its own yet: it opens beside this one next time.
      if (!PlayListForm->IsFirst) {
        const QRect p = PlayListForm->frameGeometry();
        SettingsStore->WriteInteger(QStringLiteral("PLLeftPos"), p.left());
        SettingsStore->WriteInteger(QStringLiteral("PLTopPos"), p.top());
      }
      // Width and height leave out the window frame, while the position above includes it.
      SettingsStore->WriteInteger(QStringLiteral("PLWidthLen"), PlayListForm->width());
      SettingsStore->WriteInteger(QStringLiteral("PLHeightLen"), PlayListForm->height());
      SettingsStore->WriteInteger(QStringLiteral("PLAlphaValue"), int(std::lround(PlayListForm->windowOpacity() * 255)));
    }
    SettingsStore->WriteBool(QStringLiteral("ViewPlayList"), PlayListForm->isVisible());
  }
  if (ControlBoxForm) {
    SettingsStore->WriteInteger(QStringLiteral("CBLeftPos"), ControlBoxForm->x());
    SettingsStore->WriteInteger(QStringLiteral("CBTopPos"), ControlBoxForm->y());
    SettingsStore->WriteInteger(QStringLiteral("CBAlphaValue"), int(std::lround(ControlBoxForm->windowOpacity() * 255)));
    SettingsStore->WriteBool(QStringLiteral("ViewControlBox"), ControlBoxForm->isVisible());
  } else {
    // Without a control box only its visibility is written; the place stored earlier stays.
    SettingsStore->WriteBool(QStringLiteral("ViewControlBox"), false);
  }
  // This has to come before SaveCloseLists, which writes the current list under the identity key.
  SettingsStore->DeleteKey(QStringLiteral("AutoVisList"));
}

// Steps 15 and 16: the automatic visualisation list and the TV channel lists.
void TMainForm::SaveCloseLists() {
  {
    TStoreKeyBlock list(IdentityKeyPath() + QStringLiteral("\\AutoVisList"));
    // The index is the value's name ("0", "1" and so on), which keeps the order of the list.
    if (list.Open())
      for (std::size_t i = 0; i < AutoVisList.size(); ++i) SettingsStore->WriteInteger(QString::number(i), AutoVisList[i]);
  }
  const std::pair<const char16_t*, const QStringList*> channels[] = {
      {u"WDMChList_Ant", &FWDMChList_Ant}, {u"WDMChList_Cable", &FWDMChList_Cable}, {u"WDMChList_HDTV", &FWDMChList_HDTV}};
  for (const auto& [name, lines] : channels) {
    const QString path = IdentityKeyPath() + u'\\' + QString::fromUtf16(name);
    // The old key goes first, since writing alone would leave channels that are no longer in the
    // list.
    if (SettingsStore->KeyExists(path)) SettingsStore->DeleteKey(path);
    TStoreKeyBlock key(path);
    // A list whose key does not open is passed over, and the others are still written.
    if (!key.Open()) continue;
    for (const QString& line : *lines) {
      // Only the first equals sign divides name and value: "A=7=x" is stored as "A" with "7=x". A
      // line without one becomes a name with an empty value, and of two lines with the same name
      // the later one stays.
      const qsizetype eq = line.indexOf(u'=');
      SettingsStore->WriteString(eq >= 0 ? line.left(eq) : line, eq >= 0 ? line.mid(eq + 1) : QString());
    }
  }
}
