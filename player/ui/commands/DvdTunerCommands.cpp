// The DVD and TV menus: DVD menus, chapters and scan speeds, line-21 captions; TV channels by
// step, by list and typed, the antenna and cable inputs and the tuned channel's name and format on
// screen.
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "controls/dialogs/StrInput.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/SysUtils.h"
#include "player/MainForm.h"
#include "player/ui/commands/TvStandards.h"
#include "player/ui/menus/MainMenuTree.h"

// The current scan step, from -4 to 3. Zero and above play forwards, below zero backwards, and 0
// is forward at normal speed. DVDMenuClick sets it outright and DVDScanStep moves it by one.
int DVDScanLevel = 0;

namespace {

// Indexed by the scan step for both directions, so its four entries fix the -4 to 3 range used
// elsewhere. Another speed means changing the clamp and the tag ranges too.
constexpr double ScanSpeeds[4] = {1, 2, 4, 8};

}  // namespace

// Level must lie within -4 to 3, as nothing here checks it. The message appears even if no DVD
// control exists, so both callers test for one first.
void TMainForm::DVDPlayAtLevel(int level) {
  const bool backward = level < 0;
  // Backward levels start at -1, hence the shift: -1 gives index 0 and speed 1, -3 gives index 2
  // and speed 4. Forward levels are the index itself.
  const double speed = ScanSpeeds[backward ? -level - 1 : level];
  if (FSession.FDvdControl2) {
    ComPtr<IDvdCmd> cmd;
    if (backward) FSession.FDvdControl2->PlayBackwards(speed, DVD_CMD_FLAG_Block, cmd.GetAddressOf());
    else FSession.FDvdControl2->PlayForwards(speed, DVD_CMD_FLAG_Block, cmd.GetAddressOf());
  } else if (FSession.FDvdControl) {
    if (backward) FSession.FDvdControl->BackwardScan(speed);
    else FSession.FDvdControl->ForwardScan(speed);
  }
  LocalTextEffect(FormatMessageText(backward ? DVDBackwardMsg : DVDForwardMsg, int(speed)), false, false);
}

// The check at the top lets the branches below take FDvdControl as present whenever FDvdControl2
// is null. The name is copied early, so the log call at the end doesn't need Sender.
void TMainForm::DVDMenuClick(TMenuItem* Sender) {
  if (!Sender || (!FSession.FDvdControl2 && !FSession.FDvdControl)) return;
  const int tag = Sender->Tag;
  const QString name = Sender->Name;
  // Flush discards what is already buffered so that the jump shows at once, and Block waits until
  // the command has finished.
  constexpr DWORD flushBlock = DVD_CMD_FLAG_Flush | DVD_CMD_FLAG_Block;
  auto menu = [&](DVD_MENU_ID id, const QString& text) {
    if (FSession.FDvdControl2) {
      ComPtr<IDvdCmd> cmd;
      FSession.FDvdControl2->ShowMenu(id, flushBlock, cmd.GetAddressOf());
    } else {
      FSession.FDvdControl->MenuCall(id);
    }
    LocalTextEffect(text, false, false);
  };
  // Shared by the cases, of which one runs per click. GetAddressOf doesn't release a held pointer,
  // so a second use within a case would leak the first command.
  ComPtr<IDvdCmd> cmd;
  switch (tag) {
    case 0:
      if (FSession.FDvdControl2) FSession.FDvdControl2->PlayPrevChapter(flushBlock, cmd.GetAddressOf());
      else FSession.FDvdControl->PrevPGSearch();
      LocalTextEffect(DVDPrevChapterMsg, false, false);
      break;
    case 1:
      if (FSession.FDvdControl2) FSession.FDvdControl2->PlayNextChapter(flushBlock, cmd.GetAddressOf());
      else FSession.FDvdControl->NextPGSearch();
      LocalTextEffect(DVDNextChapterMsg, false, false);
      break;
    case 2: menu(DVD_MENU_Root, DVDRootMenuMsg); break;
    case 3: menu(DVD_MENU_Title, DVDTitleMenuMsg); break;
    case 4: menu(DVD_MENU_Subpicture, DVDSubpictureMenuMsg); break;
    case 5: menu(DVD_MENU_Audio, DVDAudioMenuMsg); break;
    case 6: menu(DVD_MENU_Angle, DVDAngleMenuMsg); break;
    case 7: menu(DVD_MENU_Chapter, DVDChapterMenuMsg); break;
    case 8:
      if (FSession.FDvdControl2) FSession.FDvdControl2->Resume(DVD_CMD_FLAG_Block, cmd.GetAddressOf());
      else FSession.FDvdControl->Resume();
      LocalTextEffect(DVDMenuReturnMsg, false, false);
      break;
    case 9: ToggleLine21Captions(Sender); break;
    default:
      // Tags 10 to 13 become levels -1 to -4, and 14 to 17 become 0 to 3. Storing the level lets a
      // later DVDScanStep continue from the chosen speed.
      if (tag >= 10 && tag <= 13) {
        DVDScanLevel = 9 - tag;
        DVDPlayAtLevel(DVDScanLevel);
      } else if (tag >= 14 && tag <= 17) {
        DVDScanLevel = tag - 14;
        DVDPlayAtLevel(DVDScanLevel);
      }
      break;
  }
  MenuClickLog(name);
}

