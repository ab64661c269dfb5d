#pragma once
// The COM run-time calls that are not about classes: apartment set-up, the task allocator and
// new GUIDs.
#include <QString>
#include "platform/win32/Guid.h"

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// There are no apartments here: the calls only count per thread. S_OK for a thread's first
// initialisation, S_FALSE for a nested one; CoUninitialize undoes one.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();

// Memory that crosses interface boundaries (display names, media-type format blocks); any
// module of the process may free what another allocated. Free and Realloc accept nullptr.
void* CoTaskMemAlloc(SIZE_T size);
void* CoTaskMemRealloc(void* p, SIZE_T size);
void CoTaskMemFree(void* p);
// Text of a zero-terminated UTF-16 string; empty for nullptr.
QString FromOleStr(LPCOLESTR s);
// A zero-terminated UTF-16 copy of text in task memory (nullptr when out of memory).
LPOLESTR CoTaskMemAllocString(const QString& text);

// A random (version 4) GUID.
HRESULT CoCreateGuid(GUID* out);
// The same as a value: a class id made for one filter object.
inline GUID NewRandomGuid() {
  GUID g{};
  CoCreateGuid(&g);
  return g;
}
