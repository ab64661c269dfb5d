#pragma once
// Class ids that both the COM layer and the media layer name; defined once here.
#include "platform/win32/Guid.h"

inline constexpr GUID CLSID_SystemDeviceEnum = "{62BE5D10-60EB-11D0-BD3B-00A0C911CE86}"_guid;
inline constexpr GUID CLSID_DMOWrapperFilter = "{94297043-BD82-4DFD-B0DE-8177739C6D20}"_guid;
