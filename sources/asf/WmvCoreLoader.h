#pragma once
// The Windows Media Format runtime, loaded on demand from the system folder by its file name.
#include "platform/wmf/WmfInterfaces.h"

// True when the runtime is loaded and exports WMCreateReader.
bool LoadWmvCore();
// True when nothing is loaded any more.
bool UnloadWmvCore();
// E_UNEXPECTED without the runtime; otherwise what the runtime answers.
HRESULT WMCreateReaderProxy(IUnknown* certificate, DWORD rights, IWMReader** reader);