void TMainForm::DVDScanStep(bool Faster) {
  if (!FSession.FDvdControl2 && !FSession.FDvdControl) return;
  // One step slower than 0 turns to backward play at speed 1, and one step faster than -1 returns
  // to normal forward play. At either end the level stays put and the same speed is sent again.
  DVDScanLevel = std::clamp(DVDScanLevel + (Faster ? 1 : -1), -4, 3);
  DVDPlayAtLevel(DVDScanLevel);
}

// Brings title, decoder format and on-screen text in line with the channel the tuner reports, not
// the one requested. List lines have the form channel, '=', name, character 1, format number.
void TMainForm::ShowTunerChannel() {
  if (!FSession.FTuner) return;
  const int c = FSession.CurrentTunerChannel();
  if (FSession.FHDTVReset) FSession.FHDTVReset->OnEvent(AMTUNER_EVENT_CHANGED);
  FSession.FWdmChannel = c;
  QString suffix;
  int format = -1;
  // The '=' belongs to the prefix so that channel 1 doesn't match the line of channel 12.
  const QString prefix = QString::number(c) + u'=';
  const auto line = std::find_if(FSession.FWDMChList.cbegin(), FSession.FWDMChList.cend(), [&](const QString& l) { return l.startsWith(prefix); });
  const QString value = line == FSession.FWDMChList.cend() ? QString() : line->mid(prefix.size());
  const int split = value.indexOf(QChar(1));
  if (split < 0) {
    SetTitleLabel(FLoadSkinTitle);
  } else {
    const QString name = value.left(split);
    format = StrToIntDef(value.mid(split + 1), 0);
    if (!name.isEmpty()) {
      SetTitleLabel(name);
      suffix = QStringLiteral(" - ") + name;
    } else {
      SetTitleLabel(FLoadSkinTitle);
    }
  }
  // Format stays -1 without a separator, and then the decoder is left alone. The stored number is
  // one above the bit position: 6 sets bit 5, value 32, and names standard 5, while 0 sets no bit
  // and adds no name. The value is read back, so FWdmTVFormat holds what the decoder reports.
  if (format >= 0 && !FSession.FNetworkProvider) {
    if (FSession.FAnalogVideoDecoder) {
      FSession.FAnalogVideoDecoder->put_TVFormat(format > 0 ? long(1) << (format - 1) : 0);
      long now = 0;
      FSession.FAnalogVideoDecoder->get_TVFormat(&now);
      FSession.FWdmTVFormat = int(now);
    }
    if (format > 0) suffix += QStringLiteral(" [") + AnalogVideoStandardName(format - 1) + u']';
  }
  LocalTextEffect(FormatMessageText(WDMChannelDoneMsg + suffix, c) + u'\r' + FSession.GetSignalQualityText(), false, false);
}

