#pragma once
// The container parsers the program has, plugged into the multi-format splitter: each parser's
// open routine under its splitter class id, the splitter creatable by those class ids, and
// listed with the filter mapper so that a graph can find it for a stream of that container.
#include "platform/win32/WinTypes.h"

// Safe to call more than once.
HRESULT RegisterDemuxFormats();
// Only each parser's open routine under its splitter class id (no class factory, no mapper).
bool RegisterSplitterOpenRoutines();
