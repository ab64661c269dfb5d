#pragma once
// Deep 4:2:0 pictures (9 to 16 bits a sample, little-endian, in the low bits) brought to 8 bits
// by rounding, in row bands: a general converter's dithered copy is plain C and costs more than
// the decoding of a 4K picture's slice does.
#include <cstdint>

struct TDeepPlanes {
  const std::uint8_t* Data[3];
  int Stride[3];  // bytes
  int Bits;
};

// The extents written: width x height luma samples and chromaWidth x chromaHeight of each chroma
// plane, from the deep planes into the 8-bit ones (strides in bytes).
struct TDeepExtent {
  int Width, Height, ChromaWidth, ChromaHeight;
};

void ReduceDeepPlanes(const TDeepPlanes& from, std::uint8_t* const to[3], const int toStride[3], const TDeepExtent& e);

// One row of n samples, on the calling thread.
void ReduceDeepRow(const std::uint8_t* from, std::uint8_t* to, int n, int bits);
