#pragma once
// Before anything reads the settings: the settings database held by another program, a damaged
// database, one that cannot be opened or written or an unreadable ZuvCfg.ini is reported on
// standard error at once and in a message box once the application exists, and the program goes
// on with default settings (a damaged database moved aside, a held or unusable one replaced by
// one in memory for the run, the INI left untouched).
#include <QStringList>

// First thing in main, before the modules register anything. Answers the messages.
QStringList CheckSettingsAtStart();
// Shows the messages of the check, each in a message box.
void ShowSettingsMessages();
