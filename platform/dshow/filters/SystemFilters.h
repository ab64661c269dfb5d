#pragma once
// The system filters of this layer: class factories for the asynchronous file reader, the WAVE
// parser, the Null Renderer and the File Writer, and their registrations with the filter mapper
// (which also puts the graph manager and the mapper into the class table). Safe to call more
// than once; the registrations are rewritten each time.
#include "platform/win32/WinTypes.h"

HRESULT RegisterSystemFilters();
