#include "player/playback/MediaState.h"

bool MenuStateDirty = false;
bool OnlineVideoResolved = false;
QString OnlineVideoTitle, OnlineVideoFileName, OnlineVideoPageUrl;
