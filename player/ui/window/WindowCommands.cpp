// The window messages outside tools and other parts of the player send: the remote-control
// command ids of the Winamp-compatible interface, the pause-and-raise request of the video
// transform, the Winamp video bridge's message and the screen-menu request of the command line.
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/playback/WindowMessages.h"
#include "player/ui/window/WDMMagForm.h"
#include "playlist/PlayListForm.h"

// The command is posted, so it runs later from the message queue and not inside this call.
void TMainForm::PostSkinCommand(int id) {
  // No control is attached: the command runs as a button without a panel would.
  FOldSkinCtrl = nullptr;
  PostMessage(FSession.FHandle, MsgSkinCommand, WPARAM(id), 0);
}

// Maps each known id to a menu click, a tagged menu function or a direct playlist or window
// action. A click on a menu name that is not found is dropped, and so is an unknown id.
void TMainForm::WinampCommand(WPARAM wParam) {
  auto click = [this](const char16_t* name) {
    if (TMenuItem* item = MenuItem(QString::fromUtf16(name))) item->Click();
  };
  auto byTag = [this](const char16_t* menu, int tag) { PopupMenuFunc(MenuItem(QString::fromUtf16(menu)), tag); };
  switch (wParam) {
    case 40001: close(); return;
    case 40012: click(u"ConfigMenu"); return;
    case 40019: byTag(u"ScreenControlMenu", 20); return;
    case 40022: PostSkinCommand(12419); return;
    case 40023: PostSkinCommand(12416); return;
    case 40029: click(u"FileOpenMenu"); return;
    case 40036: click(u"ControlBoxMenu"); return;
    case 40040: click(u"PlayListMenu"); return;
    case 40041: click(u"AboutMenu"); return;
    case 40044: byTag(u"PlayControlMenu", 3); return;
    case 40045:
      if (PlayListForm) PlayListForm->OldPlayListDblClick();
      return;
    case 40046: byTag(u"PlayControlMenu", 0); return;
    case 40047: byTag(u"PlayControlMenu", 1); return;
    case 40048: byTag(u"PlayControlMenu", 4); return;
    case 40058: byTag(u"AudioControlMenu", 1); return;
    case 40059: byTag(u"AudioControlMenu", 0); return;
    case 40060:
    case 40148: byTag(u"PlayControlMenu", 6); return;
    case 40061:
    case 40144: byTag(u"PlayControlMenu", 5); return;
    case 40154:
      // The playlist starts a file only when IsPlayPauseMedia returns false.
      if (!IsPlayPauseMedia() && PlayListForm) PlayListForm->PlayModeFile(true);
      return;
    case 40155: click(u"URLOpenMenu"); return;
    case 40158:
      if (PlayListForm && PlayListForm->OldPlayList) PlayListForm->OldPlayList->SetItemIndex(PlayListForm->OldPlayList->Count() - 1);
      return;
    case 40187: click(u"FolderOpenMenu"); return;
    case 40258:
      if (isMinimized()) click(u"RestoreMenu");
      else TopMenuProcess(2);
      return;
    default: return;
  }
}

// With a DVD in domain 2 or 3, while media opens or without a media control, nothing happens at
// all, not even the raise.
void TMainForm::PauseAndRaiseRequest() {
  if (FSession.FDvdControl2 && (FSession.FDVDDomain == 2 || FSession.FDVDDomain == 3)) return;
  if (FSession.MediaOpening || !FSession.FMediaControl) return;
  // The zero timeout keeps the state query from waiting on the graph. Only a running graph is
  // paused, while TopMostProcess follows in any state.
  OAFilterState state = State_Stopped;
  if (SUCCEEDED(FSession.FMediaControl->GetState(0, &state)) && state == State_Running) FSession.SetMediaControl(mcPause);
  TopMostProcess();
}

// Digits collect until WDMChannelEnter uses them: 1 and then 2 make "12". Each digit also renews
// the time in FWDMChTime.
void TMainForm::WDMChannelDigit(int digit) {
  if (!FSession.FTuner) return;
  FWDMChTime = Tick();
  FWDMChStr += QString::number(digit);
  LocalTextEffect(FormatMessageText(WDMChannelAddMsg, FWDMChStr), false, false);
}

