#pragma once
// Keeps the screen saver and the monitor's power saving from starting: the desktop's idle time
// starts again, as user input would restart it. Never waits; without a desktop session it does
// nothing.
void RestartScreenSaverIdleTime();
