// User-interface side of the main window.
#include "player/MainForm.h"

void TMainForm::SingleInstance() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  record(QStringLiteral("SingleInstance"));
}

bool TMainForm::ReOpenSubtitle(const QString& fileName, QStringList* list, int kk, int smi_time, bool reload,
                               bool update_his) {
  record(QStringLiteral("ReOpenSubtitle %1 %2 %3 %4 %5 %6")
             .arg(fileName, list ? QStringLiteral("list") : QStringLiteral("nil"))
             .arg(kk)
             .arg(smi_time)
             .arg(reload)
             .arg(update_his));
  return false;
}

// The embedded browser's emulation key has no counterpart here.
int TMainForm::SetZuvIeEmulationValue() { return 0; }
