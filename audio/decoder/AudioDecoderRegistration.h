#pragma once
// Lists the audio decoder in the class table and registers it with the filter mapper.
#include "platform/win32/WinTypes.h"

HRESULT RegisterAudioDecoder();
