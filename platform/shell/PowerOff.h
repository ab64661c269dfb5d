#pragma once
// Switching the computer off: logind's PowerOff over the system bus (it asks for rights through
// polkit itself). Tests put a handler in its place; no command line is ever run.
#include <functional>

// True when the request was taken.
bool PowerOffSystem();
// nullptr restores logind.
void SetPowerOffHandler(std::function<bool()> handler);
