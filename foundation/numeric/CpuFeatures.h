#pragma once
// Processor-capability flags, set once before any other module's initialisation and read-only after.

extern bool CpuHasMMX;
extern bool CpuHasMMX2;
extern bool CpuHasSSE;
extern bool CpuHasSSE2;
extern bool CpuHasSSE3;
extern bool CpuHas3DNow;
extern bool CpuHas3DNowExt;
extern bool CpuHas64Bit;

#include <cstdint>
// The flags in the program's byte: MMX 1, MMX extensions 2, SSE 4, SSE2 8, 3DNow! 16, its extensions 32.
std::uint8_t ProgramCpuFlagBits();

// The same flags as one record, for code that picks its SIMD variant.
struct TCPUFeatures {
  bool HasMMX = false, HasMMXExt = false, HasSSE = false, HasSSE2 = false, HasSSE3 = false;
  bool Has3DNow = false, Has3DNowExt = false, Has64Bit = false;
};
const TCPUFeatures& CPUFeatures();
