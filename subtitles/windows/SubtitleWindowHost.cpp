/*
 * Defines the shared host pointer, null until a host is installed.
 */
#include "subtitles/windows/SubtitleWindowHost.h"

TSubtitleWindowHost* SubtitleWindowHost = nullptr;
