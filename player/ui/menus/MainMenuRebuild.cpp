// Bringing the menu tree up to date before it shows: the rebuild frame and the playback menu's
// check marks and captions.
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"

void TMainForm::MainMenuPopup(TPopupMenu* Sender) {
  if (MenuLoopActive || !FMenus) return;
  auto item = [this](const char16_t* name) { return MenuItem(QString::fromUtf16(name)); };
  // Nothing minimises to the tray and no desktop playback exists: the restore item stays hidden.
  if (TMenuItem* restore = item(u"RestoreMenu")) {
    restore->Visible = false;
    if (TMenuItem* line = item(u"N106")) line->Visible = false;
  }
  if (Sender && !MenuStateDirty) return;
  MenuStateDirty = false;
  auto mark = [&](const char16_t* name, bool value) {
    if (TMenuItem* i = item(name)) i->Checked = value;
  };
  mark(u"N2833", AudioUseDSPTempo);
  mark(u"N311", FAudioUsePitch);
  mark(u"N295", FSaveFilePosition);
  mark(u"AVI2", UseAVIKeyFrame);
  mark(u"AVI3", UseDirKeyFrame);
  mark(u"SystemShutdownMenu", UseOffTimer);
  if (TMenuItem* off = item(u"SystemShutdownMenu")) {
    const int t = ShutdownTimerVal;
    off->Caption = FormatMessageText(ShutdownTimerStr, t / 3600, t / 60 % 60, t % 60);
  }
  if (TMenuItem* same = item(u"OpenSameFileMenu"))
    for (int i = 0; i < 3 && i < same->Count(); ++i) same->Items(i)->Checked = i == OpenWithFileMode;
  mark(u"N506", FindPrevNextFile);
  mark(u"N105", SkipStarModet == 1);
  mark(u"N232", SkipStarModet == 2);
  mark(u"N168", UseSkipEnd);
  const struct {
    const char16_t* name;
    int seconds;
    bool forward;
  } steps[] = {{u"N510", Play1stSec, false}, {u"N511", Play1stSec, true}, {u"N42", Play2ndSec, false},
               {u"N43", Play2ndSec, true},   {u"N44", Play3rdSec, false},  {u"N45", Play3rdSec, true},
               {u"N1010", Play4thSec, false}, {u"N1011", Play4thSec, true}};
  for (const auto& s : steps)
    if (TMenuItem* i = item(s.name)) i->Caption = SecondsToMinSecText(s.seconds, false) + PlaySeekMsg[s.forward ? 1 : 0];
  if (TMenuItem* modes = item(u"PlayModeMenu")) {
    for (int i = 0; i < modes->Count(); ++i) modes->Items(i)->Checked = false;
    const int next = GetPlayNextMode() + 1, completion = GetCompOperation() + 9;
    if (next < modes->Count()) modes->Items(next)->Checked = true;
    if (completion < modes->Count()) modes->Items(completion)->Checked = true;
  }
  mark(u"N292", GetCompOperation() == 1);
  mark(u"N293", GetPlayNextMode() == 2);
  if (TMenuItem* quick = item(u"N1014")) quick->Caption = FormatMessageText(FastRepeatStr, FastRepeatTime);
  mark(u"N223", FUseRepeat);
  mark(u"N378", AutoRepeatStart);
  if (TMenuItem* resizer = item(u"VMR9ResizerMenu"))
    for (int i = 0; i < resizer->Count(); ++i) resizer->Items(i)->Checked = resizer->Items(i)->Tag == VMR9ResizerMode;
}
