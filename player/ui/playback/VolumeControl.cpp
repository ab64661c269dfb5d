// The media extension masks and the close command.
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"

QString TMainForm::GetAllExt() const { return MediaExtensionMasks(); }

void TMainForm::CloseMenuClick() {
  StartIdleVideo(true, RestoreNormal, false);
  ReTryTimerTag = 1;
  MenuClickLog(QStringLiteral("CloseMenuClick"));
}