void TMainForm::WDMChannelEnter() {
  if (FWDMChStr.isEmpty() || !FSession.FTuner) return;
  // The channel is read back after tuning, so the message and the stored channel show what the
  // tuner reports and not what was typed. The last channel changes only when the tuner really
  // moved; entering the same number again keeps it.
  const int old = FSession.CurrentTunerChannel();
  FSession.SetTunerChannel(StrToIntDef(FWDMChStr, 0));
  const int now = FSession.CurrentTunerChannel();
  if (old != now) FSession.FLastWDMChannel = old;
  if (FSession.FHDTVReset) FSession.FHDTVReset->OnEvent(AMTUNER_EVENT_CHANGED);
  FSession.FWdmChannel = now;
  LocalTextEffect(FormatMessageText(WDMChannelDoneMsg, now) + u'\r' + FSession.GetSignalQualityText(), false, false);
  // Emptied so that the next digit begins a new number.
  FWDMChStr.clear();
  ShowTunerChannel();
}

// Rebuilds the rows of the open channel manager from the session's list and does nothing while no
// manager is shown.
void TMainForm::FillWDMChannelList() {
  if (!WDMMagForm) return;
  QTreeWidget* list = WDMMagForm->ChannelList;
  list->clear();
  // The number of significant bits of the TV system names its format entry.
  int index = -1;
  // Halving until 1 is left finds the highest set bit: 16 takes four steps and gives index 4.
  // Values 0 and 1 both give 0; a negative system stays at -1 and leaves the format columns blank.
  if (FSession.FTVSystem >= 0) {
    index = 0;
    for (unsigned v = unsigned(FSession.FTVSystem); v > 1; v >>= 1) ++index;
  }
  const bool known = index >= 0 && index < WDMMagForm->TVFormatBox->count();
  for (const QString& line : FSession.FWDMChList) {
    auto* row = new QTreeWidgetItem(list);
    // The channel number is the text before the first "=", or the whole line when there is none.
    row->setText(0, line.left(line.indexOf(u'=') < 0 ? line.size() : line.indexOf(u'=')));
    row->setText(1, QString());
    row->setText(2, known ? WDMMagForm->TVFormatBox->itemText(index) : QString());
    row->setText(3, known ? QString::number(index) : QString());
  }
}

void TMainForm::N153Click(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QStringLiteral("N153");
  if (MessageBoxW(FSession.FHandle, WDMScanChannel, WarningString, MB_YESNO | MB_ICONWARNING) == IDYES) {
    ScanAutoTune(FSession.FTuner.Get(), [this](const std::vector<int>& found) {
      // The found channels replace the old list. The refill returns at once if the manager is not
      // open.
      FSession.FWDMChList.clear();
      for (int channel : found) FSession.FWDMChList << QString::number(channel);
      FillWDMChannelList();
    });
  }
  MenuClickLog(name);
}

void TMainForm::WDMTunerMagMenuClick(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  {
    TWDMMagForm form(this);
    LoadLanguage(&form);
    // The pointer must be set before the filling, which works through it, and cleared before the
    // local form is destroyed. The catch block clears it for an exception too, then passes the
    // exception on.
    WDMMagForm = &form;
    FillWDMChannelList();
    try {
      form.ShowModal();
    } catch (...) {
      WDMMagForm = nullptr;
      throw;
    }
    WDMMagForm = nullptr;
  }
  MenuClickLog(name);
}

// Switches the DVD subpicture to the opposite of its current state, using the newer control
// interface when there is one.
void TMainForm::DVDSubPictureMenuClick(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  if (FSession.FDvdControl2 || FSession.FDvdControl) {
    auto state = [this](ULONG& current, BOOL& disabled) {
      ULONG available = 0;
      // Preset for the case that no info interface exists: it then counts as stream 0, enabled.
      current = 0, disabled = FALSE;
      if (FSession.FDvdInfo2) FSession.FDvdInfo2->GetCurrentSubpicture(&available, &current, &disabled);
      else if (FSession.FDvdInfo) FSession.FDvdInfo->GetCurrentSubpicture(&available, &current, &disabled);
    };
    ULONG current = 0;
    BOOL disabled = FALSE;
    state(current, disabled);
    if (FSession.FDvdControl2) {
      ComPtr<IDvdCmd> cmd;
      // The blocking flag waits for the command to finish, so the state read afterwards is the new
      // one.
      FSession.FDvdControl2->SetSubpictureState(disabled ? TRUE : FALSE, DVD_CMD_FLAG_Block, cmd.GetAddressOf());
    } else {
      // The older interface sets stream and visibility together, so the current stream is passed
      // back unchanged.
      FSession.FDvdControl->SubpictureStreamChange(current, disabled ? TRUE : FALSE);
    }
    // Read again so that the message shows the state reached, even if the switch was refused.
    state(current, disabled);
    LocalTextEffect(DVDSubPicShowMsg[disabled ? 0 : 1], false, false);
  }
  MenuClickLog(name);
}
