#pragma once
// Plane operations of the picture unit: the row routines of the blend deinterlacer and the gain
// routines (through the routine table, so each has a plain and a SIMD member), the deinterlacer
// itself and a rectangle fill.
#include <algorithm>
#include <cstddef>
#include <cstdint>

// A result limited to a sample byte.
inline std::uint8_t ClampByte(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

// Row routines of the table (count bytes; stride from one source row to the next).
// d[i] = (s[i] + s[i + stride] + 1) >> 1
using TAverageRows = void (*)(std::uint8_t* dst, const std::uint8_t* src, int count, std::ptrdiff_t stride);
// Each byte b becomes 255 when b x factor >= 16384, else (b x factor) >> 6: factor 64 keeps it.
using TGainBytes = void (*)(std::uint8_t* buffer, std::size_t count, int factor);
// Each signed 16-bit word w becomes (w x factor) >> 6, saturated; count is in bytes.
using TGainWords = void (*)(std::int16_t* buffer, std::size_t count, int factor);

void AverageRows2Plain(std::uint8_t* dst, const std::uint8_t* src, int count, std::ptrdiff_t stride);
void AverageRows2Mmx(std::uint8_t* dst, const std::uint8_t* src, int count, std::ptrdiff_t stride);
// d[i] = (s[i] + 2 s[i + stride] + s[i + 2 stride] + 2) >> 2
void AverageRows3Plain(std::uint8_t* dst, const std::uint8_t* src, int count, std::ptrdiff_t stride);
void AverageRows3Mmx(std::uint8_t* dst, const std::uint8_t* src, int count, std::ptrdiff_t stride);
void GainBytesPlain(std::uint8_t* buffer, std::size_t count, int factor);
void GainBytesMmx(std::uint8_t* buffer, std::size_t count, int factor);
void GainWordsPlain(std::int16_t* buffer, std::size_t count, int factor);
void GainWordsMmx(std::int16_t* buffer, std::size_t count, int factor);

// Through the routine table.
void GainBytes(std::uint8_t* buffer, std::size_t count, int factor);
void GainWords(std::int16_t* buffer, std::size_t count, int factor);

// A deinterlaced copy of one plane: every row the 1-2-1 blend of its neighbours, the first and
// last the average of two. With SSE2 and 16-byte aligned pointers and stride the three-row blend
// is the average of two averages (within one of the exact value). Throws std::invalid_argument
// below two rows.
void BlendDeinterlacePlane(std::uint8_t* dst, const std::uint8_t* src, int width, int height, std::ptrdiff_t stride);

// Fills a rectangle of a plane (stride in bytes) with one value; parts outside are clipped.
void FillPlaneRect(std::uint8_t* plane, int stride, int planeHeight, int left, int top, int width, int height,
                   std::uint8_t value);
