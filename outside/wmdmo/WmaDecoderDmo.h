#pragma once
// "wmadmod.dll": the Windows Media Audio decoder media object {2EEB4ADF-4578-4D10-BCA7-BB955F56320A}
// (WMA 1 and 2), over the general codec library's decoder here.
#include "platform/win32/Guid.h"

inline constexpr GUID CLSID_CWMADecMediaObject = "{2EEB4ADF-4578-4D10-BCA7-BB955F56320A}"_guid;

// Registers the class; safe to call more than once.
void RegisterWmaDecoderDmo();