void TMainForm::WDMChannelClick(TMenuItem* Sender) {
  if (!Sender || !FSession.FTuner) return;
  const QString name = Sender->Name;
  long low = 0, high = 0;
  FSession.FTuner->ChannelMinMax(&low, &high);
  const int c = FSession.CurrentTunerChannel();
  // If the tuner still reports the starting channel, the request had no effect and the fallback is
  // tuned. This gives the wrap-around: stepping down from the lowest channel ends at the highest.
  auto tuneOr = [&](int channel, long fallback) {
    FSession.SetTunerChannel(channel);
    if (FSession.CurrentTunerChannel() == c) FSession.SetTunerChannel(int(fallback));
  };
  auto lineChannel = [](const QString& line) { return StrToIntDef(line.left(line.indexOf(u'=')), 0); };
  auto listIndex = [&]() -> int {
    for (int i = 0; i < FSession.FWDMChList.size(); ++i)
      if (lineChannel(FSession.FWDMChList[i]) == c) return i;
    return -1;
  };
  switch (Sender->Tag) {
    case 0: FSession.SetTunerChannel(int(low)); break;
    case 3: FSession.SetTunerChannel(int(high)); break;
    case 1: tuneOr(c - 1, high); break;
    case 2: tuneOr(c + 1, low); break;
    case 4:
      if (FSession.FWDMChList.isEmpty()) {
        tuneOr(c - 1, high);
      } else {
        const int i = listIndex();
        // Both the first line and a channel missing from the list (-1) lead to the last line; the
        // step up below mirrors this and leads to the first.
        tuneOr(lineChannel(FSession.FWDMChList[i <= 0 ? FSession.FWDMChList.size() - 1 : i - 1]), high);
      }
      break;
    case 5:
      if (FSession.FWDMChList.isEmpty()) {
        tuneOr(c + 1, low);
      } else {
        const int i = listIndex();
        tuneOr(lineChannel(FSession.FWDMChList[i < 0 || i == FSession.FWDMChList.size() - 1 ? 0 : i + 1]), low);
      }
      break;
    case 55:
      // As the channel being left is stored afterwards, repeating this command switches between
      // two channels: from 9 back to 5, then to 9 again.
      if (FSession.FLastWDMChannel > 0) FSession.SetTunerChannel(FSession.FLastWDMChannel);
      break;
    default: break;
  }
  ShowTunerChannel();
  // Compared after tuning, so a request that changed nothing doesn't overwrite the previous
  // channel.
  if (FSession.CurrentTunerChannel() != c) FSession.FLastWDMChannel = c;
  MenuClickLog(name);
}

void TMainForm::WDMChannelDirectMenuClick(TMenuItem*) {
  if (!FSession.FTuner) return;
  const int old = FSession.CurrentTunerChannel();
  QString text = QString::number(old);
  if (!StrInputQuery(this, QStringLiteral("Channel Input"), QStringLiteral("Channel:"), text)) return;
  // Text that isn't a number is passed on as channel 0. The channel is then read back, as the
  // tuner decides what it accepts.
  FSession.SetTunerChannel(StrToIntDef(text.trimmed(), 0));
  const int now = FSession.CurrentTunerChannel();
  if (now != old) FSession.FLastWDMChannel = old;
  if (FSession.FHDTVReset) FSession.FHDTVReset->OnEvent(AMTUNER_EVENT_CHANGED);
  FSession.FWdmChannel = now;
  ShowTunerChannel();
}

void TMainForm::WDMInputMenuClick(bool Cable) {
  if (!FSession.FTVTuner) return;
  FSession.FTVTuner->put_InputType(0, Cable ? TunerInputCable : TunerInputAntenna);
  if (TMenuItem* antenna = MenuItem(QStringLiteral("WDMAntenaMenu"))) antenna->Checked = !Cable;
  if (TMenuItem* cable = MenuItem(QStringLiteral("WDMCableMenu"))) cable->Checked = Cable;
  LocalTextEffect(Cable ? WDMCableMsg : WDMAntennaMsg, false, false);
  // Later list steps and name lookups use the list of the chosen input. With a network provider
  // the current list is kept.
  if (!FSession.FNetworkProvider) FSession.FWDMChList = Cable ? FWDMChList_Cable : FWDMChList_Ant;
  FSession.FIsInputCable = Cable;
}

void TMainForm::WDMInfoClick(TMenuItem* Sender) {
  if (!Sender) return;
  // The antenna and cable items share one handler and differ only by Tag, 400 and 500.
  switch (Sender->Tag) {
    case 300: WDMTunerMagMenuClick(Sender); break;
    case 400: WDMInputMenuClick(false); break;
    case 500: WDMInputMenuClick(true); break;
    default:
      // Tag 200 would show the tuner's property pages; no tuner here offers any.
      if (Sender->Name == QStringLiteral("N153")) N153Click(Sender);
      break;
  }
}

// The item's mark is the captions' state: toggled, and the graph's line-21 decoder told.
void TMainForm::ToggleLine21Captions(TMenuItem* Sender) {
  // Without a line-21 decoder nothing happens and the mark keeps its state.
  auto decoder = QueryAs<IAMLine21Decoder>(FSession.CurrentLine21Decoder.Get());
  if (!decoder || !Sender) return;
  // Toggled first because the lines below read the new mark. The decoder's own state isn't
  // queried, so the mark has to agree with it beforehand.
  Sender->Checked = !Sender->Checked;
  decoder->SetServiceState(Sender->Checked ? AM_L21_CCSTATE_On : AM_L21_CCSTATE_Off);
  LocalTextEffect(Sender->Checked ? DVDCaptionOnMsg : DVDCaptionOffMsg, false, false);
}

// A capture device's closed captions, as the disc's line-21 item does.
void TMainForm::WDMClosedCaptionMenuClick(TMenuItem* Sender) { ToggleLine21Captions(Sender); }
