// The main window's side of a fresh graph: the old medium goes before the session makes the next.
#include "player/MainForm.h"

bool TMainForm::CreateMediaGraph() {
  OwnClearInterface();
  if (!FSession.CreateMediaGraph()) {
    ErrorMessage(QStringLiteral("GraphBuilder를 생성할 수 없습니다."), 0);
    return false;
  }
  return true;
}
