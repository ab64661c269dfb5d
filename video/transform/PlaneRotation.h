#pragma once
// Turning a plane by a quarter turn or transposing it, for the transform's rotation option:
// 1 transpose (output row i = source column i), 2 anticlockwise, 3 clockwise, 4 transpose about
// the other diagonal. The source is srcW x srcH; the output srcH x srcW, of which the part from
// column cropX, row cropY of the size outW x outH is written.
#include <cstdint>

void RotatePlane(const std::uint8_t* src, int srcStride, int srcW, int srcH, std::uint8_t* dst, int dstStride, int mode,
                 int cropX, int cropY, int outW, int outH);
