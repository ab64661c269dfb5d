#pragma once
// The class ids of the outside engines' source filters, which the graph code recognises them by.
#include "platform/win32/Guid.h"

inline constexpr GUID CLSID_ZuvQuickTimeSource = "{980A3EAB-C8F1-4BD3-8600-F2F2784E9EEE}"_guid;
