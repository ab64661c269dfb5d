/*
 * Defines the flag MenuStateDirty, one copy for the whole program, initially false.
 */
#include "player/ui/playback/WindowMessages.h"

bool MenuStateDirty = false;
