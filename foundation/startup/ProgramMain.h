#pragma once
// The program's entry: the installer's notices, then the normal start with the single-instance
// hand-over, the main and playlist windows and the message loop.
#include <QString>
#include "foundation/startup/StartupWindows.h"

// Runs the program; the result is the process's exit code. argv is UTF-8.
int ProgramMain(int& argc, char** argv, TStartupWindows& windows);

// The base address of the install and uninstall notices: Autorun.inf [Rerudoza] "NoticeUrl".
// Empty unless configured, and only http or https; an empty address sends nothing.
QString NoticeEndpoint();
// The notice address for "-install" / "-uninstall"; empty when no endpoint is set.
QString BuildInstallNoticeUrl(bool install);
