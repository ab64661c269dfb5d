#pragma once
// Deep 4:2:0 pictures (9 to 16 bits a sample) brought to 8 bits by rounding, in row bands: the
// general converter's dithered copy is plain C and costs more than the decoding of a 4K
// picture's slice does.
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

// True for the formats ReduceTo8Bit takes.
bool CanReduceTo8Bit(int format);

// Writes f as 8-bit 4:2:0 into to (allocated, same size); false for a format it does not take.
bool ReduceTo8Bit(const AVFrame* f, AVFrame* to);
