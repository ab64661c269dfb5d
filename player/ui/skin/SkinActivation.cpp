// The skin's active and inactive look, following the main window's activation.
#include "controls/SkinButton.h"
#include "controls/SkinPanel.h"
#include "controls/SkinStatic.h"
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
