#include "controls/dialogs/ToolDialogHost.h"

TToolDialogHost* ToolDialogHost = nullptr;

void ApplyToolLanguage(QObject* form) {
  if (ToolDialogHost && form) ToolDialogHost->LoadLanguage(form);
}
