/*
 * Holds the process-wide menu flag, which starts out clear.
 */
#include "player/playback/MediaState.h"

bool MenuStateDirty = false;
