// Integration side of the main window: tray, web pages, usage reports.
#include "player/MainForm.h"

void TMainForm::MinToTrayProc() { record(QStringLiteral("MinToTrayProc")); }

// No embedded page exists to run a script in.
bool TMainForm::BkgndWebScriptCall(const QString&) { return false; }

// Usage reports are never sent; nothing is logged either.
void TMainForm::MenuClickLog(const QString&) {}
