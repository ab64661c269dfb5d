#pragma once
// The "mplayer" library stand-in (its 29 exp_ exports, records in MPlayerRecords.h) over FFmpeg,
// compiled into the program and found in its folder.
void RegisterMPlayerModule();
