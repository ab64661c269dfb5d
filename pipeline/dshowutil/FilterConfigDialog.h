#pragma once
// A filter's settings dialog, whichever kind it offers first.
#include "platform/dshow/Interfaces.h"

// Its property pages, else its capture display, format or source dialog, else its compressor
// configure or about dialog: the result of showing that one; S_FALSE when it offers none.
HRESULT ShowFilterConfigDialog(HWND owner, IBaseFilter* filter);
