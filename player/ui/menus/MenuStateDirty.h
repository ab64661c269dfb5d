#pragma once
// Set by whatever changes what the main menu shows; the menu is made anew once, at its next
// opening or the heartbeat's next two-second step, which clear it.
extern bool MenuStateDirty;
