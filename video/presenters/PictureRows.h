#pragma once
// The rows of a sub or message picture written into a presenter's locked staging texture.
#include <cstdint>

class TFastDIB;

// The whole texture transparent (0xFF000000: alpha holds transparency), then the bitmap's rows
// from its first row in memory, cut to the texture; no bitmap leaves it cleared.
void WritePictureRows(void* bits, int pitch, unsigned rows, const TFastDIB* dib);
