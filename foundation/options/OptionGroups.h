#pragma once
// The option groups that copy the option area into the program-wide values, and the writer of
// the running player state.
#include <QString>

// Interface, player (reload mode) and subtitle groups, then the active video transform's own.
void LoadAllOptions();
// The interface group; the stored language file name, "*0" when none.
QString LoadInterfaceOptions();
void LoadSubtitleOptions();
// The running state into the key SettingsStore has open; nothing when no key is open.
void SavePlayerState();
