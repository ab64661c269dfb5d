#pragma once
// The blend of two 32-bit pictures into a third: every byte becomes
// (first × (32 − Alpha) + second × Alpha) div 32, Alpha from 1 to 32.
#include <cstdint>

class TFastDIB;

using TBlendPixels = void (*)(const std::uint32_t* Src1, const std::uint32_t* Src2, std::uint32_t* Dest, int Alpha, int Height,
                              int Width);
void BlendPixelsPlain(const std::uint32_t* Src1, const std::uint32_t* Src2, std::uint32_t* Dest, int Alpha, int Height, int Width);
// Two pixels at a time in 64-bit words of 16-bit lanes.
void BlendPixelsWide(const std::uint32_t* Src1, const std::uint32_t* Src2, std::uint32_t* Dest, int Alpha, int Height, int Width);
// The wide variant when the processor has MMX, else the plain one; chosen once.
extern const TBlendPixels BlendPixels;

// Nothing happens unless the three pictures have one size.
void BlendFastDIB(const TFastDIB& Src1, const TFastDIB& Src2, TFastDIB& Dest, int Alpha);
