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
