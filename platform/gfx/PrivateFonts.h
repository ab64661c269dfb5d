#pragma once
// Fonts a process adds from memory for its own text drawing while it needs them (fonts attached
// to a media file), offered as the exports of "gdi32.dll".
#include "platform/win32/WinTypes.h"

// The font's handle, or nil when the data is no font or no text drawing runs in this process;
// count (when given) receives the number of faces added.
HANDLE AddFontMemResourceEx(void* data, DWORD size, void* reserved, DWORD* count);
BOOL RemoveFontMemResourceEx(HANDLE font);

// Registers "gdi32.dll" with the two exports above.
void RegisterPrivateFontModule();
