// Integration side of the main window: tray, plug-ins, hot keys.
#include "player/MainForm.h"

void TMainForm::MinToTrayProc() { record(QStringLiteral("MinToTrayProc")); }
