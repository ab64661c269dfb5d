// What the generated menu items do, each by its Tag or Hint: the device routes, modes, inputs
// and standards, the DVD's streams, angles and chapters, registered channels, optical drives,
// pan-and-scan presets, the second and third subtitles and the tool windows' transparencies.
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "player/MainForm.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "subtitles/filters/CaptionRenderFilter.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/ControlBoxForm.h"
#include "subtitles/SmiAnalysis.h"

void TMainForm::CrossbarRouteClick(TMenuItem* Sender) {
  if (!Sender) return;
  if (FSession.FCrossbar) FSession.FCrossbar->Route(Sender->Tag >> 16, Sender->Tag & 0xFFFF);
  LocalTextEffect(Sender->Caption, false, false);
  MenuClickLog(Sender->Name);
}

void TMainForm::TunerModeClick(TMenuItem* Sender) {
  if (!Sender) return;
  if (FSession.FTuner) FSession.FTuner->put_Mode(Sender->Tag);
  LocalTextEffect(Sender->Caption, false, false);
  MenuClickLog(Sender->Name);
}

void TMainForm::TVInputClick(TMenuItem* Sender) {
  if (!Sender) return;
  if (FSession.FTVTuner) FSession.FTVTuner->put_ConnectInput(Sender->Tag);
  LocalTextEffect(Sender->Caption, false, false);
  MenuClickLog(Sender->Name);
}

void TMainForm::TVFormatClick(TMenuItem* Sender) {
  if (!Sender) return;
  if (FSession.FAnalogVideoDecoder && SUCCEEDED(FSession.FAnalogVideoDecoder->put_TVFormat(Sender->Tag))) FSession.FTVSystem = Sender->Tag;
  LocalTextEffect(Sender->Caption, false, false);
  MenuClickLog(Sender->Name);
}

void TMainForm::RegChannelClick(TMenuItem* Sender) {
  if (!Sender || !FSession.FTuner) return;
  const int old = FSession.CurrentTunerChannel();
  FSession.SetTunerChannel(Sender->Tag);
  if (FSession.CurrentTunerChannel() != old) FSession.FLastWDMChannel = old;
  ShowTunerChannel();
  MenuClickLog(Sender->Name);
}

void TMainForm::DVDSubPictureSelectClick(TMenuItem* Sender) {
  if (!Sender) return;
  const ULONG stream = ULONG(Sender->Tag);
  if (!FSession.FDvdControl2 && !FSession.FDvdControl) return;
  // Shown unless the sub-pictures are switched off now.
  ULONG count = 0, current = 0;
  BOOL disabled = FALSE;
  if (FSession.FDvdInfo2) FSession.FDvdInfo2->GetCurrentSubpicture(&count, &current, &disabled);
  else if (FSession.FDvdInfo) FSession.FDvdInfo->GetCurrentSubpicture(&count, &current, &disabled);
  if (FSession.FDvdControl2) RunDvdCommand([&](IDvdCmd** c) { return FSession.FDvdControl2->SelectSubpictureStream(stream, DVD_CMD_FLAG_Block, c); });
  else FSession.FDvdControl->SubpictureStreamChange(stream, disabled ? FALSE : TRUE);
  LocalTextEffect(FormatMessageText(DVDSubPicSelectMsg, Sender->Caption), false, false);
  MenuClickLog(Sender->Name);
}

void TMainForm::DVDAudioSelectClick(TMenuItem* Sender) {
  if (!Sender) return;
  const ULONG stream = ULONG(Sender->Tag);
  if (!FSession.FDvdControl2 && !FSession.FDvdControl) return;
  if (FSession.FDvdControl2) RunDvdCommand([&](IDvdCmd** c) { return FSession.FDvdControl2->SelectAudioStream(stream, DVD_CMD_FLAG_Block, c); });
  else FSession.FDvdControl->AudioStreamChange(stream);
  LocalTextEffect(FormatMessageText(DVDAudioSelectMsg, Sender->Caption), false, false);
  MenuClickLog(Sender->Name);
}

void TMainForm::DVDAngleSelectClick(TMenuItem* Sender) {
  if (!Sender) return;
  const ULONG angle = ULONG(Sender->Tag);
  if (!FSession.FDvdControl2 && !FSession.FDvdControl) return;
  if (FSession.FDvdControl2) RunDvdCommand([&](IDvdCmd** c) { return FSession.FDvdControl2->SelectAngle(angle, DVD_CMD_FLAG_Block, c); });
  else FSession.FDvdControl->AngleChange(angle);
  LocalTextEffect(FormatMessageText(DVDAngleSelectMsg, Sender->Caption), false, false);
  MenuClickLog(Sender->Name);
}

// A chapter item's Tag holds the chapter in its high word and the title in its low word.
void TMainForm::DVDChapterSelectClick(TMenuItem* Sender) {
  if (!Sender) return;
  const ULONG title = ULONG(Sender->Tag) & 0xFFFF, chapter = ULONG(Sender->Tag) >> 16;
  if (!FSession.FDvdControl2 && !FSession.FDvdControl) return;
  if (FSession.FDvdControl2)
    RunDvdCommand([&](IDvdCmd** c) {
      return FSession.FDvdControl2->PlayChapterInTitle(title, chapter, DVD_CMD_FLAG_Flush | DVD_CMD_FLAG_Block, c);
    });
  else FSession.FDvdControl->ChapterPlay(title, chapter);
  LocalTextEffect(FormatMessageText(DVDTitleMoveMsg, {int(title), int(chapter)}), false, false);
  MenuClickLog(Sender->Name);
}

