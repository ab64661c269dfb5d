#include "options/pages/OptionPages.h"
#include "options/pages/ConfigBasicForm.h"

void RegisterOptionPages() {
  static const bool done = [] {
    RegisterConfigBasicForm();
    return true;
  }();
  (void)done;
}
