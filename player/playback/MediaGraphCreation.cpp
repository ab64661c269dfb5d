// The main window's side of a fresh graph: the old medium goes before the session makes the next.
#include "player/MainForm.h"
#include "foundation/language/MessageTexts.h"

bool TMainForm::CreateMediaGraph() {
  FSession.OwnClearInterface();
  if (!FSession.CreateMediaGraph()) {
    ErrorMessage(DontMakeGraphBuilder, 0);
    return false;
  }
  return true;
}
