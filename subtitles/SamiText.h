#pragma once
// The value readers of SAMI: whole-number and clock times, colours, and which characters a
// caption face can show.
#include <QString>
#include <cstdint>
#include "foundation/misc/ZuvMisc.h"

// Digits read left to right; a "-" before the first non-zero digit flips the sign; the first
// other character after a non-zero value ends the number. Saturates far beyond 32 bits.
std::int64_t ReadSamiWholeNumber(const QString& text);
// "h:m:s" style values: one or two fields unscaled, three fields as whole seconds times 1000.
std::int64_t ReadSamiClockTime(const QString& text);
// A colour name or hexadecimal RRGGBB as a BGR colour; CaptionColorNone when unreadable.
TColor ParseSamiColor(const QString& value);
// Whether the caption face can show the character (only tested under the Korean code page).
bool FaceCoverageApplies();
bool FaceShowsChar(const QString& face, QChar c);
