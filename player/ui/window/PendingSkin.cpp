/*
 * Supplies main window skin methods that do nothing; LoadStaticSkin returns false for any
 * arguments.
 */
#include "player/MainForm.h"
void TMainForm::ResetPopupPanel() {}
void TMainForm::OrderLockedPanels(int) {}
bool TMainForm::LoadStaticSkin(TMainForm*, bool, bool, const QString&, const QString&, bool) { return false; }
void TMainForm::DisableSkinAlign() {}
void TMainForm::EnableSkinAlign() {}

void TMainForm::CopyLoadSkinList(const QString&) {}
