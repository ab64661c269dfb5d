#include "options/pages/OptionPages.h"
#include "options/pages/ConfigBasicForm.h"
#include "options/pages/ConfigSetupRestoreForm.h"

void RegisterOptionPages() {
  static const bool done = [] {
    RegisterConfigBasicForm();
    RegisterConfigSetupRestoreForm();
    return true;
  }();
  (void)done;
}
