#pragma once
// Whether the processor runs 256-bit integer code (AVX2), read once on first use.
inline bool ProcessorHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
