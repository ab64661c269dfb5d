// The skin's active and inactive look, following the main window's activation, and its sound
// displays, fed by the audio chain.
#include "controls/SkinAudioVisual.h"
#include "controls/SkinButton.h"
#include "controls/SkinPanel.h"
#include "controls/SkinStatic.h"
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"

void TMainForm::ActivateSkinControls(bool active) {
  for (TSkinPanel* p : FSkinPanelList) p->SetActive(active);
  for (TSkinStatic* s : FSkinStaticList) s->SetActive(active);
  for (TSkinButton* b : FSkinButtonList) {
    auto* panel = dynamic_cast<TSkinPanel*>(b->Parent());
    // Buttons with an inactive look of their own, or on a panel that has one, grey out.
    if (b->UseInactiveMode || (panel && !panel->InactiveBitmap().Empty())) b->SetEnableEmul(active);
  }
  if (OverlayCaptionWindowShown) TSTopMost();
}

int TMainForm::VisualCount() {
  TBCAutoLock lock(&FAudioLock);
  return int(FVisualList.size());
}

// On the audio chain's streaming thread; the lock keeps the skin from freeing the displays.
void TMainForm::VisualAudio(const void* p, int len, int bps, int nch, int srate, bool isFloat) {
  TBCAutoLock lock(&FAudioLock);
  const bool on = ControlMenuType != 2;
  for (TSkinAudioVisual* v : FVisualList) {
    v->SetActive(on);
    if (v->Active()) v->UpdateSoundData(p, len, bps, nch, srate, isFloat);
  }
}

void TMainForm::ActivateAudioVisuals(bool playing) {
  TBCAutoLock lock(&FAudioLock);
  for (TSkinAudioVisual* v : FVisualList) v->SetActive(playing);
}
