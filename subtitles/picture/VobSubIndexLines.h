#pragma once
// The pieces of a VobSub index file: times, palette and custom-colour lines, the IFO palette
// and the language names of the "id:" lines. Palette entries are RGBQUADs (blue lowest).
#include <QString>
#include <array>
#include <cstdint>

using TSubPalette = std::array<std::uint32_t, 16>;

// Entries 0, 2, ..., 14 all bytes 128; entries 1, 3, ..., 15 all bytes 255.
TSubPalette DefaultSubPalette();

// "h:m:s:f" (milliseconds last); invalid numbers count as 0.
std::int32_t ParseIdxTime(const QString& Text);

// The English name of a two-letter language code; "(Not detected)" without a match.
QString LanguageNameOfCode(const QString& Code);

// "PALETTE:" followed by 16 hexadecimal RRGGBB values: sets red, green and blue of each entry
// read, leaving its fourth byte.
void ParsePaletteLine(const QString& line, TSubPalette& palette);

struct TCustomColours {
  std::array<std::uint32_t, 4> colours{};  // alpha 0 where the transparency flag is set
  bool on = false;
  int tridx = 0;  // the four flags as bits 0 to 3
};
// "CUSTOM COLORS:%s, TRIDX:%x, COLORS:%x,%x,%x,%x"; false when the line does not parse.
bool ParseCustomColoursLine(const QString& line, TCustomColours& out);

// The palette of a DVD title's IFO file (YCrCb entries converted); false when unreadable.
bool ReadIfoPalette(const QString& FileName, TSubPalette& palette);
