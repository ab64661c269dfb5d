#pragma once
// The system renderers this folder provides: their class ids, names, merits, categories and
// input pin types, for the filter mapper, and their registration in the COM class table.
#include <vector>
#include "platform/win32/Guid.h"
#include "platform/win32/WinTypes.h"

struct TRendererMediaType {
  const GUID* major;
  const GUID* minor;  // GUID_NULL: any subtype
};

struct TRendererFilterInfo {
  const GUID* clsid;
  const WCHAR* name;          // the friendly name the mapper lists
  DWORD merit;
  const GUID* category;         // the category the filter is listed in
  const WCHAR* categoryName;  // its friendly name there (the device name)
  const WCHAR* pinName;      // one input pin, rendered (REG_PINFLAG_B_RENDERER)
  std::vector<TRendererMediaType> types;
};

// Every renderer with every category it is listed in (a filter may appear more than once).
const std::vector<TRendererFilterInfo>& RendererFilterInfos();

// Adds the renderers' class factories to the class table (once per process; later calls do
// nothing).
void RegisterRendererFilters();
