#pragma once
// What the program folder's Autorun.inf asks of this run besides the options it writes; read as
// the main window starts.
#include <QString>

// The run leaves no settings behind.
extern bool TempRegistryMode;
// Shown when the list has ended, before the program folder's media play again.
extern QString InsertNextMessage;
