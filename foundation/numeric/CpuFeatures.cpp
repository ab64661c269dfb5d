#include "foundation/numeric/CpuFeatures.h"
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool CpuHasMMX = false;
bool CpuHasMMX2 = false;
bool CpuHasSSE = false;
bool CpuHasSSE2 = false;
bool CpuHasSSE3 = false;
bool CpuHas3DNow = false;
bool CpuHas3DNowExt = false;
bool CpuHas64Bit = false;

namespace {

// Runs ahead of ordinary static initialisers, so every module's initialisation sees final values.
__attribute__((constructor(101))) void DetectCpuFeatures() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return;  // no CPUID: all stay false
  CpuHasMMX = (d >> 23) & 1;
  CpuHasSSE = (d >> 25) & 1;
  CpuHasSSE2 = (d >> 26) & 1;
  CpuHasSSE3 = c & 1;
  CpuHasMMX2 = CpuHasSSE;  // SSE brings the MMX extensions
  if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) {
    CpuHasMMX2 = CpuHasMMX2 || ((d >> 22) & 1);
    CpuHas3DNow = (d >> 31) & 1;
    CpuHas3DNowExt = (d >> 30) & 1;
    CpuHas64Bit = (d >> 29) & 1;
  }
#endif
}

}  // namespace

std::uint8_t ProgramCpuFlagBits() {
  return std::uint8_t((CpuHasMMX ? 1 : 0) | (CpuHasMMX2 ? 2 : 0) | (CpuHasSSE ? 4 : 0) | (CpuHasSSE2 ? 8 : 0) |
                      (CpuHas3DNow ? 16 : 0) | (CpuHas3DNowExt ? 32 : 0));
}

const TCPUFeatures& CPUFeatures() {
  static const TCPUFeatures f{CpuHasMMX, CpuHasMMX2, CpuHasSSE, CpuHasSSE2, CpuHasSSE3, CpuHas3DNow, CpuHas3DNowExt, CpuHas64Bit};
  return f;
}
