#pragma once
// Plane operations of the picture unit used on whole planes.
#include <cstddef>
#include <cstdint>

// Each byte b becomes 255 when b x factor >= 16384, else (b x factor) >> 6: factor 64 keeps it.
void GainBytes(std::uint8_t* buffer, std::size_t count, int factor);
// Fills a rectangle of a plane (stride in bytes) with one value; parts outside are clipped.
void FillPlaneRect(std::uint8_t* plane, int stride, int planeHeight, int left, int top, int width, int height,
                   std::uint8_t value);
