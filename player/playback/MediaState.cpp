#include "player/playback/MediaState.h"

std::atomic<TOpenFileThread*> ActiveOpenFileThread{nullptr};
bool MenuStateDirty = false;
bool OnlineVideoResolved = false;
QString OnlineVideoTitle, OnlineVideoFileName, OnlineVideoPageUrl;
