#pragma once
// Direct3D 7 and 8 keep the sampler states among the texture stage states, and blend by the
// texture factor's alpha.
#include "platform/win32/WinTypes.h"

constexpr DWORD D3DTSS_ADDRESSU = 13, D3DTSS_ADDRESSV = 14, D3DTSS_MAGFILTER = 16, D3DTSS_MINFILTER = 17,
                D3DTSS_MIPFILTER = 18;
constexpr DWORD D3DTOP_BLENDFACTORALPHA = 14;