// The drive letter stands for the mounted disc at its place among the optical drives.
void TMainForm::OpenCDDriveClick(TMenuItem* Sender) {
  if (!Sender) return;
  const QString name = Sender->Name;
  const int index = OpticalDriveLetters().indexOf(QString(QChar(Sender->Tag)));
  const QStringList roots = OpticalDriveRoots();
  if (index >= 0 && index < roots.size()) FSession.OpenDiscDrive(roots[index]);
  MenuClickLog(name);
}

// A preset's edges from its sub-key of "PanScanList"; false when the key is gone.
static bool PanScanPresetEdges(const QString& subKey, int (&edges)[4]) {
  TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\PanScanList\\") + subKey, false);
  if (!key.Open()) return false;
  const char* const values[] = {"x", "y", "w", "h"};
  for (int i = 0; i < 4; ++i)
    edges[i] = ReadOptionInteger(QString::fromLatin1(values[i]), 0);
  return true;
}

// A preset names its sub-key of "PanScanList"; its edges are set as absolute offsets.
void TMainForm::PanScanPresetClick(TMenuItem* Sender) {
  if (!Sender) return;
  const QString name = Sender->Name, caption = Sender->Caption;
  int edges[4] = {};
  if (!PanScanPresetEdges(Sender->Hint, edges)) return;
  ScreenSizeCtrl(edges[0], edges[1], edges[2], edges[3], true);
  LocalTextEffect(caption, false, false);
  MenuClickLog(name);
}

// The preset after the one whose edges are set now (the first when none is), round the list.
void TMainForm::N467Click(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  MainMenuPopup(nullptr);
  TMenuItem* menu = MenuItem(QStringLiteral("PanScanPresetMenu"));
  std::vector<TMenuItem*> presets;
  for (int i = 0; menu && i < menu->Count(); ++i)
    if (menu->Items(i)->Name.startsWith(QStringLiteral("_PanScanMenu"))) presets.push_back(menu->Items(i));
  if (!presets.empty()) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < presets.size(); ++i) {
      int edges[4] = {};
      if (PanScanPresetEdges(presets[i]->Hint, edges) && edges[0] == FPanDx && edges[1] == FPanDy && edges[2] == FPanDw &&
          edges[3] == FPanDh) {
        next = (i + 1) % presets.size();
        break;
      }
    }
    presets[next]->Click();
  }
  MenuClickLog(name);
}

// The second (high word 0) and third (high word 1) subtitle: open or close one, show all of its
// languages, choose its class, its file, or a class of the main subtitle.
void TMainForm::CaptionSubLangSelect(TMenuItem* Sender) {
  if (!Sender) return;
  const int n = Sender->Tag >> 16, code = Sender->Tag & 0xFFFF;
  const QString caption = Sender->Caption;
  int& index = n == 0 ? FSession.FSecSmiIndex : FSession.FThrSmiIndex;
  bool& allLanguages = n == 0 ? FSession.FSecAllCaption : FSession.FThrAllCaption;
  if (code == 1000) {
    OpenSubtitleDialog(n == 0 ? 85 : 86);
  } else {
    TBCAutoLock l(&FSession.FSubLock);
    if (code == 1001) {
      FSession.RemoveExtraSubtitle(index);
      index = -1;
    } else if (code == 1002) {
      allLanguages = !allLanguages;
    } else if (code >= 1999 && code < 3000) {
      index = code - 2000;
    } else if (code >= 1003) {
      if (TSmiAnalysis* model = GetSmiAnalysis(index, false)) model->FClassIndex = code - 1004;
    } else if (code >= 3000) {
      index = 1000 + code - 3000;
    }
  }
  LocalTextEffect(caption, false, false);
  RefreshCaption(false);
  MenuStateDirty = true;
}

void TMainForm::PlayListAlphaSelect(TMenuItem* Sender) {
  if (!Sender || !PlayListForm) return;
  PlayListForm->SetAlphaValue(Sender->Tag);
  CheckAlone(Sender);
  MenuClickLog(Sender->Name);
}

void TMainForm::ControlBoxAlphaSelect(TMenuItem* Sender) {
  if (!Sender || !ControlBoxForm) return;
  ControlBoxForm->SetAlphaValue(Sender->Tag);
  CheckAlone(Sender);
  MenuClickLog(Sender->Name);
}

// A subtitle renderer of the graph becomes the one that draws.
void TMainForm::CaptionFilterSelectClick(TMenuItem* Sender) {
  if (!Sender) return;
  if (Sender->Tag >= 0 && Sender->Tag < int(FSession.FCaptionFilterList.size())) {
    if (FSession.FSelectedCaptionFilter) FSession.FSelectedCaptionFilter->SetSelected(false);
    FSession.FSelectedCaptionFilter = FSession.FCaptionFilterList[std::size_t(Sender->Tag)];
    FSession.FSelectedCaptionFilter->SetSelected(true);
    // The stream's last sample shows at once.
    if (TCaptionRenderFilterInputPin* pin = FSession.FSelectedCaptionFilter->Input()) {
      if (pin->FSubTitleType == stVOBSUB) pin->PostVobSubCaption(true);
      else pin->PostTextCaption(true);
    }
  }
  LocalTextEffect(Sender->Caption, false, false);
  RefreshCaption(false);
  MenuStateDirty = true;
  MenuClickLog(Sender->Name);
}
