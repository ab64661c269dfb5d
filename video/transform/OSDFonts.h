#pragma once
// The on-screen display's font sizing: by the picture width and the language's widest
// character ("MBCSWidestString", "하" by default).
#include "platform/vcl/Canvas.h"

QString WidestCharacter();
// The width of the widest character at 100 points (at least 1).
int WidestAt100(TCanvas& canvas);
// Below 100 pixels 5 points, below 200 6, below 400 7; else by "MessageAutoSizeVal" (4/5 of it
// reduced), at least 11.
void SetOSDFontSizeForWidth(TCanvas& canvas, int width, bool reduce);
