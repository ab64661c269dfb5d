#pragma once
// Makes the program's video decoder creatable by its class id and listed with the filter
// mapper for compressed video. Safe to call more than once.
#include "platform/win32/WinTypes.h"

HRESULT RegisterVideoDecoder();
