#pragma once
// Task-allocator calls used by media-type records and out-parameter texts. They stand in for
// CoTaskMemAlloc/CoTaskMemFree and use the same heap (malloc), so blocks may be freed by either.
#include <cstdlib>
#include <QString>
#include "platform/win32/WinTypes.h"

inline void* DsTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }
inline void DsTaskMemFree(void* p) { std::free(p); }
// A task-allocated zero-terminated copy of the text (for QueryId, GetCurFile, QueryVendorInfo).
WCHAR* DsTaskMemString(const QString& s);
