// The Rerudoza program: module initialisation, the program's entry, module finalisation.
#include "foundation/startup/Application.h"
#include "foundation/startup/ProgramMain.h"
#include "foundation/startup/SettingsCheck.h"
#include "player/PlayerWindows.h"
#include "player/ProgramModules.h"
#include "platform/shell/KnownFolders.h"
#include "platform/vcl/FormsLog.h"

int main(int argc, char** argv) {
  CatchQuitSignalsEarly();
  RegisterFormsLog();
  // The settings check reads ZuvCfg.ini in the data folder, which asks the shell for the user's
  // data folder: without the shell's module that lookup would come back empty.
  RegisterShellModule();
  CheckSettingsAtStart();
  InitialiseProgramModules();
  int code = 0;
  {
    TPlayerWindows windows;
    code = ProgramMain(argc, argv, windows);
  }
  FinaliseProgramModules();
  return code;
}
