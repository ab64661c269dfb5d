#pragma once
// Everything the media layer offers, made available at once: the base objects, the graph
// manager and mapper, the system filters and the renderers, with their mapper registrations.
#include "platform/win32/WinTypes.h"

HRESULT RegisterDirectShowPlatform();
