#pragma once
// "wmsdmod.dll": the Windows Media Video decoder media objects (WMV 7/8/9, VC-1, the screen and
// image codecs), over the general codec library's decoder here; planar YV12 out.
#include "platform/win32/Guid.h"

inline constexpr GUID CLSID_CWMVDecMediaObject = "{82D353DF-90BD-4382-8BC2-3F6192B76E34}"_guid;
inline constexpr GUID CLSID_CMSSCDecMediaObject = "{7BAFB3B1-D8F4-4279-9253-27DA423108DE}"_guid;
inline constexpr GUID CLSID_CWMVXDecMediaObject = "{03BE3AC4-84B7-4E0E-A78D-D3524E60395A}"_guid;

// Registers the three classes; safe to call more than once.
void RegisterWmvDecoderDmo();
