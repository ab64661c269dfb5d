#pragma once
// The Windows fonts that skins, subtitles and language files name, mapped onto fonts this system
// has: the Korean ones onto a font with Hangul, the Latin ones onto DejaVu.
void InstallFontSubstitutes();
